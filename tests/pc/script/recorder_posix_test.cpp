// The demo recorder on a disk that fills and on a full device.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/script/recorder.h"
#include "tests/support/files.h"
#include "tests/support/posix_files.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

using zxtest::TempDir;

// A demo cut short by a full disk would not replay: the file is removed at once, with one
// line, and finish() says so. A device keeps what it got, with the same line.
TEST(DemoRecorder, ADemoThatCannotBeWrittenWholeIsRemoved) {
  TempDir dir;
  const std::string demo = (dir.path / "demo.txt").string();
  std::string error;
  auto rec = DemoRecorder::create(demo, 5, &error);
  ASSERT_TRUE(rec) << error;
  // The disk fills part-way: a file size limit, which root is held to as well.
  std::string err;
  {
    zxtest::FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.ok());
    ::testing::internal::CaptureStderr();
    rec->on_file_read("zorvanix.dat", std::string(3000, 'x'));
    rec->on_key(4, {'a', 30});
    err = ::testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(err, "zorvanix: cannot write demo " + demo +
                     ": File too large (removed: a demo cut short would not replay)\n");
  EXPECT_FALSE(fs::exists(demo));
  EXPECT_FALSE(rec->finish_at(9));
  EXPECT_FALSE(rec->finish());
  EXPECT_TRUE(fs::is_empty(dir.path));

  const fs::path full = dir.path / "full";
  if (!zxtest::make_full_device(full)) GTEST_SKIP() << "no device of its own (not root)";
  ::testing::internal::CaptureStderr();
  rec = DemoRecorder::create(full.string(), 5, &error);  // opens; its first lines fail
  ASSERT_TRUE(rec) << error;
  rec->on_key(4, {'a', 30});
  EXPECT_FALSE(rec->finish());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zorvanix: cannot write demo " + full.string() + ": No space left on device\n");
  EXPECT_EQ(fs::symlink_status(full).type(), fs::file_type::character);
}

}  // namespace
}  // namespace pc
