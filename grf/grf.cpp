// Frame-buffer primitives and the sprite blitters. Ranges are clipped to the buffer once
// per call; the loops then run over the visible part only.
#include "grf/grf.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace grf {
namespace {

// Fills the half-open rectangle [x0, x1) x [y0, y1), clipped to the buffer.
void fillrect(int x0, int y0, int x1, int y1, std::uint8_t colour, std::uint8_t* memstart) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, kWidth);
  y1 = std::min(y1, kHeight);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) std::memset(memstart + y * kWidth + x0, colour, x1 - x0);
}

// (x1..x2, y), both ends inclusive, clipped.
void hline(int x1, int x2, int y, std::uint8_t colour, std::uint8_t* memstart) {
  fillrect(x1, y, x2 + 1, y + 1, colour, memstart);
}

// (x, y1..y2), both ends inclusive, clipped.
void vline(int x, int y1, int y2, std::uint8_t colour, std::uint8_t* memstart) {
  fillrect(x, y1, x + 1, y2 + 1, colour, memstart);
}

// True when the blitters' corner test lets a record at (x, y) be drawn.
bool cornervisible(int x, int y) {
  return x >= 0 && x <= kWidth - 8 && y >= 0 && y <= kHeight - 8;
}

}  // namespace

void pixelvid(std::int16_t x, std::int16_t y, std::int16_t colour, std::uint8_t* memstart) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  memstart[y * kWidth + x] = static_cast<std::uint8_t>(colour);
}

void linevert(std::int16_t x1, std::int16_t y1, std::int16_t y2, std::int16_t colour,
              std::uint8_t* memstart) {
  vline(x1, y1, y2, static_cast<std::uint8_t>(colour), memstart);
}

void linehori(std::int16_t x1, std::int16_t x2, std::int16_t y1, std::int16_t colour,
              std::uint8_t* memstart) {
  hline(x1, x2, y1, static_cast<std::uint8_t>(colour), memstart);
}

void drawsquare(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int8_t col,
                std::uint8_t* memstart) {
  const auto c = static_cast<std::uint8_t>(col);
  hline(x1, x2, y1, c, memstart);
  hline(x1, x2, y2, c, memstart);
  vline(x1, y1, y2, c, memstart);
  vline(x2, y1, y2, c, memstart);
}

void sqrxy(std::int16_t x, std::int16_t y, std::int16_t sizex, std::int16_t sizey,
           std::uint8_t colournum, std::uint8_t* memstart) {
  const int columns = static_cast<std::uint8_t>(sizex);
  fillrect(x, y, x + columns, y + sizey, colournum, memstart);
}

void shadesqrxy(std::int16_t x, std::int16_t y, std::int16_t sizex, std::int16_t sizey,
                std::uint8_t colournum, std::uint8_t light, std::uint8_t dark,
                std::uint8_t* memstart) {
  sqrxy(x, y, sizex, sizey, colournum, memstart);
  const int right = x + sizex;
  const int bottom = y + sizey;
  hline(x, right, y, light, memstart);
  vline(right, y, bottom, dark, memstart);
  vline(x, y, bottom, light, memstart);
  hline(x, right, bottom, dark, memstart);
}

void fadegraphbuff(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                   std::int8_t less, std::int8_t minimum, std::uint8_t* buffpntr) {
  const int c0 = std::max<int>(x1, 0), c1 = std::min<int>(x2, kWidth);
  const int r0 = std::max<int>(y1, 0), r1 = std::min<int>(y2 + 1, kHeight);
  for (int y = r0; y < r1; ++y) {
    std::uint8_t* row = buffpntr + y * kWidth;
    for (int x = c0; x < c1; ++x) {
      const int v = static_cast<std::int8_t>(row[x]) - less;
      row[x] = static_cast<std::uint8_t>(v >= minimum ? v : minimum);
    }
  }
}

void brightgraphbuff(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                     std::int8_t plus, std::int8_t maximum, std::uint8_t* buffpntr) {
  const int c0 = std::max<int>(x1, 0), c1 = std::min<int>(x2 + 1, kWidth);
  const int r0 = std::max<int>(y1, 0), r1 = std::min<int>(y2 + 1, kHeight);
  for (int y = r0; y < r1; ++y) {
    std::uint8_t* row = buffpntr + y * kWidth;
    for (int x = c0; x < c1; ++x) {
      const int v = static_cast<std::int8_t>(row[x]) + plus;
      row[x] = static_cast<std::uint8_t>(v > maximum ? maximum : v);
    }
  }
}

void destroy(std::int16_t x, std::int16_t y, std::uint8_t* memstart) {
  fillrect(x, y, x + 7, y + 7, 0, memstart);
}

namespace {

// Ink bytes of v as 0xFF, transparent (0) bytes as 0x00.
inline std::uint64_t inkmask(std::uint64_t v) {
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t high = (((v & low7) + low7) | v) & ~low7;  // top bit set where v != 0
  return (high >> 7) * 0xFF;
}

// Masked copy of n >= 8 bytes, 8 at a time: every destination byte is rewritten, with its
// own value where the source is transparent. Overlapping the last group is harmless, since
// a masked copy done twice gives the same bytes as once.
inline void maskedrow(std::uint8_t* d, const std::uint8_t* s, int n) {
  for (int c = 0;; c += 8) {
    if (c > n - 8) c = n - 8;
    std::uint64_t src, dst;
    std::memcpy(&src, s + c, 8);
    std::memcpy(&dst, d + c, 8);
    const std::uint64_t m = inkmask(src);
    dst = (dst & ~m) | (src & m);
    std::memcpy(d + c, &dst, 8);
    if (c == n - 8) return;
  }
}

// The part of a record that a blitter draws. The corner test leaves at least 8 columns and
// rows; a larger record is cut at the right and bottom edges, its hidden columns skipped.
struct Visible {
  int w, h, cols, rows;
  const std::uint8_t* s;  // first pixel of the record
  std::uint8_t* row;      // where it goes
};

Visible visible(int x, int y, const std::uint8_t* sprpntr, std::uint8_t* memstart) {
  const int w = sprpntr[0];
  const int h = sprpntr[1];
  return {w,
          h,
          std::min(w, kWidth - x),
          std::min(h, kHeight - y),
          sprpntr + 2,
          memstart + y * kWidth + x};
}

}  // namespace

void sprxy(std::int16_t x, std::int16_t y, const std::uint8_t* sprpntr, std::uint8_t* memstart) {
  if (!cornervisible(x, y)) return;
  auto [w, h, cols, rows, s, row] = visible(x, y, sprpntr, memstart);
  int r = 0;
#if defined(__SSE2__)
  // Rows of up to 16 pixels (every moving picture of the game) in one 16-byte step while 16
  // bytes can be read from the record and written on the screen; the bytes past the row's
  // end are put back as they were.
  if (cols <= 16) {
    const std::uint8_t* end = sprpntr + 2 + w * h;
    const std::uint8_t* screenend = memstart + kWidth * kHeight;
    const __m128i past =
        _mm_cmpgt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                       _mm_set1_epi8(static_cast<char>(cols - 1)));
    for (; r < rows && end - s >= 16 && screenend - row >= 16; ++r, row += kWidth, s += w) {
      const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
      const __m128i keep = _mm_or_si128(_mm_cmpeq_epi8(src, _mm_setzero_si128()), past);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row),
                       _mm_or_si128(_mm_and_si128(keep, dst), _mm_andnot_si128(keep, src)));
    }
  }
#endif
  if (cols >= 8) {
    for (; r < rows; ++r, row += kWidth, s += w) maskedrow(row, s, cols);
    return;
  }
  for (; r < rows; ++r, row += kWidth, s += w) {
    for (int c = 0; c < cols; ++c) {
      if (s[c] != 0) row[c] = s[c];
    }
  }
}

void super_sprxy(std::int16_t x, std::int16_t y, const std::uint8_t* sprpntr,
                 std::uint8_t* memstart) {
  if (!cornervisible(x, y)) return;
  auto [w, h, cols, rows, s, row] = visible(x, y, sprpntr, memstart);
  for (int r = 0; r < rows; ++r, row += kWidth, s += w) std::memcpy(row, s, cols);
}

void makesprite(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                const std::uint8_t* buffpntr, std::uint8_t* spritename) {
  if (x2 < x1 || y2 < y1 || x1 < 0 || y1 < 0 || x2 >= kWidth || y2 >= kHeight) return;
  const int w = x2 - x1 + 1;
  const int h = y2 - y1 + 1;
  spritename[0] = static_cast<std::uint8_t>(w);
  spritename[1] = static_cast<std::uint8_t>(h);
  std::uint8_t* d = spritename + 2;
  for (int y = y1; y <= y2; ++y, d += w) std::memcpy(d, buffpntr + y * kWidth + x1, w);
}

void enlargexy(std::int16_t x, std::int16_t y, const std::uint8_t* sprpntr, std::int8_t offset,
               std::uint8_t* memstart) {
  const int w = sprpntr[0];
  const int h = sprpntr[1];
  const std::uint8_t* s = sprpntr + 2;
  for (int r = 0; r < h; ++r) {
    const int sy = y + 2 * r;
    for (int c = 0; c < w; ++c, ++s) {
      std::uint8_t p = *s;
      if (p == 0) continue;
      if (p >= 96 && p <= 102) p = static_cast<std::uint8_t>(p + offset);
      const int sx = x + 2 * c;
      fillrect(sx, sy, sx + 2, sy + 2, p, memstart);
    }
  }
}

}  // namespace grf
