// The lock that copies of the game take round the high-score file's save.
#include "pc/storage/file_lock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

// The host's own lock (a browser's, shared by its tabs) is held round the whole of each lock,
// the lock file never in it, and given back by a lock that could not be had as well.
struct HostLockLog {
  static inline std::string lock;
  static inline std::string log;
  static void take() { log += fs::exists(lock) ? "take(with file) " : "take "; }
  static void give() { log += fs::exists(lock) ? "give(with file) " : "give "; }
};

TEST(FileLock, HoldsTheHostsLockRoundItsOwn) {
  zxtest::TempDir tmp("zx-lock");
  const std::string path = (tmp.path / "zorvanix.sco").string();
  HostLockLog::lock = FileLock::lock_path(path);
  HostLockLog::log.clear();
  FileLock::set_host_lock(&HostLockLog::take, &HostLockLog::give);
  std::string error;
  {
    std::optional<FileLock> held = FileLock::take(path, &error);
    ASSERT_TRUE(held) << error;
    EXPECT_EQ(HostLockLog::log, "take ");
    std::optional<FileLock> moved = std::move(held);
    held.reset();
    EXPECT_EQ(HostLockLog::log, "take ");  // the moved-from lock gives nothing back
  }
  EXPECT_EQ(HostLockLog::log, "take give ");
  fs::create_directory(HostLockLog::lock);
  EXPECT_FALSE(FileLock::take(path, &error));
  EXPECT_EQ(HostLockLog::log, "take give take(with file) give(with file) ");
  FileLock::set_host_lock(nullptr, nullptr);
}

}  // namespace
}  // namespace pc
