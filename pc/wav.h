// The speaker's tone timeline rendered to a 16-bit mono WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace pc {

inline constexpr int kWavRate = 44100;

// Renders changes (sorted by time) from 0 to end_ms with SquareSynth at the given peak amplitude.
std::string render_wav(const std::vector<ToneChange>& changes, std::uint64_t end_ms, float volume,
                       int rate = kWavRate);
bool write_wav(const std::string& path, const std::vector<ToneChange>& changes,
               std::uint64_t end_ms, float volume);

}  // namespace pc
