// The sound written into a named pipe and onto a full device.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/media/wav.h"
#include "pc/synth.h"
#include "tests/support/files.h"
#include "tests/support/posix_files.h"

namespace pc {
namespace {

std::uint32_t u32(const std::string& s, std::size_t at) {
  auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(s[at + i])}; };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

class WavStream : public ::testing::Test {
 protected:
  zxtest::TempDir tmp_{"zx-wav"};
  const std::filesystem::path dir = tmp_.path;
};

// A pipe or a device gets the sound as it is made, under a header that cannot be gone
// back to; a device that fails is one line at the end.
TEST_F(WavStream, APipeGetsTheSoundAsItGoesAndAFullDeviceFailsWithOneLine) {
  const std::vector<ToneChange> changes = {{0, 440}, {2000, 0}, {2500, 880}, {3000, 0}};
  const std::filesystem::path fifo = dir / "sound.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  zxtest::FifoDrain reader(fifo);
  {
    WavWriter wav(fifo.string(), 0.4f);
    ASSERT_TRUE(wav.ok());
    for (const ToneChange& c : changes) wav.tone(c.ms, c.hz);
    ASSERT_TRUE(wav.finish(4000));
  }
  const std::string got = reader.take();
  const std::string whole = render_wav(changes, 4000, 0.4f);
  ASSERT_EQ(got.size(), whole.size());
  EXPECT_TRUE(got.compare(44, std::string::npos, whole, 44) == 0);  // the same sound
  EXPECT_EQ(got.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(got, 40), kWavMaxSamples * 2);  // as long as the format holds
  EXPECT_EQ(u32(got, 4), 36 + kWavMaxSamples * 2);
  EXPECT_EQ(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo);

  const std::filesystem::path full = dir / "full";
  if (!zxtest::make_full_device(full)) GTEST_SKIP() << "no device of its own (not root)";
  WavWriter wav(full.string(), 0.4f);
  ASSERT_TRUE(wav.ok());  // opened: nothing written yet
  wav.tone(0, 440);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(wav.finish(100));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zorvanix: cannot write " + full.string() + ": No space left on device\n");
  EXPECT_EQ(std::filesystem::symlink_status(full).type(), std::filesystem::file_type::character);
}

}  // namespace
}  // namespace pc
