// The speaker's tone timeline rendered to a 16-bit mono WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/storage/atomic_file.h"
#include "pc/synth.h"

namespace pc {

inline constexpr int kWavRate = 44100;
// The RIFF sizes are 32-bit: the most samples a file can hold.
inline constexpr std::uint64_t kWavMaxSamples = (0xFFFFFFFFull - 44) / 2;

// Deliberate: writes the speaker's output into a WAV file while the run goes, not at its end,
// so that memory stays the same however long the run is. The file appears under its name
// when finish() succeeds. A pipe or a device is written into as the sound is made, under a
// header that gives the largest sizes the format holds (it cannot be gone back to). Sound past
// max_samples is cut, with one line on standard error.
class WavWriter {
 public:
  // volume: the square's peak amplitude (speaker_peak).
  WavWriter(const std::string& path, float volume, std::uint64_t max_samples = kWavMaxSamples);
  // False when the file could not be started (one line has been printed).
  bool ok() const { return file_.ok(); }
  // The speaker changes to hz (0 = silent) at game time ms, never earlier than before.
  void tone(std::uint64_t ms, unsigned hz);
  // Renders up to end_ms and completes the file. False on any failure, with one line.
  bool finish(std::uint64_t end_ms);

 private:
  // Renders up to game time ms, or to the limit; then applies `change` if it is given.
  void render_to(std::uint64_t ms, const ToneChange* change);

  std::string path_;
  AtomicFile file_;
  SquareSynth synth_;
  std::uint64_t max_samples_;
  std::string pending_;  // rendered bytes not yet written
  bool cut_ = false;
};

// The same into memory, for changes sorted by time, from 0 to end_ms, at the given peak
// amplitude.
std::string render_wav(const std::vector<ToneChange>& changes, std::uint64_t end_ms, float volume,
                       int rate = kWavRate);

}  // namespace pc
