// What the window tests read from the server's pixels: where the game's picture lies in a
// window, the title's logo, the arena, the ship, the host's notes, and a screenshot's colours
// against the window's.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/sprites.h"
#include "tests/support/picture.h"
#include "tests/window/desk.h"

namespace zxwin {

// A colour of the game's palette as the window shows it.
inline std::uint32_t shown(int colour) {
  const auto c = [&](int i) {
    return static_cast<std::uint32_t>(game::paly[colour * 3 + i] & 63) * 255 / 63;
  };
  return c(0) << 16 | c(1) << 8 | c(2);
}

inline const std::uint32_t kRed = shown(61);     // the title's logo
inline const std::uint32_t kSlate = shown(223);  // the arena's border
inline const std::uint32_t kWing = shown(64);  // the ship's wings; nothing else in the arena has it

// Where the 320 x 200 picture lies in a window: the largest 4:3 area, centred.
struct Area {
  int x, y, w, h;
};

inline Area picture_area(const Image& img) {
  Area a{0, 0, img.w, img.h};
  if (img.w * 3 > img.h * 4)
    a.w = img.h * 4 / 3;
  else
    a.h = img.w * 3 / 4;
  a.x = (img.w - a.w) / 2;
  a.y = (img.h - a.h) / 2;
  return a;
}

// Whether img is large enough to hold a picture (not, say, a window being resized away).
inline bool has_picture(const Image& img) {
  return img.w >= 320 && img.h >= 200;
}

// The colour shown at the middle of the game's pixel (x, y).
inline std::uint32_t pixel(const Image& img, int x, int y) {
  const Area a = picture_area(img);
  return img.at(a.x + (2 * x + 1) * a.w / 640, a.y + (2 * y + 1) * a.h / 400);
}

inline std::string hex(std::uint32_t c) {
  char s[8];
  std::snprintf(s, sizeof s, "%06x", c);
  return s;
}

// The title's logo, rows 1 to 5 of tiles at x = 8 + 8c, y = 8r.
inline constexpr std::array<const char*, 5> kLogo = {
    "1111                         1        ", "   1 1111 111 1  1  111 111    1  1   ",
    "  1  1  1 1   1  1 1  1 1  1 1  11    ", " 1   1  1 1   1  1 1  1 1  1 1  11    ",
    "1111 1111 1    11   111 1  1 1 1  1   "};

// Whether the window shows the title's logo: each tile's middle red where the logo has a
// block, not red where it has none.
inline bool shows_logo(const Image& img) {
  if (!has_picture(img)) return false;
  for (int r = 1; r <= 5; ++r)
    for (int c = 0; c < 38; ++c) {
      const bool block = kLogo[r - 1][c] == '1';
      if ((pixel(img, 8 + 8 * c + 4, 8 * r + 4) == kRed) != block) return false;
    }
  return true;
}

// Whether the arena's slate border ring is shown down both sides.
inline bool shows_border(const Image& img) {
  if (!has_picture(img)) return false;
  for (int y = 12; y < 184; y += 8)
    if (pixel(img, 3, y) != kSlate || pixel(img, 316, y) != kSlate) return false;
  return true;
}

struct Point {
  double x, y;
};

// The ship's place (the middle of its wing pixels, in game pixels) inside the arena.
inline std::optional<Point> ship(const Image& img) {
  if (!has_picture(img)) return std::nullopt;
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 8; y < 184; ++y)
    for (int x = 8; x < 312; ++x)
      if (pixel(img, x, y) == kWing) {
        sx += x;
        sy += y;
        ++n;
      }
  if (n < 17) return std::nullopt;  // the ship has 34 wing pixels
  return Point{sx / n, sy / n};
}

// A screenshot's pixels as the window would show them.
inline std::vector<std::uint32_t> colours(const zxtest::Picture& p) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const zxtest::Rgb c = p.palette.at(static_cast<std::size_t>(p.at(x, y)));
      out.push_back(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
    }
  return out;
}

// The host's notes lie in a box over the picture's foot, from this row down (two lines).
inline constexpr int kNoteTop = 176;

// How many of the game's pixels the window shows white in the rows of the host's notes:
// their letters, when one is on show.
inline int note_ink(const Image& img) {
  if (!has_picture(img)) return 0;
  int n = 0;
  for (int y = kNoteTop; y < 200; ++y)
    for (int x = 0; x < 320; ++x) n += pixel(img, x, y) == 0xFFFFFFu;
  return n;
}

// How many of the game's pixels above rows_to the window shows otherwise than the
// screenshot; the first such one in *first.
inline int differences(const Image& img, const std::vector<std::uint32_t>& shot, std::string* first,
                       int rows_to = 200) {
  if (!has_picture(img)) {
    *first = "(no picture)";
    return 320 * 200;
  }
  int n = 0;
  std::size_t i = 0;
  for (int y = 0; y < rows_to; ++y)
    for (int x = 0; x < 320; ++x) {
      const std::uint32_t want = shot[i++];
      const std::uint32_t got = pixel(img, x, y);
      if (got == want) continue;
      if (n++ == 0)
        *first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): window " + hex(got) +
                 ", screenshot " + hex(want);
    }
  return n;
}

inline int lines_starting(const std::string& text, const std::string& start) {
  int n = 0;
  for (std::size_t at = 0; at < text.size();) {
    n += text.compare(at, start.size(), start) == 0;
    const std::size_t nl = text.find('\n', at);
    at = nl == std::string::npos ? text.size() : nl + 1;
  }
  return n;
}

}  // namespace zxwin
