// Matches the tones of a sound captured from a real run against the WAV the game writes of
// the same demo (--wav): the written tones found in the captured sound in the same order,
// each at its pitch, its length and the time from the onset before within bounds. A real
// run on a busy machine is held up now and then, which splits, stretches, delays or (rarely)
// loses a tone, so the bounds are loose and a few tones may be missing; no sound, another
// demo's tones, tones at the wrong pitch or pace, or many lost or merged do not match.
// Also prints how the captured run's time ran against the game's: the slope of the captured
// onsets against the written ones.
//   zx_tone_match CAPTURED.wav WRITTEN.wav
// Either WAV may be 16- or 32-bit PCM or 32-bit float, of any rate and number of channels.
// Status 0 when they match, 1 when they do not, 2 when a file cannot be read.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sound {
  int rate = 0;
  std::vector<float> wave;  // the channels' mean
};

std::uint32_t le(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

bool read_wav(const char* path, Sound* out) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string s = ss.str();
  if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return false;
  int format = 0, channels = 0, bits = 0;
  for (std::size_t at = 12; at + 8 <= s.size();) {
    const std::string id = s.substr(at, 4);
    std::size_t size = le(s, at + 4, 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && body + 16 <= s.size()) {
      format = static_cast<int>(le(s, body, 2));
      channels = static_cast<int>(le(s, body + 2, 2));
      out->rate = static_cast<int>(le(s, body + 4, 4));
      bits = static_cast<int>(le(s, body + 14, 2));
      if (format == 0xFFFE && body + 26 <= s.size()) format = static_cast<int>(le(s, body + 24, 2));
    } else if (id == "data") {
      // A stream's header may not know its size: the rest of the file.
      if (size == 0 || size == 0xFFFFFFFFu || body + size > s.size()) size = s.size() - body;
      const bool pcm16 = format == 1 && bits == 16, pcm32 = format == 1 && bits == 32;
      const bool float32 = format == 3 && bits == 32;
      if ((!pcm16 && !pcm32 && !float32) || channels < 1 || out->rate <= 0) return false;
      const std::size_t frame = static_cast<std::size_t>(channels) * (bits / 8);
      for (std::size_t f = body; f + frame <= body + size; f += frame) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
          float v;
          if (pcm16) {
            v = static_cast<float>(static_cast<std::int16_t>(le(s, f + c * 2, 2))) / 32768.0f;
          } else if (pcm32) {
            v = static_cast<float>(static_cast<std::int32_t>(le(s, f + c * 4, 4)) / 2147483648.0);
          } else {
            const std::uint32_t u = le(s, f + c * 4, 4);
            std::memcpy(&v, &u, 4);
          }
          sum += v;
        }
        out->wave.push_back(sum / static_cast<float>(channels));
      }
      return true;
    }
    at = body + size + (size & 1);
  }
  return false;
}

struct Tone {
  double on_ms, length_ms;
  // A gap within a period only lowers that period's pitch: a tone's pitch is that of its
  // periods' upper quartile; the range of most of them besides.
  double hz, low_hz, high_hz;
};

// The stretches of sound: 5 ms windows whose peak passes a tenth of the loudest, gaps of
// less than 15 ms bridged, stretches under 20 ms dropped (a click where a buffer starts).
std::vector<Tone> tones(const Sound& s) {
  float loudest = 0;
  for (float v : s.wave) loudest = std::fmax(loudest, std::fabs(v));
  const std::size_t window = static_cast<std::size_t>(s.rate) / 200;
  const double ms_per_sample = 1000.0 / s.rate;
  std::vector<Tone> out;
  const auto add = [&](double on, double last) {
    if (last - on < 20) return;
    const auto from = static_cast<std::size_t>(on / ms_per_sample);
    const auto to = std::min(s.wave.size(), static_cast<std::size_t>(last / ms_per_sample));
    // The pitch of each period (between rising crossings, with a little hysteresis).
    std::vector<double> pitches;
    int side = 0;
    std::size_t rise = 0;
    for (std::size_t i = from; i < to; ++i) {
      const int now = s.wave[i] > loudest / 4 ? 1 : s.wave[i] < -loudest / 4 ? -1 : 0;
      if (now == 1 && side == -1) {
        if (rise > 0) pitches.push_back(s.rate / static_cast<double>(i - rise));
        rise = i;
      }
      if (now != 0) side = now;
    }
    std::sort(pitches.begin(), pitches.end());
    const auto at = [&](double q) {
      return pitches.empty() ? 0 : pitches[static_cast<std::size_t>(q * (pitches.size() - 1))];
    };
    out.push_back({on, last - on, at(0.75), at(0.05), at(0.95)});
  };
  double on = -1, last = -1;
  for (std::size_t at = 0; at + window <= s.wave.size(); at += window) {
    float peak = 0;
    for (std::size_t i = at; i < at + window; ++i) peak = std::fmax(peak, std::fabs(s.wave[i]));
    const double ms = static_cast<double>(at) * ms_per_sample;
    if (peak > loudest / 10) {
      if (on < 0 || ms - last > 15) {
        if (on >= 0) add(on, last);
        on = ms;
      }
      last = ms + 5;
    }
  }
  if (on >= 0) add(on, last);
  return out;
}

// What a real run may do to the written tones, in bounds: a hold-up of the output (a gap)
// splits a tone into pieces of it; a hold-up of the game stretches a tone or delays what
// follows, by up to kLateMs; a change the output gets late cuts the start of a tone, so
// each tone sounds for at least half its length, less the output's grain (kNearMs), which
// may also bring a tone that much nearer the one before.
constexpr double kNearMs = 100, kLateMs = 15000;
constexpr std::size_t kMostPieces = 32;
// A hold-up longer than a short tone may lose it (its start and its end reach the output at
// once): one tone in kLostIn may be missing.
constexpr std::size_t kLostIn = 10;
// A gap within a period or two leaves a piece of sound whose pitch is no tone's: one piece in
// kNoiseIn may be such noise.
constexpr std::size_t kNoiseIn = 10;

// The game's tones sweep, a step every few periods, and a run held up may play less or more
// of a sweep than written: each piece's pitch is within the written tone's range.
bool same_pitch(const Tone& captured, const Tone& written) {
  return captured.hz >= 0.97 * written.low_hz && captured.hz <= 1.03 * written.high_hz;
}

// Captured pieces [from, to) as one written tone: its pitch, its length in bounds.
bool is_tone(const std::vector<Tone>& got, std::size_t from, std::size_t to, const Tone& want) {
  double sounding = 0;
  for (std::size_t k = from; k < to; ++k) {
    if (!same_pitch(got[k], want)) return false;
    sounding += got[k].length_ms;
  }
  const double span = got[to - 1].on_ms + got[to - 1].length_ms - got[from].on_ms;
  return sounding >= want.length_ms / 2 - kNearMs && span <= want.length_ms + kNearMs + kLateMs;
}

// The time between two onsets in bounds.
bool is_gap(double captured, double written) {
  return captured >= written - kNearMs && captured <= written + kNearMs + kLateMs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zx_tone_match CAPTURED.wav WRITTEN.wav\n");
    return 2;
  }
  Sound got, want;
  if (!read_wav(argv[1], &got) || !read_wav(argv[2], &want)) {
    std::fprintf(stderr, "zx_tone_match: cannot read %s or %s as a WAV\n", argv[1], argv[2]);
    return 2;
  }
  const std::vector<Tone> a = tones(got), b = tones(want);
  std::printf("tones: %zu captured (pieces), %zu written\n", a.size(), b.size());
  if (b.size() < 2) {
    std::printf("the written WAV has too few tones to match\n");
    return 1;
  }
  // The written tones, in order, each as one or more captured pieces in a row, or lost; a
  // piece that is none of them is noise. With the fewest lost and noise: at[i][e] for the
  // first i tones and the first e pieces.
  struct Step {
    std::size_t lost = SIZE_MAX, noise = 0;  // lost SIZE_MAX: no such match
    std::size_t took = 0;                    // pieces the tone i - 1 took (0: lost or noise)
    bool was_lost = false;                   // the tone i - 1 was lost
    std::size_t tone = SIZE_MAX;             // the last tone found, and its first piece
    std::size_t piece = 0;
  };
  const std::size_t n = b.size(), m = a.size();
  std::vector<std::vector<Step>> at(n + 1, std::vector<Step>(m + 1));
  at[0][0].lost = 0;
  const auto go = [&](std::size_t i, std::size_t e, const Step& next) {
    const Step& was = at[i][e];
    if (was.lost == SIZE_MAX || next.lost + next.noise < was.lost + was.noise) at[i][e] = next;
  };
  for (std::size_t i = 0; i <= n; ++i) {
    for (std::size_t e = 0; e <= m; ++e) {
      const Step here = at[i][e];
      if (here.lost == SIZE_MAX) continue;
      if (e < m) go(i, e + 1, {here.lost, here.noise + 1, 0, false, here.tone, here.piece});
      if (i == n) continue;
      go(i + 1, e, {here.lost + 1, here.noise, 0, true, here.tone, here.piece});
      for (std::size_t h = 1; h <= kMostPieces && e + h <= m; ++h) {
        if (!is_tone(a, e, e + h, b[i])) continue;
        if (here.tone != SIZE_MAX &&
            !is_gap(a[e].on_ms - a[here.piece].on_ms, b[i].on_ms - b[here.tone].on_ms))
          continue;
        go(i + 1, e + h, {here.lost, here.noise, h, false, i, e});
      }
    }
  }
  const Step& end = at[n][m];
  if (end.lost > n / kLostIn || end.noise > m / kNoiseIn) {
    std::printf(
        "the captured pieces are not the written tones: %zu lost (at most %zu), %zu "
        "pieces of noise (at most %zu)\n",
        end.lost, n / kLostIn, end.noise, m / kNoiseIn);
    return 1;
  }
  // The match, from its end: how far it went from the written.
  std::vector<std::size_t> first(n, 0), took(n, 0);
  for (std::size_t i = n, e = m; i > 0 || e > 0;) {
    const Step& step = at[i][e];
    if (step.took > 0) {
      took[i - 1] = step.took;
      first[i - 1] = e - step.took;
      e -= step.took, --i;
    } else if (step.was_lost) {
      --i;
    } else {
      --e;
    }
  }
  double sx = 0, sy = 0, sxx = 0, sxy = 0, longest = 0, latest = 0, count = 0;
  std::size_t before = SIZE_MAX;  // the tone found before
  for (std::size_t i = 0; i < n; ++i) {
    if (took[i] == 0) {
      std::printf("lost: the tone at %.0f ms from the first (%.0f ms, %.0f..%.0f Hz)\n",
                  b[i].on_ms - b[0].on_ms, b[i].length_ms, b[i].low_hz, b[i].high_hz);
      continue;
    }
    const std::size_t last = first[i] + took[i] - 1;
    const double x = b[i].on_ms - b[0].on_ms, y = a[first[i]].on_ms - a[0].on_ms;
    sx += x, sy += y, sxx += x * x, sxy += x * y, ++count;
    const double span = a[last].on_ms + a[last].length_ms - a[first[i]].on_ms;
    longest = std::max(longest, std::fabs(span - b[i].length_ms));
    if (before != SIZE_MAX)
      latest = std::max(latest, std::fabs(a[first[i]].on_ms - a[first[before]].on_ms -
                                          (b[i].on_ms - b[before].on_ms)));
    before = i;
  }
  const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
  std::printf(
      "%zu of %zu written tones found in order, in %zu pieces (%zu of noise); the largest "
      "differences: %.0f ms in a tone's length, %.0f ms to the next onset\n",
      n - end.lost, n, m, end.noise, longest, latest);
  std::printf("pacing: the captured run's time against the game's %+.3f %% over %.1f s\n",
              (slope - 1) * 100, (b.back().on_ms - b[0].on_ms) / 1000);
  return 0;
}
