/*
 * Turns an indexed sprite into a square RGBA picture and wraps that picture as an icon file or as
 * SVG text. Both wrappers take their pixels from icon_rgba, so placement and transparency agree,
 * and its empty result is passed on as theirs. ico_file encodes its images before it writes the
 * directory, which needs their lengths, while icon_svg merges equal neighbours into runs.
 */
#include "pc/media/icon.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "pc/machine.h"
#include "pc/media/png.h"

namespace pc {

std::vector<std::uint8_t> icon_rgba(const SpriteIcon& icon, int size) {
  if (icon.sprite == nullptr || icon.dac == nullptr || size < 1) return {};
  const int w = icon.sprite[0], h = icon.sprite[1];
  if (w == 0 || h == 0) return {};
  // A 16 x 24 sprite at size 64 gets k = 64 / 24 = 2, covers 32 x 48 and starts at x0 = 16, y0 =
  // 8. A sprite larger than size keeps k = 1 and is cropped about equally at both ends.
  const int k = std::max(1, size / std::max(w, h));
  const int x0 = (size - w * k) / 2, y0 = (size - h * k) / 2;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4, 0);
  for (int y = 0; y < size; ++y) {
    const int sy = y - y0;
    if (sy < 0 || sy >= h * k) continue;
    for (int x = 0; x < size; ++x) {
      const int sx = x - x0;
      if (sx < 0 || sx >= w * k) continue;
      // The 2 skips the width and height bytes; dividing by k repeats a sprite pixel k times in
      // both directions.
      const std::uint8_t c = icon.sprite[2 + (sy / k) * w + sx / k];
      if (c == 0) continue;
      std::uint8_t* px = &out[(static_cast<std::size_t>(y) * size + x) * 4];
      for (int i = 0; i < 3; ++i) px[i] = dac_level(icon.dac[c * 3 + i]);
      px[3] = 255;
    }
  }
  return out;
}

namespace {

void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}

// Low byte first, as icon files want it; PNG's own numbers run the other way.
void put32(std::string& out, std::size_t v) {
  put16(out, static_cast<unsigned>(v & 0xffff));
  put16(out, static_cast<unsigned>((v >> 16) & 0xffff));
}

}  // namespace

std::string ico_file(const SpriteIcon& icon, const std::vector<int>& sizes) {
  if (sizes.empty()) return {};
  std::vector<std::string> images;
  for (const int size : sizes) {
    // One bad size gives up the whole file, which also keeps images[i] paired with sizes[i] below.
    if (size < 1 || size > 256) return {};
    const std::vector<std::uint8_t> rgba = icon_rgba(icon, size);
    if (rgba.empty()) return {};
    images.push_back(encode_rgba_png(rgba.data(), size, size));
    if (images.back().empty()) return {};
  }
  // The header, then one 16-byte entry for each image, then the images.
  std::string out;
  put16(out, 0);
  put16(out, 1);  // an icon, not a cursor
  put16(out, static_cast<unsigned>(images.size()));
  // Offsets count from the start of the file: with two images the first lies at 6 + 16 * 2 = 38.
  std::size_t at = 6 + 16 * images.size();
  for (std::size_t i = 0; i < images.size(); ++i) {
    const unsigned side = sizes[i] == 256 ? 0 : static_cast<unsigned>(sizes[i]);  // 0 is 256
    out += static_cast<char>(side);
    out += static_cast<char>(side);
    out += '\0';  // no palette
    out += '\0';
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    put32(out, images[i].size());
    put32(out, at);
    at += images[i].size();
  }
  for (const std::string& image : images) out += image;
  return out;
}

std::string icon_svg(const SpriteIcon& icon) {
  if (icon.sprite == nullptr) return {};
  // At this size the scale factor is 1, so one SVG unit is one sprite pixel.
  const int size = std::max(icon.sprite[0], icon.sprite[1]);
  const std::vector<std::uint8_t> px = icon_rgba(icon, size);
  if (px.empty()) return {};
  // The runs of each colour, row by row; colours in the order they first appear.
  std::vector<std::uint32_t> order;
  std::map<std::uint32_t, std::string> paths;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size;) {
      const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
      const std::uint32_t rgb = static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
      int run = 1;
      // Alpha is compared too, so opaque black never joins a transparent run of the same RGB.
      while (x + run < size &&
             std::equal(p, p + 4, &px[(static_cast<std::size_t>(y) * size + x + run) * 4]))
        ++run;
      if (p[3] != 0) {
        if (!paths.contains(rgb)) order.push_back(rgb);
        char step[48];
        // A run of 3 at x 5, y 2 becomes "M5 2h3v1h-3z": a closed box one unit high.
        std::snprintf(step, sizeof step, "M%d %dh%dv1h-%dz", x, y, run, run);
        paths[rgb] += step;
      }
      x += run;
    }
  }
  char head[160];
  std::snprintf(head, sizeof head,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %d %d\" "
                "shape-rendering=\"crispEdges\">",
                size, size);
  std::string svg = head;
  for (const std::uint32_t rgb : order) {
    char fill[32];
    std::snprintf(fill, sizeof fill, "<path fill=\"#%06x\" d=\"", static_cast<unsigned>(rgb));
    svg += fill + paths[rgb] + "\"/>";
  }
  return svg + "</svg>\n";
}

}  // namespace pc
