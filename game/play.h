// Helpers shared by the play code: the DOS services, drawing into video memory and the
// contact tests. Internal to game/.
#pragma once

#include <cstdint>

#include "game/state.h"
#include "grf/grf.h"
#include "pc/dos.h"

namespace game {

using dos::delay;
using dos::getch;
using dos::kbhit;
using dos::nosound;
using dos::random;
using dos::randomize;
using dos::sound;

// A value stored into a 16-bit variable, wrapping as the original machine did.
constexpr i16 w16(int v) {
  return static_cast<i16>(v);
}

// Masked and opaque drawing into video memory.
inline void draw(int x, int y, const std::uint8_t* spr) {
  grf::sprxy(w16(x), w16(y), spr, dos::vga_memory());
}
inline void tile(int x, int y, const std::uint8_t* spr) {
  grf::super_sprxy(w16(x), w16(y), spr, dos::vga_memory());
}

// The walk of both wipes: 8 x 8 tile positions in a spiral from (96, 88) outwards, twelve
// rings, until the 40 x 24 tiles above the bottom row are covered. Each position is handed
// to step(x, y); the last ring's final move up leaves the screen, and is skipped.
template <typename Step>
void spiralwalk(Step step) {
  int x = 96, y = 88;
  step(x, y);
  for (int r = 0; r <= 11; r++) {
    for (int i = 0; i < 2 * r + 16; i++) x += 8, step(x, y);
    for (int i = 0; i < 2 * r + 1; i++) y += 8, step(x, y);
    for (int i = 0; i < 2 * r + 17; i++) x -= 8, step(x, y);
    for (int i = 0; i < 2 * r + 2; i++) {
      y -= 8;
      if (y >= 0) step(x, y);
    }
  }
}

// Two rectangles (top-left, width, height) share a pixel: the strict test on the corners.
constexpr bool touch(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) {
  return ax - bw < bx && bx < ax + aw && ay - bh < by && by < ay + ah;
}

// Top-left positions round the ship's start point that a lost life clears.
constexpr bool incentre(int x, int y) {
  return x >= 118 && x <= 177 && y >= 60 && y <= 120;
}

// An 8 x 8 electric obstacle touches the w x h rectangle at (x, y).
inline bool onelectric(int x, int y, int w, int hgt) {
  for (int i = 1; i <= electrics; i++) {
    const int ex = e[i].x, ey = e[i].y;
    if (x - 8 < ex && ex < x + w && y - 8 < ey && ey < y + hgt) return true;
  }
  return false;
}

// One frame of play (main.cpp).
void playframe();
// An alien or bouncer destroyed by a shot or by ramming the ship (fire.cpp; shared with the
// ship): a blue alien splits, the sprite is erased, its slot freed and counted, 100 points
// and the explosion tone.
void destroyenemy(uchar slot);
// Rescue of hostage `slot`, already erased (human.cpp; shared with the ship).
void rescue(uchar slot);

}  // namespace game
