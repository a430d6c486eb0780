#include "pc/synth.h"

#include <algorithm>

namespace pc {

namespace {

constexpr double kRampSeconds = 0.004;

// Correction that turns a hard step at phase 0 into a band-limited one (PolyBLEP).
double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

SquareSynth::SquareSynth(int sample_rate) : rate_(std::max(sample_rate, 1)) {
  ramp_step_ = static_cast<float>(1.0 / std::max(1.0, kRampSeconds * rate_));
}

void SquareSynth::set_tone(unsigned hz) {
  // Tones the sample rate cannot carry cleanly are not played at all.
  sounding_ = hz != 0 && hz <= static_cast<unsigned>(rate_ / 4);
  if (sounding_) hz_ = hz;  // while fading out, the old tone keeps playing
}

void SquareSynth::set_volume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void SquareSynth::render(float* out, std::size_t samples) {
  const double dt = hz_ / rate_;
  const float target = sounding_ ? 1.0f : 0.0f;
  for (std::size_t i = 0; i < samples; ++i) {
    if (gain_ < target) {
      gain_ = std::min(target, gain_ + ramp_step_);
    } else if (gain_ > target) {
      gain_ = std::max(target, gain_ - ramp_step_);
    }
    if (gain_ == 0.0f) {
      out[i] = 0.0f;
      phase_ = 0;  // every tone starts from the same point
      continue;
    }
    double half = phase_ + 0.5;
    if (half >= 1.0) half -= 1.0;
    const double v = (phase_ < 0.5 ? 1.0 : -1.0) + blep(phase_, dt) - blep(half, dt);
    out[i] = static_cast<float>(v) * volume_ * gain_;
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

}  // namespace pc
