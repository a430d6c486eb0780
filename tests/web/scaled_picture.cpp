// Scales an indexed PNG as the web host draws it into a canvas of W x H pixels, and writes
// the canvas's RGBA bytes: what the browser test compares the page's canvas with.
//   scaled_picture IN.png W H OUT.rgba
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "pc/host/cpu_scaler.h"
#include "pc/host/window_geometry.h"
#include "tests/support/picture.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: scaled_picture IN.png W H OUT.rgba\n");
    return 2;
  }
  const zxtest::Picture in = zxtest::readpng(argv[1]);
  const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
  if (in.w != 320 || in.h != 200 || w <= 0 || h <= 0 || w > 8192 || h > 8192) {
    std::fprintf(stderr, "scaled_picture: need a 320 x 200 indexed PNG and a size\n");
    return 1;
  }
  std::array<std::uint32_t, 256> colours{};
  for (std::size_t c = 0; c < in.palette.size() && c < colours.size(); ++c) {
    const zxtest::Rgb p = in.palette[c];
    colours[c] = 0xFF000000u | static_cast<std::uint32_t>(p.b) << 16 |
                 static_cast<std::uint32_t>(p.g) << 8 | static_cast<std::uint32_t>(p.r);
  }
  pc::sdl::Scaler scaler;
  scaler.configure(w, h, pc::sdl::prescale_for(pc::sdl::Rect{0, 0, w, h}));
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  scaler.render(in.pixels.data(), colours, out.data(), static_cast<std::ptrdiff_t>(w) * 4,
                pc::sdl::Area{0, 0, w, h});
  std::ofstream file(argv[4], std::ios::binary);
  // The canvas's byte order (red first) is the little-endian order of these words.
  for (std::uint32_t p : out) {
    const char bytes[4] = {static_cast<char>(p & 0xFF), static_cast<char>(p >> 8 & 0xFF),
                           static_cast<char>(p >> 16 & 0xFF), static_cast<char>(p >> 24)};
    file.write(bytes, 4);
  }
  return file ? 0 : 1;
}
