#include "pc/media/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "pc/say.h"
#include "pc/storage/files.h"

namespace pc {

namespace {

constexpr std::size_t kHeaderBytes = 44;
constexpr std::size_t kWriteBytes = 1 << 16;  // written to the file at a time

void put16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

std::string header(std::uint64_t samples, int rate) {
  const auto data_bytes = static_cast<std::uint32_t>(std::min(samples, kWavMaxSamples) * 2);
  std::string wav;
  wav += "RIFF";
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
  return wav;
}

// Appends samples to out as 16-bit little-endian values.
void append_pcm(const float* chunk, std::size_t n, std::string& out) {
  for (std::size_t i = 0; i < n; ++i) {
    const float v = std::clamp(chunk[i], -1.0f, 1.0f) * 32767.0f;
    put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
  }
}

// Renders the timeline up to sample stop, piece by piece, the changes at stop included.
template <class Sink>
void render_pcm(SquareSynth& synth, std::span<const ToneAt> changes, std::uint64_t stop,
                Sink&& sink) {
  float chunk[512];
  std::size_t next = 0;
  do {
    const auto n = static_cast<std::size_t>(
        std::min<std::uint64_t>(stop - std::min(stop, synth.position()), 512));
    next = render_timeline(synth, changes, next, chunk, n);
    sink(chunk, n);
  } while (synth.position() < stop);
}

}  // namespace

WavWriter::WavWriter(const std::string& path, float volume, std::uint64_t max_samples)
    : path_(path),
      file_(path),
      synth_(kWavRate),
      max_samples_(std::min(max_samples, kWavMaxSamples)) {
  synth_.set_volume(volume);
  pending_.reserve(kWriteBytes + 4096);
  // A file's header is completed by finish(). A pipe or device cannot go back to it: its
  // sizes say as long as the format holds, as sound that streams does.
  pending_ = header(file_.streams() ? kWavMaxSamples : 0, kWavRate);
}

void WavWriter::render_to(std::uint64_t ms, const ToneChange* change) {
  std::uint64_t stop = tone_sample(ms, kWavRate);
  if (stop > max_samples_) {
    // Deliberate: the file stops at the most its sizes can count, said once.
    if (!cut_ && file_.ok()) {
      say(path_ + ": sound cut short at the largest size a WAV file holds");
    }
    cut_ = true;
    stop = max_samples_;
  }
  if (!file_.ok()) return;
  const ToneAt at{change ? tone_sample(change->ms, kWavRate) : 0, change ? change->hz : 0};
  const std::span<const ToneAt> changes(&at, change ? 1 : 0);
  render_pcm(synth_, changes, stop, [&](const float* chunk, std::size_t n) {
    append_pcm(chunk, n, pending_);
    if (pending_.size() >= kWriteBytes) {
      file_.write(pending_.data(), pending_.size());
      pending_.clear();
    }
  });
}

void WavWriter::tone(std::uint64_t ms, unsigned hz) {
  const ToneChange change{ms, hz};
  render_to(ms, &change);
}

bool WavWriter::finish(std::uint64_t end_ms) {
  render_to(end_ms, nullptr);
  file_.write(pending_.data(), pending_.size());
  pending_.clear();
  if (!file_.ok()) return false;
  if (file_.streams()) return file_.commit();
  const std::string head = header(synth_.position(), kWavRate);
  return file_.write_at(0, head.data(), head.size()) && file_.commit();
}

std::string render_wav(const std::vector<ToneChange>& changes, std::uint64_t end_ms, float volume,
                       int rate) {
  if (rate <= 0) rate = kWavRate;
  const std::uint64_t total = std::min(tone_sample(end_ms, rate), kWavMaxSamples);
  std::string wav = header(total, rate);
  wav.reserve(kHeaderBytes + total * 2);
  std::vector<ToneAt> timeline;
  timeline.reserve(changes.size());
  for (const ToneChange& c : changes) timeline.push_back({tone_sample(c.ms, rate), c.hz});
  SquareSynth synth(rate);
  synth.set_volume(volume);
  render_pcm(synth, timeline, total,
             [&](const float* chunk, std::size_t n) { append_pcm(chunk, n, wav); });
  return wav;
}

}  // namespace pc
