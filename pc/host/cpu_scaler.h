// Drawing the 320 x 200 picture into a window surface without a GPU: the same look as the
// renderer path (sharp prescale, then smooth scaling to the output size) computed on the CPU,
// and the areas of the picture that changed since the last present. Pure code, no SDL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/host/window_geometry.h"

namespace pc::sdl {

// One output column (or row): the two source columns (rows) it mixes and the weight of the
// second, 0..255 out of 256. Weight 0 is a pure source pixel (then i1 == i0).
struct Tap {
  int i0 = 0, i1 = 0;
  int w = 0;
  friend bool operator==(const Tap&, const Tap&) = default;
};

// Where out output pixels sample a source of src pixels that was first magnified `factor`
// times with nearest filtering, then filtered linearly at the output pixel centres (edges
// clamped), as a GPU would draw it.
std::vector<Tap> make_taps(int out, int src, int factor);

// Half-open area [x0, x1) x [y0, y1).
struct Area {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  friend bool operator==(const Area&, const Area&) = default;
};

// Mixes two 32-bit pixels with 8-bit channels (any channel order), weight w of b out of 256.
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, int w) {
  const std::uint32_t wb = static_cast<std::uint32_t>(w), wa = 256u - wb;
  const std::uint32_t lo = ((a & 0x00FF00FFu) * wa + (b & 0x00FF00FFu) * wb + 0x00800080u) >> 8;
  const std::uint32_t hi =
      ((a >> 8 & 0x00FF00FFu) * wa + (b >> 8 & 0x00FF00FFu) * wb + 0x00800080u);
  return (lo & 0x00FF00FFu) | (hi & 0xFF00FF00u);
}

class Scaler {
 public:
  // An output of w x h pixels (the picture's rectangle in the window) through prescale p.
  void configure(int w, int h, Prescale p);
  int width() const { return w_; }
  int height() const { return h_; }
  const std::vector<Tap>& columns() const { return cols_; }
  const std::vector<Tap>& rows() const { return rows_; }

  // The output pixels that show any pixel of the source area (the blends at its edges too).
  Area cover(const Area& source) const;

  // Draws the output pixels of `area` (clipped to the output) from the 320 x 200 colour
  // numbers and a table of 256 pixel values. out is output pixel (0, 0); pitch in bytes.
  void render(const std::uint8_t* picture, const std::array<std::uint32_t, 256>& colours,
              std::uint32_t* out, std::ptrdiff_t pitch, Area area);

 private:
  const std::uint32_t* line(int row, int x0, int x1);

  int w_ = 0, h_ = 0;
  std::vector<Tap> cols_, rows_;
  // Per source column (row): the first and one past the last output column (row) using it.
  std::vector<int> col_first_, col_end_, row_first_, row_end_;
  // Per output column: one past the last of the run of equal pure columns it is in.
  std::vector<int> col_run_end_;
  // Two source rows scaled across, kept while one render runs (slot = row & 1).
  std::array<std::vector<std::uint32_t>, 2> lines_;
  std::array<int, 2> line_row_{-1, -1};
  const std::uint8_t* picture_ = nullptr;
  const std::array<std::uint32_t, 256>* colours_ = nullptr;
};

// The areas of a 320 x 200 picture that differ between `before` and `now`: runs of changed
// pixels, joined into one area with those a few rows above and columns beside them. Every
// changed pixel lies in an area (areas may overlap). Returns how many were written to out;
// 0 when nothing changed.
inline constexpr int kMaxChangedAreas = 32;
int changed_areas(const std::uint8_t* before, const std::uint8_t* now,
                  std::array<Area, kMaxChangedAreas>& out);

}  // namespace pc::sdl
