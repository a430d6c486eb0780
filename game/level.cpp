// Level start: the spiral wipe, the status line, placement and alien generation.

#include "game/game.h"
#include "game/play.h"
#include "game/sprites.h"

namespace game {

namespace {

// The table limits the arrays can hold; a configuration beyond them is cut down here too.
uchar capped(uchar v, uchar limit) {
  return v > limit ? limit : v;
}

const std::uint8_t* wipetile(int back) {
  if (back == 0) return bluespace;
  if (back == 3) return grayspace;
  return space;
}

// Two passes of a spiral of 8 x 8 tiles from (96, 88) outwards; the outer ring is gray.
// Always the same picture: a host that does not show it may hand back the one it kept.
void spiralwipe() {
  constexpr int kWipe = 1;
  constexpr unsigned kBytes = grf::kWidth * 192;
  if (dos::recallpicture(kWipe, kBytes)) return;
  int back = 0;
  for (int pass = 1; pass <= 2; pass++) {
    spiralwalk([&](int x, int y) {
      if (y == 0) back = 3;  // from the first tile of the top row on
      tile(x, y, wipetile(back));
      delay(1);
    });
    back = 1;
  }
  dos::keeppicture(kWipe, kBytes);
}

void statusline() {
  std::uint8_t* vga = dos::vga_memory();
  printlives();
  grf::stringxy(0, 184, "LEVEL", vga, static_cast<uchar>(off));
  if (printlevel > 9) grf::letxy(48, 184, static_cast<char>('0' + printlevel / 10), vga, off);
  grf::letxy(56, 184, static_cast<char>('0' + printlevel % 10), vga, off);
  grf::stringxy(144, 184, "MISSION       COMPLETE", vga, static_cast<uchar>(off));
  grf::letxy(240, 184, '=', vga, off);
  printredskilled();
}

void placeelectrics() {
  for (int z = 1; z <= electrics; z++) {
    e[z].x = 0;
    while (e[z].x == 0) {
      int x = 8 + random(297);
      int y = 8 + random(169);
      if (!incentre(x, y)) {
        tile(x, y, whitespace);
        e[z].x = w16(x);
        e[z].y = w16(y);
      }
    }
  }
}

// A random spot for a 14-pixel-wide figure, clear of obstacles, outside the centre.
// Rejected candidates are moved into the centre, which sends them round again.
void candidate(int& x, int& y) {
  for (int i = 1; i <= electrics; i++)
    if (touch(x, y, 14, 8, e[i].x, e[i].y, 8, 8)) x = 150, y = 100;
}

void placehumans() {
  for (int z = 1; z <= maxhumans; z++) {
    h[z].x = 0;
    while (h[z].x == 0) {
      int x = 8 + random(297);
      int y = 8 + random(169);
      candidate(x, y);
      if (!incentre(x, y)) {
        h[z].x = w16(x);
        h[z].y = w16(y);
        h[z].off = 0;
      }
    }
  }
  h[1].off = 58;
  humans = maxhumans;
  human = 0;
  humanskilled = 0;
  for (int i = 1; i <= maxhumans; i++) movehuman();
}

// The aliens of one kind in the slots after the last. Slot numbers are 8-bit, so a level
// asking for more than 255 aliens in all gets only those that fit.
void makekind(uchar count, i16 move, i16 kind) {
  if (maxaliens + count > 255) count = static_cast<uchar>(255 - maxaliens);
  for (int z = 1; z <= count; z++)
    generatealien(static_cast<uchar>(z + maxaliens), move, kind, 0, 0, 0);
  maxaliens = static_cast<uchar>(maxaliens + count);
}

}  // namespace

void generatealien(uchar z, i16 move, i16 off, i16 fire, i16 amx, i16 amy) {
  astruct& al = a[z];
  al.x = 0;
  while (al.x == 0) {
    int x = 8 + random(291);
    int y = 8 + random(169);
    candidate(x, y);
    if (!incentre(x, y)) {
      al.x = w16(x);
      al.y = w16(y);
      al.move = move;
      al.off = off;
      al.fire = fire;
      al.off2 = 0;
      al.amx = amx;
      al.amy = amy;
      al.greenhuman = w16(1 + random(maxhumans));
    }
  }
}

void newlevel() {
  drainsound();

  level = static_cast<uchar>(level + 1);
  printlevel = static_cast<uchar>(printlevel + 1);
  if (level > 20) level = 14;

  speeduptime = w16(speedup[level] * 8);
  electrics = capped(electric[level], kElectricSlots - 1);
  frequency = freq[level];
  pauseval = pause[level];
  maxhumans = capped(maxh[level], kHumanSlots - 1);
  bombspeed = bspeed[level];
  bluespeed = static_cast<i8>(blspeed[level]);

  alienmoves = (mission == 2 || mission == 4) ? 3 : 2;
  maxbounce = bouncers = moves = bombs = bomb = streamers = streamer = 0;

  lookmouse();
  shipxinc = 0;
  shipyinc = 0;
  shipx = 152;
  shipy = 88;

  alien = 0;
  slowdown = 1;
  autofire = 0;

  for (int i = 1; i <= 11; i++) f[i].x = 0;
  rescuenum = 0;
  oldrescuenum = 0;
  for (int i = 1; i <= 299; i++) b[i].x = 0;
  for (int i = 1; i <= 49; i++) s[i].head = 0;
  for (int i = 1; i <= 49; i++) h[i].x = 0;
  for (int i = 1; i <= 49; i++) e[i].x = 0;
  redstart = 0;

  spiralwipe();
  statusline();
  placeelectrics();
  placehumans();

  for (int z = 1; z <= yellow[level]; z++) generatealien(static_cast<uchar>(z), 1, 0, 0, 0, 0);
  maxaliens = yellow[level];
  makekind(green[level], 1, 114);
  makekind(red[level], 1, 228);
  makekind(blue[level], 1, 342);
  makekind(rednomove[level], 0, 228);
  makekind(bluenomove[level], 0, 342);

  bounce = maxaliens;
  aliens = maxaliens;
  if (red[level] != 0 || rednomove[level] != 0) redstart = 400;

  addscore(0);
  for (int x = 1; x <= maxaliens; x++) movealien(static_cast<uchar>(x), 1);
  moveship();
  delay(2000);
}

}  // namespace game
