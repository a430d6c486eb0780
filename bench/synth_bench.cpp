// The speaker synth: the strongest alias under the fundamental over the game's range of
// tones at both common sample rates, and what one output sample costs.
//
//   zx_bench_synth [--tones N]   (N tones a rate, spaced evenly in pitch; 120 by default)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/stats.h"
#include "pc/synth.h"
#include "tests/support/tone_aliases.h"

namespace {

constexpr unsigned kLowest = 100, kHighest = 8000;
constexpr double kGoalDb = 70;

// One second of a steady tone, after its start and fade-in.
std::vector<float> steady(int rate, unsigned hz) {
  pc::SquareSynth synth(rate);
  synth.set_volume(pc::speaker_peak(100));
  synth.set_tone(hz);
  std::vector<float> out(static_cast<std::size_t>(rate + rate / 4));
  synth.render(out.data(), out.size());
  return out;
}

void alias_row(int rate, int tones) {
  double worst = 1e9, worst_at = 0;
  unsigned worst_hz = 0;
  int measured = 0;
  for (int i = 0; i < tones; ++i) {
    const double t = tones > 1 ? static_cast<double>(i) / (tones - 1) : 0;
    auto hz = static_cast<unsigned>(std::lround(kLowest * std::pow(double(kHighest) / kLowest, t)));
    // Where every alias falls on a harmonic there is nothing to see: take the next tone in.
    const int toward = hz * 2 > kLowest + kHighest ? -1 : 1;
    while (!zx_test::first_alias_visible(hz, rate)) hz = static_cast<unsigned>(int(hz) + toward);
    const zx_test::AliasReport r = zx_test::strongest_alias(steady(rate, hz), rate, hz);
    ++measured;
    if (r.below_db < worst) {
      worst = r.below_db;
      worst_hz = hz;
      worst_at = r.at_hz;
    }
  }
  char figure[160];
  std::snprintf(figure, sizeof figure,
                "%.1f dB under, the worst of %d tones: %u Hz, alias at %.0f Hz (%s)", worst,
                measured, worst_hz, worst_at, bench::verdict(worst >= kGoalDb));
  bench::row("strongest alias under the fundamental, steady tones " + std::to_string(kLowest) +
                 ".." + std::to_string(kHighest) + " Hz, " + bench::fmt("%.1f", rate / 1000.0) +
                 " kHz",
             figure, ">= 70 dB");
}

// Rendering cost: a tone of hz changed every 20 ms (as the game's sounds do), long enough
// to time; the best of a few runs.
void cost_row(int rate, unsigned hz) {
  const std::size_t block = 256;
  const std::size_t seconds = 20;
  std::vector<pc::ToneAt> timeline;
  const std::uint64_t total = seconds * static_cast<std::uint64_t>(rate);
  const auto every = static_cast<std::uint64_t>(rate) / 50;
  for (std::uint64_t at = 0, k = 0; at < total; at += every, ++k)
    timeline.push_back({at, k % 4 == 3 ? 0u : hz + static_cast<unsigned>(k % 3)});
  std::vector<float> out(block);
  double best = 1e9;
  float sink = 0;
  for (int run = 0; run < 5; ++run) {
    pc::SquareSynth synth(rate);
    synth.set_volume(0.5f);
    std::size_t next = 0;
    const auto t0 = std::chrono::steady_clock::now();
    while (synth.position() < total) {
      next = pc::render_timeline(synth, timeline, next, out.data(), block);
      sink += out[block / 2];
    }
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() /
                              static_cast<double>(synth.position()));
  }
  if (sink == 12345.0f) std::puts("");  // keeps the work from being optimised away
  const double core_pct = best * rate / 1e9 * 100;
  char figure[160];
  std::snprintf(figure, sizeof figure, "%.1f ns a sample, %.3f %% of one core (%s)", best, core_pct,
                bench::verdict(core_pct < 0.5));
  bench::row("synth cost, " + std::to_string(hz) + " Hz tones at " +
                 bench::fmt("%.1f", rate / 1000.0) + " kHz, 256-sample blocks",
             figure, "< 0.5 % of one core");
}

}  // namespace

int main(int argc, char** argv) {
  int tones = 120;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--tones" && i + 1 < argc) {
      tones = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: zx_bench_synth [--tones N]\n");
      return 2;
    }
  }
  if (tones < 1) tones = 1;
  for (int rate : {44100, 48000}) alias_row(rate, tones);
  for (unsigned hz : {440u, 8000u}) cost_row(48000, hz);
  return 0;
}
