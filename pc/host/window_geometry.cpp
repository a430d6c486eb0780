/*
 * Sizes the picture and the window in whole numbers, with lower bounds that keep scales at 1 or
 * more.
 */
#include "pc/host/window_geometry.h"

#include <algorithm>

namespace pc::sdl {
namespace {

int ceil_div(int a, int b) {
  return (a + b - 1) / b;
}

int factor(int size, int unit, int max_texture) {
  int f = std::clamp(ceil_div(size, unit), 1, kMaxPrescale);
  // The texture limit can push the factor below the size's need: 1920 over 320 asks for 6, a 1024
  // limit allows 3.
  if (max_texture > 0) f = std::clamp(max_texture / unit, 1, f);
  return f;
}

}  // namespace

Rect output_rect(int w, int h) {
  if (w <= 0 || h <= 0) return {};
  Rect r;
  // Cross-multiplied in 64 bits to avoid overflow; 1920 x 1080 gives 1440 x 1080 at x = 240.
  if (static_cast<long long>(w) * 3 >= static_cast<long long>(h) * 4) {
    r.h = h;
    r.w = std::min(w, static_cast<int>((static_cast<long long>(h) * 4 + 1) / 3));
  } else {
    r.w = w;
    r.h = std::min(h, static_cast<int>((static_cast<long long>(w) * 3 + 2) / 4));
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

Prescale prescale_for(const Rect& rect, int max_texture_w, int max_texture_h) {
  return Prescale{factor(rect.w, 320, max_texture_w), factor(rect.h, 200, max_texture_h)};
}

int start_scale(int usable_w, int usable_h) {
  const int n = std::min(usable_w * 9 / 10 / 320, usable_h * 9 / 10 / 240);
  return std::max(n, 1);
}

int largest_scale(int usable_w, int usable_h) {
  return std::max(std::min(usable_w / 320, usable_h / 240), 1);
}

}  // namespace pc::sdl
