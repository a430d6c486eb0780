// The PC speaker as a band-limited square wave, and the tone timeline rendered through it.
// One renderer serves the live output and the WAV writer, so both give the same samples.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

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
  // Builds the table of band-limited steps now; otherwise the first synth builds it.
  static void build_table();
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

// A change of the speaker at a timeline sample: from sample `at` on it plays hz (0 = silent).
struct ToneAt {
  std::uint64_t at;
  unsigned hz;
};

// Renders `samples` timeline samples from the synth's position into out, applying each change
// of `changes` (in time order, from index `next`) at its own sample, up to and including the
// changes at the block's end; a change for a sample already rendered takes effect at once.
// Returns the index of the first change not applied, so a timeline can be rendered block by
// block: the samples do not depend on how it is cut into blocks. The live output and the WAV
// writer both render through this.
std::size_t render_timeline(SquareSynth& synth, std::span<const ToneAt> changes, std::size_t next,
                            float* out, std::size_t samples);

}  // namespace pc
