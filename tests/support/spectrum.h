// The spectrum of a steady tone, and how far its strongest alias lies under the fundamental.
// Shared by the synth's tests and the sound benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <numeric>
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
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * std::numbers::pi / static_cast<double>(len);
    const std::complex<double> w(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk(1);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k];
        const auto v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

// Magnitudes of the bins 0..n/2 of the last n samples (n the largest power of two that fits),
// through a seven-term Blackman-Harris window (side lobes 180 dB down, main lobe 7 bins wide
// each side).
inline std::vector<double> magnitudes(const std::vector<float>& x, std::size_t* size = nullptr) {
  std::size_t n = 1;
  while (n * 2 <= x.size()) n *= 2;
  std::vector<std::complex<double>> a(n);
  const std::size_t from = x.size() - n;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    constexpr double c[] = {0.27105140069342,  -0.43329793923448, 0.21812299954311,
                            -0.06592544638803, 0.01081174209837,  -0.00077658482522,
                            0.00001388721735};
    double w = 0;
    for (int k = 0; k < 7; ++k) w += c[k] * std::cos(k * t);
    a[i] = x[from + i] * w;
  }
  fft(a);
  std::vector<double> m(n / 2 + 1);
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = std::abs(a[i]);
  if (size) *size = n;
  return m;
}

struct AliasReport {
  double below_db = 0;  // the strongest alias, in dB under the fundamental
  double at_hz = 0;     // where it lies
};

// A square wave of f0 Hz sampled at `rate`: its harmonics are the odd multiples of f0 below
// half the rate; everything else outside their main lobes counts as an alias.
inline AliasReport strongest_alias(const std::vector<float>& x, int rate, double f0) {
  std::size_t n = 0;
  const std::vector<double> m = magnitudes(x, &n);
  const double bin_hz = static_cast<double>(rate) / static_cast<double>(n);
  constexpr double kGuard = 9;  // bins: the window's main lobe is 7 bins each side
  std::vector<bool> harmonic(m.size(), false);
  auto mark = [&](double hz) {
    const double c = hz / bin_hz;
    const auto lo = static_cast<std::ptrdiff_t>(std::floor(c - kGuard));
    const auto hi = static_cast<std::ptrdiff_t>(std::ceil(c + kGuard));
    for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(lo, 0);
         i <= hi && i < static_cast<std::ptrdiff_t>(m.size()); ++i)
      harmonic[static_cast<std::size_t>(i)] = true;
  };
  mark(0);
  for (double h = f0; h < rate / 2.0; h += 2 * f0) mark(h);
  double fundamental = 0;
  for (std::size_t i = 0; i < m.size(); ++i)
    if (std::abs(static_cast<double>(i) * bin_hz - f0) <= kGuard * bin_hz)
      fundamental = std::max(fundamental, m[i]);
  double alias = 0;
  std::size_t where = 0;
  for (std::size_t i = 0; i < m.size(); ++i) {
    if (!harmonic[i] && m[i] > alias) {
      alias = m[i];
      where = i;
    }
  }
  AliasReport r;
  r.below_db = alias > 0 ? 20 * std::log10(fundamental / alias) : 300;
  r.at_hz = static_cast<double>(where) * bin_hz;
  return r;
}

// Whether the aliases of a square of f0 Hz at `rate` can be told from its harmonics: the
// sampled tone repeats with a spectrum on multiples of gcd(f0, rate) Hz; where f0 divides the
// rate every alias falls on a harmonic, and where that spacing is finer than the window's
// main lobe they blur into one another.
inline bool aliases_resolvable(unsigned f0, int rate, double bin_hz) {
  const unsigned g = std::gcd(f0, static_cast<unsigned>(rate));
  return g != f0 && g >= 18 * bin_hz;
}

}  // namespace zx_test
