/*
 * Turns a list of tone changes into a complete WAV file held in memory, and saves it on request.
 * The header goes first, so the sample count is settled before any sound is rendered. SquareSynth
 * then makes float samples, which are appended as 16-bit values. write_wav uses the default rate
 * and hands the finished bytes on to be written.
 */
#include "pc/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pc/files.h"
#include "pc/synth.h"

namespace pc {

namespace {

constexpr std::size_t kHeaderBytes = 44;
// The RIFF sizes are 32-bit: the longest recording that fits.
constexpr std::uint64_t kMaxSamples = (0xFFFFFFFFull - kHeaderBytes) / 2;

// Low byte first, as RIFF requires, whatever the host's byte order.
void put16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// Caps silently; at 44100 Hz the cap of 2147483625 samples is about 13.5 hours.
std::uint64_t sample_count(std::uint64_t end_ms, int rate) {
  return std::min(tone_sample(end_ms, rate), kMaxSamples);
}

}  // namespace

std::string render_wav(const std::vector<ToneChange>& changes, std::uint64_t end_ms, float volume,
                       int rate) {
  if (rate <= 0) rate = kWavRate;
  const std::uint64_t total = sample_count(end_ms, rate);
  const auto data_bytes = static_cast<std::uint32_t>(total * 2);

  std::string wav;
  wav.reserve(kHeaderBytes + data_bytes);
  wav += "RIFF";
  // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44.
  put32(wav, 36 + data_bytes);
  wav += "WAVEfmt ";
  put32(wav, 16);  // fmt chunk size
  put16(wav, 1);   // PCM
  put16(wav, 1);   // mono
  put32(wav, static_cast<std::uint32_t>(rate));
  put32(wav, static_cast<std::uint32_t>(rate) * 2);  // bytes per second
  put16(wav, 2);                                     // bytes per frame
  put16(wav, 16);                                    // bits per sample
  wav += "data";
  put32(wav, data_bytes);

  SquareSynth synth(rate);
  synth.set_volume(volume);
  render_span(synth, changes, 0, total, [&](const float* chunk, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      // Band-limited edges overshoot the volume; unclamped, a loud peak would not fit 16 bits.
      const float v = std::clamp(chunk[i], -1.0f, 1.0f) * 32767.0f;
      put16(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
    }
  });
  return wav;
}

bool write_wav(const std::string& path, const std::vector<ToneChange>& changes,
               std::uint64_t end_ms, float volume) {
  if (tone_sample(end_ms, kWavRate) > kMaxSamples) {
    std::fprintf(stderr, "%s: %s: sound cut short at the largest size a WAV file holds\n",
                 program_name().c_str(), path.c_str());
  }
  return write_file_atomically(path, render_wav(changes, end_ms, volume));
}

}  // namespace pc
