// An indexed PNG as the programs write it: colour numbers row by row and its palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace zxtest {

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Picture {
  int w = 0, h = 0;  // w == 0 when the file could not be read as 8-bit indexed
  std::vector<std::uint8_t> pixels;
  std::vector<Rgb> palette;

  int at(int x, int y) const { return pixels.at(static_cast<std::size_t>(y * w + x)); }
  // Pixels of a colour in the whole picture, or in the rectangle [x1, x2) x [y1, y2).
  int count(int colour) const;
  int count(int x1, int y1, int x2, int y2, int colour) const;
};

Picture readpng(const std::filesystem::path& p);

}  // namespace zxtest
