#include "pc/media/icon.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {

std::vector<std::uint8_t> icon_rgba(const SpriteIcon& icon, int size) {
  if (icon.sprite == nullptr || icon.dac == nullptr || size < 1) return {};
  const int w = icon.sprite[0], h = icon.sprite[1];
  if (w == 0 || h == 0) return {};
  const int k = std::max(1, size / std::max(w, h));
  const int x0 = (size - w * k) / 2, y0 = (size - h * k) / 2;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4, 0);
  for (int y = 0; y < size; ++y) {
    const int sy = y - y0;
    if (sy < 0 || sy >= h * k) continue;
    for (int x = 0; x < size; ++x) {
      const int sx = x - x0;
      if (sx < 0 || sx >= w * k) continue;
      const std::uint8_t c = icon.sprite[2 + (sy / k) * w + sx / k];
      if (c == 0) continue;
      std::uint8_t* px = &out[(static_cast<std::size_t>(y) * size + x) * 4];
      for (int i = 0; i < 3; ++i) px[i] = dac_level(icon.dac[c * 3 + i]);
      px[3] = 255;
    }
  }
  return out;
}

}  // namespace pc
