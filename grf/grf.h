// The graphics library: display mode and palette, frame-buffer primitives, sprite
// records and the 6 x 6 font.
//
// Every drawing routine works on a buffer laid out like the mode 13h screen: 320 x 200
// bytes, rows of 320, pixel (x, y) at memstart + y * 320 + x. The library keeps no state.
//
// Limits. Inside the documented limits every routine behaves exactly as the original
// library.
// Deliberate: outside them nothing is ever written (or read) outside the 320 x 200 buffer,
// where the original left that to its callers: each routine below says whether it clips
// (draws the part that lies inside the buffer) or skips (draws nothing). Counts are worked
// out in int, so the 8-bit counters of the original never wrap: a row past 199 is simply
// outside the buffer and clipped away.
#pragma once

#include <cstdint>

namespace grf {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;

// ---- Mode and palette (through the BIOS services of the PC) ----

// Mode 13h, 320 x 200 x 256; the mode set clears the screen to colour 0.
void g_SetVGA();
// Mode 03h, 80 x 25 text.
void g_SetTxt();
// Loads all 256 DAC registers from a 768-byte table of 6-bit (r, g, b) triples.
void setvgapalette(const std::uint8_t* p);

// ---- Primitives ----

// Stores the low byte of colour at (x, y). Skips a pixel outside the buffer.
void pixelvid(std::int16_t x, std::int16_t y, std::int16_t colour, std::uint8_t* memstart);

// (x1, y) for y = y1..y2, top to bottom. Clips to the buffer; y2 < y1 draws nothing.
void linevert(std::int16_t x1, std::int16_t y1, std::int16_t y2, std::int16_t colour,
              std::uint8_t* memstart);

// (x, y1) for x = x1..x2, left to right (both x values come first). Clips to the buffer;
// x2 < x1 draws nothing.
void linehori(std::int16_t x1, std::int16_t x2, std::int16_t y1, std::int16_t colour,
              std::uint8_t* memstart);

// Outline of (x1, y1)-(x2, y2), edges drawn top, bottom, left, right, each inclusive.
// Each edge clips like linehori / linevert, so reversed corners draw only the edges
// whose ranges are not empty.
void drawsquare(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int8_t col,
                std::uint8_t* memstart);

// Fills (sizex mod 256) columns from x by sizey rows from y. Clips to the buffer;
// sizey <= 0 draws nothing.
void sqrxy(std::int16_t x, std::int16_t y, std::int16_t sizex, std::int16_t sizey,
           std::uint8_t colournum, std::uint8_t* memstart);

// Bevelled box: the fill of sqrxy, then top (light), right (dark), left (light) and
// bottom (dark) edges from x to x + sizex and y to y + sizey. The fill and every edge
// clip on their own; x + sizex and y + sizey are not wrapped to 16 bits.
void shadesqrxy(std::int16_t x, std::int16_t y, std::int16_t sizex, std::int16_t sizey,
                std::uint8_t colournum, std::uint8_t light, std::uint8_t dark,
                std::uint8_t* memstart);

// Copies rows y1..y2, columns x1..x2 - 1 (x2 exclusive) of buffpntr to the same place
// in video memory. Clips the window to the buffer (both sides share one layout).
void windowtovid(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 const std::uint8_t* buffpntr);

// Rows y1..y2, columns x1..x2 - 1: v = pixel as signed 8-bit; v - less >= minimum ?
// v - less : minimum (16-bit arithmetic, low byte stored). Clips the window.
void fadegraphbuff(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                   std::int8_t less, std::int8_t minimum, std::uint8_t* buffpntr);

// Rows y1..y2, columns x1..x2 inclusive: v + plus > maximum ? maximum : v + plus.
// Clips the window.
void brightgraphbuff(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                     std::int8_t plus, std::int8_t maximum, std::uint8_t* buffpntr);

// Fills the 7 x 7 square at (x, y) with colour 0. Clips to the buffer.
void destroy(std::int16_t x, std::int16_t y, std::uint8_t* memstart);

// ---- Sprite records: width, height, then width x height colours row by row ----

// Masked blit (colour 0 is transparent). A corner with x < 0, x > 312, y < 0 or
// y > 192 draws nothing at all. A record whose corner passes but whose far edge leaves
// the buffer is clipped at the right and bottom edges. Width or height 0 draws nothing.
void sprxy(std::int16_t x, std::int16_t y, const std::uint8_t* sprpntr, std::uint8_t* memstart);

// Opaque blit, colour 0 included; the same corner test and clipping as sprxy.
void super_sprxy(std::int16_t x, std::int16_t y, const std::uint8_t* sprpntr,
                 std::uint8_t* memstart);

// Captures x1..x2 by y1..y2 (inclusive) of buffpntr as a record: header bytes
// (x2 - x1 + 1) mod 256 and (y2 - y1 + 1) mod 256, then every pixel row by row.
// spritename must hold 2 + w * h bytes. Skips (writes nothing at all) when the rectangle
// is empty (x2 < x1 or y2 < y1) or not wholly inside the buffer.
void makesprite(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                const std::uint8_t* buffpntr, std::uint8_t* spritename);

// Double-size masked draw at (x, y); colours 96..102 are drawn as (p + offset) mod 256.
// No corner test; every 2 x 2 block clips to the buffer. Widths up to 255 work.
void enlargexy(std::int16_t x, std::int16_t y, const std::uint8_t* sprpntr, std::int8_t offset,
               std::uint8_t* memstart);

// ---- Font and text ----

// 43 glyphs of 6 x 6 colour bytes for '0'..'Z', glyph g at byte 36 * g. '=' is drawn as a
// percent sign, '>' as a full stop; '@' is empty.
inline constexpr int kGlyphs = 43;
inline constexpr int kGlyphBytes = 36;
extern const std::uint8_t letters[kGlyphs * kGlyphBytes];

// Draws the glyph of letter at (x, y) over the screen (ink only; offset has no effect).
// A character outside '0'..'Z' draws nothing. Clips to the buffer.
void letxy(std::int16_t x, std::int16_t y, char letter, std::uint8_t* memstart, std::int8_t offset);

// Draws st on one line, 8 pixels per character, spaces left undrawn. Stops at the first
// character whose cell starts past the right edge, so any length is safe.
void stringxy(std::int16_t x, std::int16_t y, const char* st, std::uint8_t* memstart,
              std::uint8_t offset);

}  // namespace grf
