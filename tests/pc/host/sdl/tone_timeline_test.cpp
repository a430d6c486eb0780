#include "pc/host/sdl/tone_timeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <thread>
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
                        unsigned later_ms = 0, std::span<const Stamped> tones = kTones) {
  ToneTimeline timeline;
  SquareSynth synth(kRate);
  std::vector<float> out(total);
  std::size_t done = 0, pushed = 0;
  for (std::size_t i = 0; done < total; ++i) {
    const std::size_t n = std::min(sizes[i % sizes.size()], total - done);
    const auto on_time = t0 + microseconds(static_cast<std::int64_t>(done) * 1'000'000 / kRate);
    const auto now = on_time + late(i);
    for (; pushed < tones.size() && t0 + milliseconds(tones[pushed].ms + later_ms) <= now; ++pushed)
      timeline.push(t0, tones[pushed].ms + later_ms, tones[pushed].hz);
    timeline.render(synth, out.data() + done, n, now, false);
    done += n;
  }
  return out;
}

// The WAV's path: the same changes at their game times.
std::vector<float> reference(std::size_t total, unsigned later_ms = 0,
                             std::span<const Stamped> tones = kTones) {
  std::vector<ToneAt> changes;
  for (const Stamped& s : tones)
    changes.push_back(ToneAt{tone_sample(s.ms + later_ms, kRate), s.hz});
  SquareSynth synth(kRate);
  std::vector<float> out(total);
  render_timeline(synth, changes, 0, out.data(), total);
  return out;
}

TEST(ToneTimeline, EveryChangeAtItsStampedSampleWhateverTheCallbacks) {
  constexpr std::size_t kTotal = kRate / 2;
  const std::vector<float> want = reference(kTotal);
  // The live output is the WAV's, the lead later (the first callback came at t0).
  const auto lag = static_cast<std::size_t>(ToneTimeline::kLead.count() * kRate / 1000);
  struct Case {
    const char* name;
    std::vector<std::size_t> sizes;
    int max_late_us;
  };
  const Case cases[] = {
      {"on time, 256", {256}, 0},
      {"late by up to 2 ms, 256", {256}, 2000},
      {"uneven buffers", {256, 100, 300, 17, 256}, 1000},
  };
  for (const Case& c : cases) {
    const auto late = [&](std::size_t i) {
      // Mostly a little late, now and then on time, as wake-ups go.
      return microseconds(i % 7 == 0 ? 0
                                     : static_cast<int>(i * 7919 % 1000) * c.max_late_us / 1000);
    };
    const std::vector<float> got = live(c.sizes, late, kTotal + lag);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < lag; ++i) differing += got[i] != 0.0f;
    for (std::size_t i = 0; i < kTotal; ++i) differing += got[lag + i] != want[i];
    EXPECT_EQ(differing, 0u) << c.name;
  }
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

TEST(ToneTimeline, TheGameFollowsADeviceWhoseClockRunsFastAndTonesKeepTheirPlaces) {
  // The device plays 600 ppm faster than the system clock. The game, a frame every 11 ms,
  // moves its timeline as timeline_step says; a two-frame tone every 45 frames for 20 s must
  // come out exactly where the WAV has it, up to one constant lag.
  constexpr std::size_t kTotal = kRate * 20;
  ToneTimeline timeline;
  SquareSynth synth(kRate);
  std::vector<float> got(kTotal);
  std::vector<Stamped> tones;
  for (unsigned ms = 1001; ms + 600 < 20000; ms += 45 * 11) {
    tones.push_back(Stamped{ms, 1000});
    tones.push_back(Stamped{ms + 22, 0});
  }
  Clock::duration moved{};  // the game's timeline against t0
  std::size_t done = 0, pushed = 0;
  std::uint64_t game_ms = 0;
  while (done < kTotal) {
    const auto now = t0 + std::chrono::nanoseconds(static_cast<std::int64_t>(
                              static_cast<double>(done) * 1e9 / kRate / 1.0006));
    // The game's frames that ended by now, each followed by the changes it makes.
    for (; t0 + moved + milliseconds(game_ms + 11) <= now;) {
      moved += timeline_step(timeline.drift(), milliseconds(11));
      game_ms += 11;
      timeline.follow(t0 + moved);
      for (; pushed < tones.size() && tones[pushed].ms == game_ms; ++pushed)
        timeline.push(t0 + moved, tones[pushed].ms, tones[pushed].hz);
    }
    const std::size_t n = std::min<std::size_t>(256, kTotal - done);
    timeline.render(synth, got.data() + done, n, now, false);
    done += n;
  }
  std::vector<ToneAt> changes;
  for (const Stamped& c : tones) changes.push_back(ToneAt{tone_sample(c.ms, kRate), c.hz});
  SquareSynth reference_synth(kRate);
  std::vector<float> want(kTotal);
  render_timeline(reference_synth, changes, 0, want.data(), kTotal);
  const std::size_t lag = first_sound(got) - first_sound(want);
  std::size_t differing = 0;
  for (std::size_t i = 0; i + lag < kTotal; ++i) differing += got[lag + i] != want[i];
  EXPECT_EQ(differing, 0u);
  EXPECT_LT(moved, -milliseconds(10));  // the game did follow: 600 ppm of 20 s is 12 ms
}

TEST(ToneTimeline, ABurstOfEarlyCallbacksLeavesTheTonesWhereTheyAre) {
  // After a hiccup a sound server may ask for its buffer's worth early: for eleven callbacks
  // (a quiet stretch of the game) the device runs 8 ms ahead, then as before. That is no
  // change of the device's clock; no tone may move.
  constexpr std::size_t kTotal = kRate;
  const auto lag = static_cast<std::size_t>(ToneTimeline::kLead.count() * kRate / 1000);
  const auto late = [](std::size_t i) {
    return i >= 42 && i <= 52 ? microseconds(-8000) : microseconds(i % 3 == 0 ? 0 : 700);
  };
  const Stamped tones[] = {{100, 880}, {112, 0}, {600, 700}, {640, 0}, {800, 1200}, {812, 0}};
  const std::vector<float> got = live({256}, late, kTotal + lag, 0, tones);
  const std::vector<float> want = reference(kTotal, 0, tones);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < kTotal; ++i) differing += got[lag + i] != want[i];
  EXPECT_EQ(differing, 0u);
}

TEST(ToneTimeline, ACallbackWaitsForAGameStillBusyAfterTheChangesTime) {
  // The game's delay ends at 100 ms, but it makes its change there only after the audio thread
  // has begun the callback that plays it: that callback waits for it.
  constexpr std::size_t kTotal = kRate / 4;
  ToneTimeline timeline(ToneTimeline::kLead, std::chrono::seconds(10));
  SquareSynth synth(kRate);
  std::vector<float> got(kTotal);
  timeline.follow(t0, 100);  // in a delay until game time 100
  std::thread game;
  bool started = false, ended = false;
  for (std::size_t done = 0; done < kTotal;) {
    const auto now = t0 + microseconds(static_cast<std::int64_t>(done) * 1'000'000 / kRate);
    if (!started && now >= t0 + milliseconds(100)) {
      started = true;  // once: the game makes this change only once
      game = std::thread([&timeline] {
        // Busy until the callback waits for it (or, should it never wait, a long while).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (timeline.waits() == 0 && std::chrono::steady_clock::now() < until)
          std::this_thread::yield();
        timeline.push(t0, 100, 880);
        timeline.follow(t0, 112);
      });
    }
    if (!ended && now >= t0 + milliseconds(112)) {
      game.join();
      timeline.push(t0, 112, 0);
      timeline.follow(t0, 1000);
      ended = true;
    }
    const std::size_t n = std::min<std::size_t>(256, kTotal - done);
    timeline.render(synth, got.data() + done, n, now, false);
    done += n;
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(timeline.waits(), 1u);  // the one callback that plays the change
  const std::vector<ToneAt> changes = {{tone_sample(100, kRate), 880},
                                       {tone_sample(112, kRate), 0}};
  SquareSynth reference_synth(kRate);
  std::vector<float> want(kTotal);
  render_timeline(reference_synth, changes, 0, want.data(), kTotal);
  const auto lag = static_cast<std::size_t>(ToneTimeline::kLead.count() * kRate / 1000);
  std::size_t differing = 0;
  for (std::size_t i = 0; i + lag < kTotal; ++i) differing += got[lag + i] != want[i];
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
