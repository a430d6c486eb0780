#include "pc/host/cpu_scaler.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace pc::sdl {
namespace {

// Bands of changed rows at most this many unchanged rows apart become one area.
constexpr int kJoinGap = 2;
// Changes in a row fewer than this many unchanged columns apart belong to one area.
constexpr int kJoinColumns = 16;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// For every source index, the range of output indices whose tap uses it.
void usage(const std::vector<Tap>& taps, int src, std::vector<int>& first, std::vector<int>& end) {
  first.assign(static_cast<std::size_t>(src), 0);
  end.assign(static_cast<std::size_t>(src), 0);
  std::vector<bool> seen(static_cast<std::size_t>(src), false);
  const auto mark = [&](int s, int i) {
    if (!seen[s]) first[s] = i;
    seen[s] = true;
    end[s] = i + 1;
  };
  for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
    mark(taps[i].i0, i);
    if (taps[i].w != 0) mark(taps[i].i1, i);
  }
}

// The output range covering source indices [s0, s1); empty when none of them is shown.
std::pair<int, int> span(const std::vector<int>& first, const std::vector<int>& end, int s0,
                         int s1) {
  int lo = 0, hi = 0;
  for (int s = std::max(s0, 0); s < std::min<int>(s1, static_cast<int>(first.size())); ++s) {
    if (end[s] == 0) continue;  // not shown at this size
    if (hi == 0) lo = first[s];
    hi = end[s];
  }
  return {lo, hi};
}

// The first x in [x, end) where a and b differ, or end; eight bytes at a time.
int next_change(const std::uint8_t* a, const std::uint8_t* b, int x, int end) {
  for (; x + 8 <= end; x += 8) {
    std::uint64_t wa, wb;
    std::memcpy(&wa, a + x, 8);
    std::memcpy(&wb, b + x, 8);
    if (wa != wb) break;
  }
  while (x < end && a[x] == b[x]) ++x;
  return x;
}

}  // namespace

std::vector<Tap> make_taps(int out, int src, int factor) {
  std::vector<Tap> taps;
  if (out <= 0 || src <= 0 || factor <= 0) return taps;
  taps.resize(static_cast<std::size_t>(out));
  const std::int64_t texels = static_cast<std::int64_t>(src) * factor;
  for (int i = 0; i < out; ++i) {
    // The pixel centre in the magnified image, minus half a texel, in 1/256 texel, rounded.
    const std::int64_t num = ((2 * static_cast<std::int64_t>(i) + 1) * texels - out) * 256;
    const std::int64_t pos = floor_div(num + out, 2 * static_cast<std::int64_t>(out));
    const std::int64_t t0 = floor_div(pos, 256);
    const int frac = static_cast<int>(pos - t0 * 256);
    const auto source = [&](std::int64_t t) {
      return static_cast<int>(std::clamp<std::int64_t>(t, 0, texels - 1) / factor);
    };
    const int c0 = source(t0), c1 = source(t0 + 1);
    taps[i] = (c0 == c1 || frac == 0) ? Tap{c0, c0, 0} : Tap{c0, c1, frac};
  }
  return taps;
}

void Scaler::configure(int w, int h, Prescale p) {
  w_ = std::max(w, 0);
  h_ = std::max(h, 0);
  cols_ = make_taps(w_, kScreenWidth, p.a);
  rows_ = make_taps(h_, kScreenHeight, p.b);
  usage(cols_, kScreenWidth, col_first_, col_end_);
  usage(rows_, kScreenHeight, row_first_, row_end_);
  col_run_end_.assign(cols_.size(), 0);
  for (int x = w_ - 1; x >= 0; --x)
    col_run_end_[x] = (x + 1 < w_ && cols_[x + 1] == cols_[x]) ? col_run_end_[x + 1] : x + 1;
  for (auto& l : lines_) l.assign(static_cast<std::size_t>(w_), 0);
  line_row_ = {-1, -1};
}

Area Scaler::cover(const Area& source) const {
  const auto [x0, x1] = span(col_first_, col_end_, source.x0, source.x1);
  const auto [y0, y1] = span(row_first_, row_end_, source.y0, source.y1);
  if (x0 >= x1 || y0 >= y1) return {};
  return {x0, y0, x1, y1};
}

const std::uint32_t* Scaler::line(int row, int x0, int x1) {
  const int slot = row & 1;
  std::uint32_t* l = lines_[slot].data();
  if (line_row_[slot] == row) return l;
  const std::uint8_t* src = picture_ + row * kScreenWidth;
  const auto& colours = *colours_;
  for (int x = x0; x < x1;) {
    const Tap& c = cols_[x];
    if (c.w == 0) {  // a run of one source pixel
      const std::uint32_t p = colours[src[c.i0]];
      const int end = std::min(x1, col_run_end_[x]);
      for (; x < end; ++x) l[x] = p;
    } else {
      l[x++] = blend(colours[src[c.i0]], colours[src[c.i1]], c.w);
    }
  }
  line_row_[slot] = row;
  return l;
}

void Scaler::render(const std::uint8_t* picture, const std::array<std::uint32_t, 256>& colours,
                    std::uint32_t* out, std::ptrdiff_t pitch, Area area) {
  area.x0 = std::max(area.x0, 0);
  area.y0 = std::max(area.y0, 0);
  area.x1 = std::min(area.x1, w_);
  area.y1 = std::min(area.y1, h_);
  if (area.empty()) return;
  picture_ = picture;
  colours_ = &colours;
  line_row_ = {-1, -1};  // the lines hold only this area's columns
  const std::size_t bytes = static_cast<std::size_t>(area.x1 - area.x0) * sizeof(std::uint32_t);
  auto* base = reinterpret_cast<std::uint8_t*>(out);
  const auto row_at = [&](int y) { return reinterpret_cast<std::uint32_t*>(base + y * pitch); };
  for (int y = area.y0; y < area.y1; ++y) {
    std::uint32_t* dst = row_at(y);
    const Tap& t = rows_[y];
    if (y > area.y0 && t == rows_[y - 1]) {
      std::memcpy(dst + area.x0, row_at(y - 1) + area.x0, bytes);
    } else if (t.w == 0) {
      std::memcpy(dst + area.x0, line(t.i0, area.x0, area.x1) + area.x0, bytes);
    } else {
      const std::uint32_t* __restrict a = line(t.i0, area.x0, area.x1);
      const std::uint32_t* __restrict b = line(t.i1, area.x0, area.x1);
      std::uint32_t* __restrict d = dst;
      for (int x = area.x0; x < area.x1; ++x) d[x] = blend(a[x], b[x], t.w);
    }
  }
  picture_ = nullptr;
  colours_ = nullptr;
}

int changed_areas(const std::uint8_t* before, const std::uint8_t* now,
                  std::array<Area, kMaxChangedAreas>& out) {
  int n = 0;
  // Whether area a is still open at row y and within reach of columns [x0, x1).
  const auto near = [](const Area& a, int y, int x0, int x1) {
    return y - a.y1 <= kJoinGap && x0 < a.x1 + kJoinColumns && a.x0 < x1 + kJoinColumns;
  };
  const auto take_in = [](Area& a, const Area& b) {
    a = Area{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
             std::max(a.y1, b.y1)};
  };
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* a = before + y * kScreenWidth;
    const std::uint8_t* b = now + y * kScreenWidth;
    if (std::memcmp(a, b, kScreenWidth) == 0) continue;
    for (int x = next_change(a, b, 0, kScreenWidth); x < kScreenWidth;) {
      // A run of changes, up to the next stretch of kJoinColumns unchanged pixels.
      const int x0 = x;
      int x1 = x + 1;
      for (;;) {
        x = next_change(a, b, x1, kScreenWidth);
        if (x >= kScreenWidth || x >= x1 + kJoinColumns) break;
        x1 = x + 1;
      }
      const Area run{x0, y, x1, y + 1};
      int i = 0;
      while (i < n && !near(out[i], y, x0, x1)) ++i;
      if (i == n && n < kMaxChangedAreas) {
        out[n++] = run;
        continue;
      }
      if (i == n) i = n - 1;  // no room left: the last area grows
      take_in(out[i], run);
      // The grown area may now reach others still open: they become one.
      for (int j = 0; j < n;) {
        if (j != i && near(out[j], y, out[i].x0, out[i].x1)) {
          take_in(out[i], out[j]);
          out[j] = out[n - 1];
          if (i == n - 1) i = j;
          --n;
        } else {
          ++j;
        }
      }
    }
  }
  return n;
}

}  // namespace pc::sdl
