// The player's shots: fire keys, auto-fire, flight and hits.
#include "game/game.h"
#include "game/play.h"
#include "game/sprites.h"

namespace game {

namespace {

// xc and yc shift the 3 x 3 hit square from the sprite's corner towards its leading end: a '6'
// shot at x 100 is tested from x 103.
struct shotkind {
  uchar key, scan;  // digit key and the scan code of the matching cursor key
  i8 dx, dy;        // start position relative to the ship
  i8 xinc, yinc;
  i16 off, xc, yc;
};

namespace scan = dos::scan;

constexpr shotkind shots[] = {
    {'8', scan::kUp, 2, 0, 0, -1, 40, 0, 0},     {'2', scan::kDown, 2, 6, 0, 1, 60, 0, 3},
    {'4', scan::kLeft, 0, 4, -1, 0, 20, 0, 0},   {'6', scan::kRight, 0, 4, 1, 0, 0, 3, 0},
    {'7', scan::kHome, 0, 0, -1, -1, 194, 0, 0}, {'9', scan::kPgUp, 0, 0, 1, -1, 80, 3, 0},
    {'1', scan::kEnd, 0, 6, -1, 1, 156, 0, 3},   {'3', scan::kPgDn, 0, 6, 1, 1, 118, 3, 3},
};

}  // namespace

// The slot number tells which count to lower. split() raises maxbounce but not maxaliens, so the
// test still holds after it.
void destroyenemy(uchar slot) {
  astruct& al = a[slot];
  if (al.off == 342) split(slot);
  draw(al.x, al.y, alienspace + al.off + al.off2);
  al.x = 0;
  if (slot <= maxaliens)
    aliens = static_cast<uchar>(aliens - 1);
  else
    bouncers = static_cast<uchar>(bouncers - 1);
  addscore(100);
  soundnote = 400;
}

// The last key is remembered in autofire and repeats on later calls, unless mb is 1 or 3, when
// only the current q counts. A key outside the table fires nothing.
void readfire() {
  if (q != nokey) autofire = q;
  uchar qq = q;
  if (mb != 1 && mb != 3) qq = autofire;
  if (qq == 0) return;
  for (const shotkind& k : shots) {
    if (qq != k.key && qq != k.scan) continue;
    const i16 slot = newfire();
    if (slot == 0) return;
    fstruct& sh = f[slot];
    sh.x = w16(shipx + k.dx);
    sh.y = w16(shipy + k.dy);
    sh.xinc = k.xinc;
    sh.yinc = k.yinc;
    sh.off = k.off;
    sh.xc = k.xc;
    sh.yc = k.yc;
    return;
  }
}

// Slot 0 is never used, so 0 can mean that every allowed shot is in flight.
i16 newfire() {
  for (int i = 1; i <= maxbullets && i < kShots; i++)
    if (f[i].x == 0) return w16(i);
  return 0;
}

// A shot is erased, moved 3 pixels per axis, then tested against enemies, obstacles and streamers
// in that order. The first hit sets x to 0, which skips the remaining tests and the redraw.
void movefire() {
  for (int i = 1; i <= maxbullets && i < kShots; i++) {
    fstruct& sh = f[i];
    if (sh.x == 0) continue;

    draw(sh.x, sh.y, firespace + sh.off);
    sh.y = w16(sh.y + 3 * sh.yinc);
    sh.x = w16(sh.x + 3 * sh.xinc);
    if (sh.x < 8 || sh.x > 304 || sh.y < 8 || sh.y > 176) {
      sh.x = 0;
      continue;
    }
    const int hx = sh.x + sh.xc, hy = sh.y + sh.yc;  // the 3 x 3 hit square

    for (int k = 1; k <= maxaliens + maxbounce; k++) {
      astruct& al = a[k];
      if (al.x == 0 || !touch(hx, hy, 3, 3, al.x, al.y, 14, 8)) continue;
      destroyenemy(static_cast<uchar>(k));
      sh.x = 0;
      // Stopping here also spares the bouncers that split() may just have added at the end of this
      // range.
      break;
    }

    if (sh.x != 0 && onelectric(hx, hy, 3, 3)) sh.x = 0;

    if (sh.x != 0) {
      int hit = 0;
      // Only the head segment can be hit. If several heads overlap the square, the highest slot is
      // taken and the others live on.
      for (int k = 1; k <= streamers; k++) {
        const sstruct& st = s[k];
        if (st.head != 0 && touch(hx, hy, 3, 3, st.streamx[st.head], st.streamy[st.head], 1, 1))
          hit = k;
      }
      if (hit != 0) {
        sstruct& st = s[hit];
        addscore(10);
        sh.x = 0;
        st.head = 0;
        // Gives the alien its shot back: a green one launches again only when fire is 0.
        a[st.alien].fire = w16(a[st.alien].fire - 1);
        for (int t = 1; t <= 25; t++)
          if (st.streamx[t] != 0) draw(st.streamx[t], st.streamy[t], streamerspace);
      }
    }

    if (sh.x != 0) draw(sh.x, sh.y, firechar + sh.off);
  }
}

}  // namespace game
