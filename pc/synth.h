// The PC speaker as a band-limited square wave: no aliasing, no clicks at tone changes.
#pragma once

#include <cstddef>

namespace pc {

class SquareSynth {
 public:
  explicit SquareSynth(int sample_rate);
  void set_tone(unsigned hz);                    // 0 = silent; takes effect at the next sample
  void set_volume(float volume);                 // 0..1, peak amplitude
  void render(float* out, std::size_t samples);  // mono
 private:
  int rate_;
  double phase_ = 0;  // 0..1
  double hz_ = 0;
  float volume_ = 0.25f;
  float gain_ = 0;         // ramps towards 1 while sounding, towards 0 when silent
  bool sounding_ = false;  // the last set_tone asked for an audible tone
  float ramp_step_ = 0;    // gain change per sample
};

}  // namespace pc
