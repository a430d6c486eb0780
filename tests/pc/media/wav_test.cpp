#include "pc/media/wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "pc/storage/atomic_file.h"
#include "pc/synth.h"
#include "tests/support/files.h"

namespace pc {
namespace {

unsigned u16(const std::string& s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
std::uint32_t u32(const std::string& s, std::size_t at) {
  return u16(s, at) | u16(s, at + 2) << 16;
}

std::vector<int> samples(const std::string& wav) {
  std::vector<int> out;
  for (std::size_t i = 44; i + 1 < wav.size(); i += 2)
    out.push_back(static_cast<std::int16_t>(u16(wav, i)));
  return out;
}

int max_step(const std::vector<int>& s, std::size_t from, std::size_t to) {
  int m = 0;
  for (std::size_t i = from + 1; i < to && i < s.size(); ++i)
    m = std::max(m, std::abs(s[i] - s[i - 1]));
  return m;
}

int peak(const std::vector<int>& s, std::size_t from, std::size_t to) {
  int m = 0;
  for (std::size_t i = from; i < to && i < s.size(); ++i) m = std::max(m, std::abs(s[i]));
  return m;
}

TEST(Wav, HeaderDescribesSixteenBitMonoPcm) {
  for (std::uint64_t end_ms : {0u, 1u, 1000u, 1001u}) {
    const std::string wav = render_wav({{0, 440}}, end_ms, 0.25f);
    const std::uint32_t n = static_cast<std::uint32_t>(end_ms * 44100 / 1000);
    ASSERT_EQ(wav.size(), 44 + 2u * n) << end_ms;
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(wav, 4), 36 + 2 * n);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(wav, 16), 16u);
    EXPECT_EQ(u16(wav, 20), 1u);  // PCM
    EXPECT_EQ(u16(wav, 22), 1u);  // mono
    EXPECT_EQ(u32(wav, 24), 44100u);
    EXPECT_EQ(u32(wav, 28), 88200u);
    EXPECT_EQ(u16(wav, 32), 2u);
    EXPECT_EQ(u16(wav, 34), 16u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(u32(wav, 40), 2 * n);
  }
}

TEST(Wav, SilenceIsExactlyZero) {
  const std::vector<std::vector<ToneChange>> cases = {
      {}, {{0, 0}}, {{0, 15000}}, {{10, 440}, {10, 0}}};  // none, off, too high, cancelled
  for (const auto& changes : cases) {
    const auto s = samples(render_wav(changes, 200, 0.5f));
    ASSERT_EQ(s.size(), 8820u);
    EXPECT_EQ(peak(s, 0, s.size()), 0);
  }
}

TEST(Wav, ToneHasTheRightPeriodAndLevel) {
  for (unsigned hz : {100u, 441u, 1000u, 3000u}) {
    const auto s = samples(render_wav({{0, hz}}, 1000, 0.5f));
    // Rising zero crossings after the start-up ramp.
    std::vector<std::size_t> ups;
    for (std::size_t i = 2000; i < s.size(); ++i)
      if (s[i - 1] < 0 && s[i] >= 0) ups.push_back(i);
    ASSERT_GE(ups.size(), 10u) << hz;
    const double period = double(ups.back() - ups.front()) / double(ups.size() - 1);
    EXPECT_NEAR(period, 44100.0 / hz, 44100.0 / hz * 0.005) << hz;
    const int p = peak(s, 2000, s.size());
    EXPECT_GT(p, 0.45 * 32767) << hz;
    EXPECT_LT(p, 0.5 * 1.2 * 32767) << hz;  // the band-limited edges overshoot a little
  }
}

TEST(Wav, ChangesLandAtTheirSamplePositions) {
  const auto s = samples(render_wav({{0, 500}, {100, 0}, {300, 500}}, 400, 0.5f));
  const std::size_t stop = 4410, restart = 13230;
  EXPECT_GT(peak(s, 0, stop), 10000);
  EXPECT_EQ(peak(s, stop + 441, restart), 0);   // faded out within 10 ms
  EXPECT_GT(peak(s, stop - 200, stop), 10000);  // still sounding until the change
  EXPECT_EQ(peak(s, restart - 100, restart), 0);
  EXPECT_GT(peak(s, restart, s.size()), 10000);
}

TEST(Wav, NoClicksWhereTheToneStartsStopsOrChanges) {
  const auto s = samples(render_wav({{10, 440}, {110, 880}, {210, 0}}, 300, 0.5f));
  const int full = static_cast<int>(0.5 * 32767);
  const std::size_t start = 441, change = 4851, stop = 9261;
  // Start and stop fade: no sample near them moves by more than a fraction of the level.
  EXPECT_LT(max_step(s, start - 5, start + 20), full / 5);
  EXPECT_LT(peak(s, start, start + 20), full / 5);
  EXPECT_EQ(peak(s, stop + 441, s.size()), 0);
  EXPECT_LT(max_step(s, stop + 441 - 20, stop + 441), full / 5);
  // A change of pitch is no harder a step than the wave's own band-limited edges.
  const int edges =
      std::max(max_step(s, start + 1000, change - 10), max_step(s, change + 10, stop));
  EXPECT_LE(max_step(s, change - 3, change + 3), edges);
}

class WavFile : public ::testing::Test {
 protected:
  zxtest::TempDir tmp_{"zx-wav"};
  const std::filesystem::path dir = tmp_.path;
  const std::string path = (dir / "run.wav").string();
};

TEST_F(WavFile, IsWrittenWhileTheRunGoesAndEndsAsTheWholeRenderWould) {
  const std::vector<ToneChange> changes = {{0, 440}, {30000, 0}, {45000, 880}, {60000, 0}};
  const std::string temporary = AtomicFile::temporary_for(path);
  WavWriter wav(path, 0.4f);
  ASSERT_TRUE(wav.ok());
  for (const ToneChange& c : changes) wav.tone(c.ms, c.hz);
  // A minute of sound is on the disk before the run ends, and nothing under the name yet.
  EXPECT_GT(std::filesystem::file_size(temporary), 5000000u);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(wav.finish(61000));
  EXPECT_EQ(zxtest::slurp(path), render_wav(changes, 61000, 0.4f));
  EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST_F(WavFile, ARunLongerThanTheFormatHoldsStopsThereWithOneLine) {
  WavWriter wav(path, 0.5f, 1000);  // a tiny limit in place of the 32-bit one
  wav.tone(0, 440);
  ::testing::internal::CaptureStderr();
  wav.tone(10, 0);  // 441 samples: within
  wav.tone(50, 440);
  wav.tone(90, 0);
  ASSERT_TRUE(wav.finish(5000));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zorvanix: " + path + ": sound cut short at the largest size a WAV file holds\n");
  const std::string w = zxtest::slurp(path);
  ASSERT_EQ(w.size(), 44u + 2000u);
  EXPECT_EQ(u32(w, 4), 36u + 2000u);
  EXPECT_EQ(u32(w, 40), 2000u);
}

TEST(SquareSynth, PitchChangeKeepsThePhase) {
  // 100 Hz at 44.1 kHz: 441 samples a period, high for the first half. The change to 50 Hz
  // comes 10 samples into the third period; the output runs kLatency samples behind.
  constexpr std::size_t kLag = SquareSynth::kLatency;
  SquareSynth synth(44100);
  synth.set_volume(1.0f);
  synth.set_tone(100);
  std::vector<float> out(2000);
  const std::size_t change = 441 * 2 + 10;
  synth.render(out.data(), change);
  synth.set_tone(50);
  synth.render(out.data() + change, out.size() - change);
  // Still high where 100 Hz would have fallen (221 samples in), and falling where the phase
  // carried on says (431 samples in), not half a period after the change (451).
  for (std::size_t i = 441 * 2 + 8; i < 441 * 2 + 425; ++i) ASSERT_GT(out[i + kLag], 0.9f) << i;
  for (std::size_t i = 441 * 2 + 437; i < 441 * 2 + 800; ++i) ASSERT_LT(out[i + kLag], -0.9f) << i;
}

TEST(SquareSynth, OutputStaysNearTheVolume) {
  // The band-limited edges overshoot: most where only the fundamental is left, 4 / pi.
  SquareSynth synth(48000);
  synth.set_volume(0.3f);
  std::vector<float> out(4800);
  for (unsigned hz : {37u, 440u, 5000u, 12000u, 12001u}) {
    synth.set_tone(hz);
    synth.render(out.data(), out.size());
    for (float v : out) ASSERT_LE(std::fabs(v), 0.3f * 1.28f) << hz;
  }
}

}  // namespace
}  // namespace pc
