// A 320 x 200 pixel buffer with guard bands on both sides, so that any store outside
// the buffer shows up as a changed guard byte.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

class Screen {
 public:
  static constexpr int kW = 320, kH = 200, kBytes = kW * kH, kGuard = 8192;
  static constexpr std::uint8_t kGuardByte = 0x5A;

  explicit Screen(std::uint8_t fill = 0) : bytes_(kBytes + 2 * kGuard, kGuardByte) {
    std::fill(mem(), mem() + kBytes, fill);
  }
  std::uint8_t* mem() { return bytes_.data() + kGuard; }
  const std::uint8_t* mem() const { return bytes_.data() + kGuard; }
  std::uint8_t at(int x, int y) const { return mem()[y * kW + x]; }
  void set(int x, int y, std::uint8_t c) { mem()[y * kW + x] = c; }
  std::vector<std::uint8_t> pixels() const { return {mem(), mem() + kBytes}; }

  bool guardsintact() const {
    auto ok = [](std::uint8_t b) { return b == kGuardByte; };
    return std::all_of(bytes_.begin(), bytes_.begin() + kGuard, ok) &&
           std::all_of(bytes_.end() - kGuard, bytes_.end(), ok);
  }
  int countnot(std::uint8_t background) const {
    return static_cast<int>(
        std::count_if(mem(), mem() + kBytes, [&](std::uint8_t b) { return b != background; }));
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Every pixel inside the inclusive rectangle (clipped to the screen) is `colour`, every
// other pixel `background`, and nothing outside the buffer was touched.
inline ::testing::AssertionResult onlyrect(const Screen& s, int x0, int y0, int x1, int y1,
                                           std::uint8_t colour, std::uint8_t background) {
  if (!s.guardsintact()) return ::testing::AssertionFailure() << "store outside the buffer";
  for (int y = 0; y < Screen::kH; ++y)
    for (int x = 0; x < Screen::kW; ++x) {
      const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
      const std::uint8_t want = in ? colour : background;
      if (s.at(x, y) != want)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                             << int(s.at(x, y)) << ", want " << int(want);
    }
  return ::testing::AssertionSuccess();
}
