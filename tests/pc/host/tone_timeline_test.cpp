#include "pc/host/tone_timeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/synth.h"

namespace pc::sdl {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr int kRate = 44100;  // whole milliseconds are not whole samples
const Clock::time_point t0 = Clock::time_point{} + std::chrono::seconds(100);

struct Stamped {
  unsigned ms;  // on the game's timeline, from t0
  unsigned hz;
};

// Tones as a game makes them: a 12 ms blip, a longer tone with a change inside, a short one.
const Stamped kTones[] = {{100, 880},  {112, 0}, {150, 440}, {175, 660}, {230, 0},
                          {231, 1500}, {234, 0}, {400, 300}, {401, 0}};

// The live path: callbacks of `sizes` samples in turn, each coming `late(i)` after its time;
// every change pushed to the timeline once its time has come, before the callback that plays
// it, all on the timeline whose 0 is t0.
template <typename Late>
std::vector<float> live(const std::vector<std::size_t>& sizes, Late late, std::size_t total,
                        unsigned later_ms = 0) {
  ToneTimeline timeline;
  SquareSynth synth(kRate);
  std::vector<float> out(total);
  std::size_t done = 0, pushed = 0;
  for (std::size_t i = 0; done < total; ++i) {
    const std::size_t n = std::min(sizes[i % sizes.size()], total - done);
    const auto on_time = t0 + microseconds(static_cast<std::int64_t>(done) * 1'000'000 / kRate);
    const auto now = on_time + late(i);
    for (; pushed < std::size(kTones) && t0 + milliseconds(kTones[pushed].ms + later_ms) <= now;
         ++pushed)
      timeline.push(t0, kTones[pushed].ms + later_ms, kTones[pushed].hz);
    timeline.render(synth, out.data() + done, n, now, false);
    done += n;
  }
  return out;
}

// The WAV's path: the same changes at their game times.
std::vector<float> reference(std::size_t total, unsigned later_ms = 0) {
  std::vector<ToneAt> changes;
  for (const Stamped& s : kTones)
    changes.push_back(ToneAt{tone_sample(s.ms + later_ms, kRate), s.hz});
  SquareSynth synth(kRate);
  std::vector<float> out(total);
  render_timeline(synth, changes, 0, out.data(), total);
  return out;
}

std::size_t first_sound(const std::vector<float>& v) {
  std::size_t i = 0;
  while (i < v.size() && v[i] == 0.0f) ++i;
  return i;
}

TEST(ToneTimeline, ADeviceThatFellBehindIsFollowedAndTonesStayWhole) {
  // After its first callback the device stalls for 100 ms and plays on from there, as an
  // underrun leaves it: each sample now sounds 100 ms later than it would have. The tones
  // come later; they keep their lengths and gaps, the lead after their stamps in real time,
  // so 100 ms less the lead earlier in the stream than on the first map.
  constexpr unsigned kLater = 600;
  constexpr std::size_t kTotal = kRate * 3 / 2;
  const auto late = [](std::size_t i) { return i == 0 ? milliseconds(0) : milliseconds(100); };
  const std::vector<float> got = live({256}, late, kTotal, kLater);
  const std::vector<float> want = reference(kTotal, kLater);
  const std::size_t ahead = first_sound(want) - first_sound(got);
  const auto expected = (100 - ToneTimeline::kLead.count()) * kRate / 1000;
  EXPECT_NEAR(static_cast<double>(ahead), static_cast<double>(expected), 2.0);
  std::size_t differing = 0;
  for (std::size_t i = ahead; i < kTotal; ++i) differing += got[i - ahead] != want[i];
  EXPECT_EQ(differing, 0u);
}

TEST(ToneTimeline, AChangeThatCameTooLatePlaysAtOnceAndPausesSilence) {
  ToneTimeline timeline;
  SquareSynth synth(kRate);
  std::vector<float> out(256);
  timeline.render(synth, out.data(), out.size(), t0, false);
  // Stamped 50 ms ago: its sample is long rendered.
  timeline.push(t0 - milliseconds(50), 0, 1000);
  const auto at = t0 + microseconds(5333);
  timeline.render(synth, out.data(), out.size(), at, false);
  EXPECT_NE(out[40], 0.0f);  // sounding within the callback (past the band-limited look-ahead)
  timeline.render(synth, out.data(), out.size(), at + microseconds(5333), true);
  timeline.render(synth, out.data(), out.size(), at + microseconds(10666), true);
  EXPECT_EQ(out.back(), 0.0f);  // faded out while paused
  timeline.render(synth, out.data(), out.size(), at + microseconds(16000), false);
  timeline.render(synth, out.data(), out.size(), at + microseconds(21333), false);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::abs(v));
  EXPECT_GT(peak, 0.1f);  // the game's tone again after the pause
}

}  // namespace
}  // namespace pc::sdl
