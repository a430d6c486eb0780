#include "pc/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/media/wav.h"
#include "tests/support/tone_aliases.h"

namespace pc {
namespace {

// One second of a steady square of hz, after the start and its fade-in.
std::vector<float> steady(int rate, unsigned hz) {
  SquareSynth synth(rate);
  synth.set_volume(0.5f);
  synth.set_tone(hz);
  std::vector<float> out(rate + rate / 4);
  synth.render(out.data(), out.size());
  return out;
}

TEST(SquareSynth, AliasesStaySeventyDecibelsUnderTheFundamental) {
  // Low to high, each with its strongest alias off the harmonics at both rates. A square
  // sampled without band-limiting shows the aliases the check looks for, 10 to 50 dB down.
  for (int rate : {44100, 48000}) {
    for (unsigned hz : {110u, 1010u, 2500u, 7900u}) {
      SCOPED_TRACE(testing::Message() << hz << " Hz at " << rate);
      ASSERT_TRUE(zx_test::first_alias_visible(hz, rate));
      const zx_test::AliasReport r = zx_test::strongest_alias(steady(rate, hz), rate, hz);
      EXPECT_GE(r.below_db, 70.0) << "at " << r.at_hz << " Hz";
      std::vector<float> naive(static_cast<std::size_t>(rate));
      for (std::size_t i = 0; i < naive.size(); ++i)
        naive[i] =
            (i * hz % static_cast<unsigned>(rate)) * 2 < static_cast<unsigned>(rate) ? 0.5f : -0.5f;
      EXPECT_LT(zx_test::strongest_alias(naive, rate, hz).below_db, 50.0);
    }
  }
}

TEST(SquareSynth, AnEdgeFallingExactlyOnASampleIsTaken) {
  // At a quarter and an eighth of the rate the phase steps in exact binary fractions, so the
  // falling edge lands exactly on phase 0.5 every period; 1000 Hz is the ordinary case.
  for (int rate : {44100, 48000}) {
    for (unsigned hz : {static_cast<unsigned>(rate / 4), static_cast<unsigned>(rate / 8), 1000u}) {
      SCOPED_TRACE(testing::Message() << hz << " Hz at " << rate);
      const std::vector<float> out = steady(rate, hz);
      // The last second: as much low as high, swinging both ways.
      const std::size_t from = out.size() - static_cast<std::size_t>(rate);
      double sum = 0;
      float low = 0, high = 0;
      for (std::size_t i = from; i < out.size(); ++i) {
        sum += out[i];
        low = std::min(low, out[i]);
        high = std::max(high, out[i]);
      }
      EXPECT_LT(std::fabs(sum / rate), 0.01);
      EXPECT_GT(high, 0.45f);
      EXPECT_LT(low, -0.45f);
    }
  }
}

// Renders the timeline to sample `total` in blocks whose sizes cycle through `blocks`.
std::vector<float> render_in_blocks(int rate, const std::vector<ToneAt>& timeline,
                                    std::size_t total, const std::vector<std::size_t>& blocks) {
  SquareSynth synth(rate);
  synth.set_volume(0.4f);
  std::vector<float> out(total);
  std::size_t next = 0, done = 0;
  for (std::size_t b = 0; done < total; ++b) {
    const std::size_t n = std::min(blocks[b % blocks.size()], total - done);
    next = render_timeline(synth, timeline, next, out.data() + done, n);
    done += n;
  }
  EXPECT_EQ(next, timeline.size());
  return out;
}

TEST(SquareSynth, BlocksOfAnySizeAndTheWavGiveTheSameSamples) {
  // A start, a pitch change, a stop inside its fade-out, a restart, several changes on one
  // sample and a change on a block's edge: 44100 samples a second, 44.1 a millisecond.
  const std::vector<ToneChange> ms = {{3, 440},  {40, 1250}, {41, 0},     {45, 700}, {45, 0},
                                      {45, 900}, {90, 0},    {120, 7900}, {160, 0}};
  std::vector<ToneAt> timeline;
  for (const ToneChange& c : ms) timeline.push_back({tone_sample(c.ms, 44100), c.hz});
  const std::size_t total = tone_sample(200, 44100);
  const std::vector<float> whole = render_in_blocks(44100, timeline, total, {total});
  // The live output's buffer size, and blocks cut anywhere, down to single samples.
  for (const auto& blocks : std::vector<std::vector<std::size_t>>{
           {256}, {1}, {0, 7, 1, 300, 2}, {tone_sample(40, 44100), 13}}) {
    const std::vector<float> cut = render_in_blocks(44100, timeline, total, blocks);
    ASSERT_EQ(cut, whole) << "first block " << blocks[0];
  }
  // The WAV writer quantises the same samples to 16 bits.
  const std::string wav = render_wav(ms, 200, 0.4f);
  ASSERT_EQ(wav.size(), 44 + 2 * total);
  for (std::size_t i = 0; i < total; ++i) {
    const auto lo = static_cast<unsigned char>(wav[44 + 2 * i]);
    const auto hi = static_cast<unsigned char>(wav[45 + 2 * i]);
    const auto v = static_cast<std::int16_t>(lo | hi << 8);
    ASSERT_EQ(v, std::lround(std::clamp(whole[i], -1.0f, 1.0f) * 32767.0f)) << i;
  }
}

TEST(SquareSynth, EachChangeSoundsFromItsOwnSample) {
  // The output runs kLatency samples behind the timeline: a tone set for sample n is silent
  // up to output n + kLatency - 1 and sounds from n + kLatency; a stop fades from its sample.
  constexpr std::size_t kLag = SquareSynth::kLatency;
  for (std::uint64_t start : {0u, 1u, 255u, 256u, 1001u}) {
    SCOPED_TRACE(start);
    const std::uint64_t stop = start + 2000;
    const std::vector<ToneAt> timeline = {{start, 1000}, {stop, 0}};
    const std::vector<float> out = render_in_blocks(48000, timeline, stop + 1000, {256});
    for (std::size_t i = 0; i < start + kLag; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_NE(out[start + kLag], 0.0f);
    // Sounding at full gain until the stop, then gone within the fade.
    float before = 0, after = 0;
    for (std::size_t i = stop + kLag - 48; i < stop + kLag; ++i)
      before = std::max(before, std::fabs(out[i]));
    for (std::size_t i = stop + kLag + 200; i < out.size(); ++i)
      after = std::max(after, std::fabs(out[i]));
    EXPECT_GT(before, 0.35f);
    EXPECT_EQ(after, 0.0f);
  }
}

}  // namespace
}  // namespace pc
