/*
 * Decodes a PNG through libpng into palette indices, not RGB, and counts the pixels that hold a
 * given index.
 */
#include "tests/support/picture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

namespace zxtest {

int Picture::count(int colour) const {
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
}

int Picture::count(int x1, int y1, int x2, int y2, int colour) const {
  int n = 0;
  // Upper bounds are excluded: x1 = 8, x2 = 16 covers 8 columns, and equal or reversed bounds
  // count 0.
  for (int y = y1; y < y2; y++)
    for (int x = x1; x < x2; x++) n += at(x, y) == colour;
  return n;
}

Picture readpng(const std::filesystem::path& p) {
  Picture pic;
  FILE* f = std::fopen(p.string().c_str(), "rb");
  if (f == nullptr) return pic;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error jumps back here with a nonzero value, skipping to the cleanup with pic still
  // empty.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_colorp colours = nullptr;
    int ncolours = 0;
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
        png_get_bit_depth(png, info) == 8 &&
        png_get_PLTE(png, info, &colours, &ncolours) == PNG_INFO_PLTE) {
      pic.w = static_cast<int>(png_get_image_width(png, info));
      pic.h = static_cast<int>(png_get_image_height(png, info));
      png_bytepp rows = png_get_rows(png, info);
      // At depth 8 a pixel is one byte, so w bytes make a row, without padding.
      for (int y = 0; y < pic.h; y++) pic.pixels.insert(pic.pixels.end(), rows[y], rows[y] + pic.w);
      for (int i = 0; i < ncolours; i++)
        pic.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    }
  }
  // Frees the rows and palette too, so both must be copied before this.
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return pic;
}

}  // namespace zxtest
