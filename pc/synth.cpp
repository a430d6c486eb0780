#include "pc/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace pc {

namespace {

constexpr double kRampSeconds = 0.004;

// The band-limited step: a Kaiser-windowed sinc cut off at 0.455 of the sample rate, whose
// stop band (90 dB down) begins at half the sample rate, integrated. Sampled kPhases times a
// sample and read with linear interpolation, which stays near 100 dB under the edge height.
constexpr int kPhases = 128;
constexpr double kCutoff = 0.455;  // cycles a sample
constexpr double kBeta = 8.96;     // Kaiser window for 90 dB
constexpr int kTableSize = (kPhases + 1) * SquareSynth::kTaps;

double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

// The windowed sinc at s samples from the edge (|s| <= kLatency); i0_beta is
// bessel_i0(kBeta), the window's peak.
double kernel(double s, double i0_beta) {
  const double half = SquareSynth::kLatency;
  const double r = s / half;
  if (r <= -1 || r >= 1) return 0;
  const double x = 2 * kCutoff * s;
  const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
  return 2 * kCutoff * sinc * bessel_i0(kBeta * std::sqrt(1 - r * r)) / i0_beta;
}

// The step less the naive unit step it replaces, kPhases + 1 rows of kTaps: row p, tap j is
// at s = j + p / kPhases - kLatency, so one edge reads two neighbouring rows straight through.
const std::array<float, kTableSize>& residual_table() {
  static const std::array<float, kTableSize> table = [] {
    constexpr int kPoints = SquareSynth::kTaps * kPhases + 1;
    constexpr int kSub = 2;  // Simpson intervals per table step (8 moves no entry by 1e-8)
    // The kernel at every point Simpson's rule reads, n / (2 kPhases kSub) - kLatency. Each
    // point is an exact binary fraction and the kernel is even, so each value is worked out
    // once, for both halves; the sums below are the same as point by point.
    constexpr int kGrid = 2 * kSub * (kPoints - 1);
    const double i0_beta = bessel_i0(kBeta);
    const double half_ds = 1.0 / (2 * kPhases * kSub);
    std::vector<double> f(kGrid + 1);
    for (int n = 0; n <= kGrid / 2; ++n)
      f[n] = f[kGrid - n] = kernel(n * half_ds - SquareSynth::kLatency, i0_beta);
    std::vector<double> h(kPoints);  // the step at s = k / kPhases - kLatency
    const double ds = 2 * half_ds;
    double sum = 0;
    for (int k = 1; k < kPoints; ++k) {
      for (int i = 0; i < kSub; ++i) {
        const int a = 2 * ((k - 1) * kSub + i);
        sum += ds / 6 * (f[a] + 4 * f[a + 1] + f[a + 2]);
      }
      h[k] = sum;
    }
    std::array<float, kTableSize> t{};
    for (int p = 0; p <= kPhases; ++p) {
      for (int j = 0; j < SquareSynth::kTaps; ++j) {
        const double unit = j >= SquareSynth::kLatency ? 1.0 : 0.0;
        t[p * SquareSynth::kTaps + j] = static_cast<float>(h[j * kPhases + p] / sum - unit);
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

float speaker_peak(int volume) {
  return static_cast<float>(std::clamp(volume, 0, 100)) / 200.0f;
}

std::uint64_t tone_sample(std::uint64_t ms, int rate) {
  // ms * rate / 1000 without overflow for any ms.
  const std::uint64_t r = static_cast<std::uint64_t>(std::max(rate, 1));
  return ms / 1000 * r + ms % 1000 * r / 1000;
}

SquareSynth::SquareSynth(int sample_rate) : rate_(std::max(sample_rate, 1)) {
  ramp_step_ = static_cast<float>(1.0 / std::max(1.0, kRampSeconds * rate_));
  residual_table();  // built here, not in the first audio callback
}

void SquareSynth::build_table() {
  residual_table();
}

void SquareSynth::set_tone(unsigned hz) {
  // Tones the sample rate cannot carry cleanly are not played at all.
  const bool audible = hz != 0 && hz <= static_cast<unsigned>(rate_ / 4);
  if (audible) {
    if (!sounding_ && gain_ == 0.0f) restart_ = true;  // every tone starts from the same point
    dt_ = static_cast<double>(hz) / rate_;             // while fading out, the old tone plays on
  }
  sounding_ = audible;
}

void SquareSynth::set_volume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void SquareSynth::step(double at, double height) {
  // The outputs n >= at see the step at n - kLatency - at samples from its centre.
  const double base = std::floor(at);
  const double frac = at - base;
  const auto first = static_cast<std::uint64_t>(base) + (frac > 0 ? 1 : 0);
  const double x = (frac > 0 ? 1 - frac : 0) * kPhases;
  const int i0 = std::min(static_cast<int>(x), kPhases - 1);
  const float w = static_cast<float>(x - i0);
  const float h = static_cast<float>(height);
  const float* a = residual_table().data() + i0 * kTaps;
  const float* b = a + kTaps;
  // The taps land on the ring in at most two straight runs.
  const auto start = static_cast<int>(first % kRing);
  const int run = std::min(kTaps, kRing - start);
  for (int j = 0; j < run; ++j) acc_[start + j] += h * (a[j] + w * (b[j] - a[j]));
  for (int j = run; j < kTaps; ++j) acc_[j - run] += h * (a[j] + w * (b[j] - a[j]));
  jump_[(first + kLatency) % kRing] += h;
}

void SquareSynth::render(float* out, std::size_t samples) {
  for (std::size_t i = 0; i < samples; ++i, ++pos_) {
    // The timeline from pos_ to pos_ + 1.
    if (sounding_) {
      gain_ = std::min(1.0f, gain_ + ramp_step_);
    } else {
      gain_ = std::max(0.0f, gain_ - ramp_step_);
    }
    gains_[(pos_ + kLatency) % kRing] = gain_;
    const auto t = static_cast<double>(pos_);
    if (restart_) {
      restart_ = false;
      phase_ = 0;
      if (level_ != 1.0) step(t, 1.0 - level_);
      level_ = 1.0;
    }
    if (sounding_ || gain_ > 0.0f) {
      double next = phase_ + dt_;
      if (phase_ < 0.5 && next >= 0.5) {
        step(t + (0.5 - phase_) / dt_, -1.0 - level_);
        level_ = -1.0;
      } else if (next >= 1.0) {
        step(t + (1.0 - phase_) / dt_, 1.0 - level_);
        level_ = 1.0;
        next -= 1.0;
      }
      phase_ = next;
    }
    // The output, kLatency samples behind.
    const std::size_t n = pos_ % kRing;
    out_level_ += jump_[n];
    out[i] = volume_ * gains_[n] * (out_level_ + acc_[n]);
    jump_[n] = acc_[n] = gains_[n] = 0.0f;
  }
}

std::size_t render_timeline(SquareSynth& synth, std::span<const ToneAt> changes, std::size_t next,
                            float* out, std::size_t samples) {
  const std::uint64_t end = synth.position() + samples;
  for (; next < changes.size() && changes[next].at <= end; ++next) {
    if (changes[next].at > synth.position()) {
      const auto n = static_cast<std::size_t>(changes[next].at - synth.position());
      synth.render(out, n);
      out += n;
    }
    synth.set_tone(changes[next].hz);
  }
  synth.render(out, static_cast<std::size_t>(end - synth.position()));
  return next;
}

}  // namespace pc
