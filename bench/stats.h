// Small helpers shared by the benchmarks: summary figures and the table's rows.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Nearest-rank percentile, p in 0..100.
inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size()) + 0.999999);
  rank = std::clamp<std::size_t>(rank, 1, v.size());
  return v[rank - 1];
}

// One row of the markdown table: measure, figure, target.
inline void row(const std::string& measure, const std::string& figure, const std::string& target) {
  std::printf("| %s | %s | %s |\n", measure.c_str(), figure.c_str(), target.c_str());
  std::fflush(stdout);
}

inline std::string fmt(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

inline const char* verdict(bool met) {
  return met ? "met" : "MISSED";
}

// Peak resident set of this process in KiB (VmHWM), or -1 when it cannot be read.
inline long peak_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace bench
