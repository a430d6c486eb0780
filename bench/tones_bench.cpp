// The live speaker against the WAV of the same run: every tone's start and length, the samples
// themselves, and the loudness.
//
//   zx_bench_tones RUN.wav LIVE.raw [--label TEXT]
//
// RUN.wav is what --wav wrote (16-bit mono); LIVE.raw is the live output as recorded, raw
// 16-bit little-endian mono samples at the WAV's rate. A tone is a run of samples over an
// eighth of the WAV's peak, ended by 2 ms under it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/stats.h"

namespace {

struct Tone {
  long start, end;  // samples; end is one past the last loud one
};

bool read_file(const std::string& path, std::vector<char>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::vector<std::int16_t> samples_of(const char* p, std::size_t n) {
  std::vector<std::int16_t> s(n / 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto lo = static_cast<std::uint8_t>(p[2 * i]);
    const auto hi = static_cast<std::uint8_t>(p[2 * i + 1]);
    s[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
  }
  return s;
}

std::uint32_t u32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(p[i]);
  return v;
}

// The data chunk of a 16-bit mono WAV, and its rate.
bool read_wav(const std::string& path, std::vector<std::int16_t>* out, int* rate) {
  std::vector<char> b;
  if (!read_file(path, &b) || b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = u32(b.data() + at + 4);
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && at + 16 <= b.size())
      *rate = static_cast<int>(u32(b.data() + at + 12));
    if (std::memcmp(b.data() + at, "data", 4) == 0) {
      const std::size_t n = std::min<std::size_t>(size, b.size() - at - 8);
      *out = samples_of(b.data() + at + 8, n);
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

std::vector<Tone> tones(const std::vector<std::int16_t>& x, int threshold, long gap) {
  std::vector<Tone> found;
  const long n = static_cast<long>(x.size());
  for (long i = 0; i < n; ++i) {
    if (std::abs(x[i]) <= threshold) continue;
    long last = i;
    long j = i + 1;
    for (; j < n && j - last < gap; ++j)
      if (std::abs(x[j]) > threshold) last = j;
    found.push_back(Tone{i, last + 1});
    i = j;
  }
  return found;
}

double rms(const std::vector<std::int16_t>& x, const std::vector<Tone>& t) {
  double sum = 0;
  long n = 0;
  for (const Tone& s : t)
    for (long i = s.start; i < s.end; ++i, ++n) sum += static_cast<double>(x[i]) * x[i];
  return n ? std::sqrt(sum / n) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zx_bench_tones RUN.wav LIVE.raw [--label TEXT]\n");
    return 2;
  }
  std::string label = "live";
  if (argc >= 5 && std::string(argv[3]) == "--label") label = argv[4];
  std::vector<std::int16_t> wav;
  int rate = 0;
  std::vector<char> raw;
  if (!read_wav(argv[1], &wav, &rate) || rate <= 0) {
    std::fprintf(stderr, "zx_bench_tones: %s is not a 16-bit WAV\n", argv[1]);
    return 1;
  }
  if (!read_file(argv[2], &raw)) {
    std::fprintf(stderr, "zx_bench_tones: cannot read %s\n", argv[2]);
    return 1;
  }
  const std::vector<std::int16_t> live = samples_of(raw.data(), raw.size());
  int peak = 0;
  for (std::int16_t v : wav) peak = std::max(peak, std::abs(static_cast<int>(v)));
  const int threshold = std::max(peak / 8, 1);
  const long gap = rate / 500;
  const std::vector<Tone> a = tones(wav, threshold, gap);
  const std::vector<Tone> b = tones(live, threshold, gap);
  const std::string target = "every tone equal to the sample (0 samples)";
  if (a.empty() || b.empty()) {
    bench::row(
        "tone starts and lengths, " + label + " against --wav",
        "not measured: " + std::string(a.empty() ? "the WAV" : "the recording") + " has no tones",
        target);
    return 1;
  }
  // The live output runs a constant latency behind: the one most tones share. (The first
  // tone alone would count every later tone as moved when only the first one was.)
  const std::size_t n = std::min(a.size(), b.size());
  std::map<long, std::size_t> offsets;
  for (std::size_t i = 0; i < n; ++i) ++offsets[b[i].start - a[i].start];
  const long offset =
      std::max_element(offsets.begin(), offsets.end(), [](const auto& x, const auto& y) {
        return x.second < y.second;
      })->first;
  long worst_start = 0, worst_length = 0, worst_gap = 0;
  std::size_t exact = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const long ds = b[i].start - a[i].start - offset;
    const long dl = (b[i].end - b[i].start) - (a[i].end - a[i].start);
    if (i > 0) {
      const long dg = (b[i].start - b[i - 1].start) - (a[i].start - a[i - 1].start);
      worst_gap = std::max(worst_gap, std::abs(dg));
    }
    worst_start = std::max(worst_start, std::abs(ds));
    worst_length = std::max(worst_length, std::abs(dl));
    exact += ds == 0 && dl == 0;
  }
  const bool met = a.size() == b.size() && worst_start == 0 && worst_length == 0;
  const double ms = 1000.0 / rate;
  bench::row("tone starts and lengths, " + label + " against --wav (" + std::to_string(a.size()) +
                 " tones in the WAV, " + std::to_string(b.size()) + " live)",
             std::to_string(exact) + " of " + std::to_string(n) + " exact; worst start " +
                 std::to_string(worst_start) + " samples (" + bench::fmt("%.2f", worst_start * ms) +
                 " ms), length " + std::to_string(worst_length) + " (" +
                 bench::fmt("%.2f", worst_length * ms) + " ms), start-to-start gap " +
                 std::to_string(worst_gap) + " (" + bench::fmt("%.2f", worst_gap * ms) + " ms) (" +
                 bench::verdict(met) + ")",
             target);
  // The samples themselves, the latency taken out.
  int worst = 0;
  for (std::size_t i = 0; i < wav.size(); ++i) {
    const long j = static_cast<long>(i) + offset;
    const int live_v = j >= 0 && j < static_cast<long>(live.size()) ? live[j] : 0;
    worst = std::max(worst, std::abs(live_v - wav[i]));
  }
  bench::row("live samples against --wav's, " + label + ", the latency taken out",
             "largest difference " + std::to_string(worst) + " of a peak of " +
                 std::to_string(peak) + " (" + bench::verdict(worst <= 2) + ")",
             "equal up to rounding (2 or less)");
  const double db = 20 * std::log10(rms(live, b) / std::max(rms(wav, a), 1e-9));
  bench::row("live loudness against --wav, " + label,
             bench::fmt("%+.2f", db) + " dB (" + bench::verdict(std::fabs(db) < 0.1) + ")",
             "equal (within 0.1 dB)");
  return 0;
}
