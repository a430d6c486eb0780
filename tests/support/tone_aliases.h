// What a steady tone holds besides its harmonics: how far its strongest alias lies under the
// fundamental. Shared by the synth's tests and the sound benchmark.
//
// A square of a whole number of Hz sampled at a whole-number rate repeats exactly once a
// second, so the DFT of exactly one second of it (rate samples, no window) puts every line
// on its own whole-Hz bin, with nothing leaking between bins: the odd multiples of f0 are
// the harmonics, and whatever stands on any other bin is an alias (or noise).
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace zx_test {

// In-place radix-2 FFT; the size must be a power of two.
inline void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Each twiddle from its own angle: a running product loses 100 dB over a long FFT.
  std::vector<std::complex<double>> w(n / 2);
  for (std::size_t k = 0; k < n / 2; ++k)
    w[k] = std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n));
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::size_t stride = n / len;
    for (std::size_t i = 0; i < n; i += len) {
      for (std::size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k];
        const auto v = a[i + k + len / 2] * w[k * stride];
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Magnitudes of the DFT bins 0..n/2 of x, for any length n (Bluestein's chirp through
// power-of-two FFTs).
inline std::vector<double> dft_magnitudes(const std::vector<float>& x) {
  const std::size_t n = x.size();
  if (n == 0) return {};
  std::size_t m = 1;
  while (m < 2 * n - 1) m *= 2;
  // chirp[j] = exp(-i pi j^2 / n), the square taken modulo 2n so the angle stays exact.
  std::vector<std::complex<double>> chirp(n);
  for (std::size_t j = 0; j < n; ++j) {
    const auto sq = static_cast<std::uint64_t>(j) * j % (2 * n);
    chirp[j] =
        std::polar(1.0, -std::numbers::pi * static_cast<double>(sq) / static_cast<double>(n));
  }
  std::vector<std::complex<double>> a(m), b(m);
  for (std::size_t j = 0; j < n; ++j) a[j] = static_cast<double>(x[j]) * chirp[j];
  b[0] = std::conj(chirp[0]);
  for (std::size_t j = 1; j < n; ++j) b[j] = b[m - j] = std::conj(chirp[j]);
  fft(a);
  fft(b);
  for (std::size_t j = 0; j < m; ++j) a[j] = std::conj(a[j] * b[j]);
  fft(a);  // the inverse, by conjugates
  std::vector<double> mag(n / 2 + 1);
  for (std::size_t k = 0; k < mag.size(); ++k) mag[k] = std::abs(a[k]) / static_cast<double>(m);
  return mag;
}

struct AliasReport {
  double below_db = 0;  // the strongest alias, in dB under the fundamental
  double at_hz = 0;     // where it lies
};

// The last `rate` samples of x, a steady square of f0 Hz (0 < f0 < rate / 2).
inline AliasReport strongest_alias(const std::vector<float>& x, int rate, unsigned f0) {
  const auto n = static_cast<std::size_t>(rate);
  const std::vector<float> second(x.end() - static_cast<std::ptrdiff_t>(std::min(n, x.size())),
                                  x.end());
  const std::vector<double> mag = dft_magnitudes(second);
  double alias = 0;
  std::size_t where = 0;
  for (std::size_t k = 0; k < mag.size(); ++k) {
    const bool harmonic = k % f0 == 0 && (k / f0) % 2 == 1;
    if (!harmonic && mag[k] > alias) {
      alias = mag[k];
      where = k;
    }
  }
  AliasReport r;
  r.below_db = alias > 0 ? 20 * std::log10(mag[f0] / alias) : 400;
  r.at_hz = static_cast<double>(where);
  return r;
}

// Whether the strongest alias of a square of f0 Hz at `rate` (its first harmonic above half
// the rate, folded back) lands off the harmonics, where strongest_alias can see it.
inline bool first_alias_visible(unsigned f0, int rate) {
  const auto r = static_cast<std::uint64_t>(rate);
  std::uint64_t k = r / 2 / f0 + 1;
  if (k % 2 == 0) ++k;
  std::uint64_t folded = k * f0 % r;
  if (folded > r / 2) folded = r - folded;
  return !(folded % f0 == 0 && (folded / f0) % 2 == 1);
}

}  // namespace zx_test
