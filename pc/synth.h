// The PC speaker as a band-limited square wave, and the tone timeline rendered through it.
// One renderer serves the live output and the WAV writer, so both give the same samples.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "pc/machine.h"

namespace pc {

// Peak amplitude of the square for a volume of 0..100 (0.5 at 100: loud enough, never harsh).
float speaker_peak(int volume);

// The timeline sample at which game time ms begins: ms * rate / 1000, rounded down.
std::uint64_t tone_sample(std::uint64_t ms, int rate);

// Each edge of the square is a band-limited step taken from a Kaiser-windowed sinc, so the
// harmonics above half the sample rate are gone before they can fold back. The steps look
// ahead, so the output runs kLatency samples behind the timeline.
class SquareSynth {
 public:
  static constexpr int kTaps = 64;  // length of one step, in samples
  static constexpr int kLatency = kTaps / 2;

  explicit SquareSynth(int sample_rate);
  int rate() const { return rate_; }
  void set_tone(unsigned hz);     // 0 = silent; from the next timeline sample on
  void set_volume(float volume);  // 0..1, the square's amplitude (band-limited edges overshoot)
  void render(float* out, std::size_t samples);  // mono
  // Timeline samples rendered so far.
  std::uint64_t position() const { return pos_; }

 private:
  static constexpr int kRing = 128;  // more than one step and the look-ahead

  void step(double at, double height);  // a band-limited step at timeline time `at`

  int rate_;
  std::uint64_t pos_ = 0;
  double phase_ = 0;  // 0..1, high in the first half
  double dt_ = 0;     // phase per sample
  double level_ = 0;  // the naive square at the timeline position
  float volume_ = 0.25f;
  float gain_ = 0;                    // ramps towards 1 while sounding, towards 0 when silent
  bool sounding_ = false;             // the last set_tone asked for an audible tone
  bool restart_ = false;              // the next tone starts from phase 0
  float ramp_step_ = 0;               // gain change per sample
  float out_level_ = 0;               // the naive square as delayed to the output
  std::array<float, kRing> acc_{};    // band-limited corrections, by output sample
  std::array<float, kRing> jump_{};   // naive steps, by output sample
  std::array<float, kRing> gains_{};  // the gain, delayed to the output
};

// Renders the timeline from the synth's position up to timeline sample `end`: each change of
// `changes` (in time order) from its own sample, an earlier time at once. Starts at index
// `next` and returns the index of the first change not yet applied, so a long timeline can
// be rendered span by span. `sink` receives the samples in pieces.
std::size_t render_span(SquareSynth& synth, std::span<const ToneChange> changes, std::size_t next,
                        std::uint64_t end,
                        const std::function<void(const float*, std::size_t)>& sink);

}  // namespace pc
