// Mode, palette and the copy to video memory: the routines that reach the PC.
#include <algorithm>
#include <cstring>

#include "grf/grf.h"
#include "pc/dos.h"

namespace grf {

void g_SetVGA() {
  dos::bios_set_mode(0x13);
}

void g_SetTxt() {
  dos::bios_set_mode(0x03);
}

void setvgapalette(const std::uint8_t* p) {
  dos::bios_set_dac_block(0, 256, p);
}

void windowtovid(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 const std::uint8_t* buffpntr) {
  const int c0 = std::max<int>(x1, 0), c1 = std::min<int>(x2, kWidth);
  const int r0 = std::max<int>(y1, 0), r1 = std::min<int>(y2 + 1, kHeight);
  if (c0 >= c1) return;
  std::uint8_t* vga = dos::vga_memory();
  for (int y = r0; y < r1; ++y) {
    const int at = y * kWidth + c0;
    std::memcpy(vga + at, buffpntr + at, c1 - c0);
  }
}

}  // namespace grf
