// Aliens: aiming, firing, movement, contacts; blue aliens splitting into bouncers.
#include <cstdlib>

#include "game/game.h"
#include "game/play.h"
#include "game/sprites.h"

namespace game {

namespace {

// Slot 1 is refused, and so are empty slots (x 0) and hostages already marked 116 by a green
// alien's touch. The bounds are tested first, so a bad index never reaches h.
bool usablehuman(int g) {
  return g > 1 && g < kHumanSlots && h[g].x != 0 && h[g].off != 116;
}

// Lowest free streamer slot, 0 when all are taken.
int freestreamer() {
  for (int i = 1; i < kStreamerSlots; i++)
    if (s[i].head == 0) return i;
  return 0;
}

// A sideways offset wins over a vertical one: tx -5 with ty 80 still gives direction 2. With no
// free slot nothing changes, al.fire included.
void launchstreamer(uchar slot, int tx, int ty) {
  const int k = freestreamer();
  if (k == 0) return;
  astruct& al = a[slot];
  sstruct& st = s[k];
  st.head = 1;
  st.streamx[1] = w16(al.x + 3);
  st.streamy[1] = al.y;
  if (tx > 0)
    st.dir = 0;
  else if (tx < 0)
    st.dir = 2;
  else
    st.dir = ty > 0 ? 3 : ty < 0 ? 1 : 0;
  st.xinc = dirx[st.dir];
  st.yinc = diry[st.dir];
  st.alien = slot;
  st.inclife = 10;
  // x 0 marks an unused segment; a leftover from the slot's last streamer would be erased on
  // screen as if it were part of this one.
  for (int i = 2; i <= 25; i++) st.streamx[i] = 0;
  al.fire = w16(al.fire + 1);
  if (streamers < k) streamers = static_cast<uchar>(k);
}

}  // namespace

void movealien(uchar alien, i16 rm) {
  astruct& al = a[alien];
  const bool isgreen = al.off == 114;

  slowdown = 1;
  // The alien moves only when the draw gives 1. Passing rm 1, as clearcentre() does, skips the
  // draw and forces the move.
  if (rm == 0 && ((aliens == 1 && level <= 4) || isgreen)) slowdown = static_cast<uchar>(random(3));
  if (slowdown != 1) return;

  // Offset from the alien to its target: the ship, or for a green alien a hostage.
  int tx = shipx - al.x - 3, ty = shipy - al.y + 2;
  if (isgreen && humans != 0) {
    // The old target is kept while usable; otherwise the search steps on, wrapping after
    // maxhumans. The try limit ends it when no hostage is usable, and the ship stays the target.
    for (int tries = 0; !usablehuman(al.greenhuman) && tries < maxhumans; tries++) {
      al.greenhuman = w16(al.greenhuman + 1);
      if (al.greenhuman > maxhumans) al.greenhuman = 1;
    }
    if (usablehuman(al.greenhuman)) {
      tx = h[al.greenhuman].x - al.x - 3;
      ty = h[al.greenhuman].y - al.y;
    }
  }

  int xinc, yinc;
  if (tx == 0) {
    xinc = 0;
    yinc = ty > 0 ? 1 : ty < 0 ? -1 : 0;
  } else {
    // All in 16 bits, as the original: product, quotient and absolute value.
    const i16 angle = w16(std::abs(w16(w16(ty * 100) / tx)));
    xinc = tx > 0 ? 1 : -1;
    yinc = ty > 0 ? 1 : -1;
    // tx 100, ty 30 gives 30, so the move is purely sideways; tx 10, ty 40 gives 400, so purely
    // vertical; values between give a diagonal.
    if (angle <= 41) yinc = 0;
    if (angle >= 241) xinc = 0;
  }

  if (isgreen && al.fire == 0 && random(frequency) == 1) launchstreamer(alien, tx, ty);

  redalien = alien;
  if (al.off == 228 && al.fire == 0) startredalien();

  // An alien with move 0 stands still until it is the last enemy left.
  if (aliens + bouncers > 1 && al.move == 0) xinc = yinc = 0;

  draw(al.x, al.y, alienspace + al.off + al.off2);
  al.off2 = al.off2 == 0 ? 570 : 0;

  al.x = w16(al.x + xinc);
  al.y = w16(al.y + yinc);
  if (al.x < 8) al.x = 8;
  if (al.x > 298) al.x = 298;
  if (al.y < 8) al.y = 8;
  if (al.y > 176) al.y = 176;

  // split() copies the alien's position, so it must run before x is set to 0.
  if (onelectric(al.x, al.y, 14, 8)) {
    if (al.off == 342) split(alien);
    al.x = 0;
    aliens = static_cast<uchar>(aliens - 1);
    addscore(100);
    soundnote = 400;
  }

  // The x test keeps an alien that has just died on an obstacle from scoring twice. The ship is
  // erased first because die() changes shipx and shipy.
  if (al.x != 0 && touch(shipx, shipy, 8, 12, al.x, al.y, 14, 8)) {
    if (al.off == 342) split(alien);
    al.x = 0;
    aliens = static_cast<uchar>(aliens - 1);
    addscore(100);
    draw(shipx, shipy, shipspace);
    die();
  }

  if (isgreen && al.x != 0) {
    for (int z = 2; z <= maxhumans; z++)
      if (h[z].x != 0 && touch(al.x, al.y, 14, 8, h[z].x, h[z].y, 7, 8)) h[z].off = 116;
  }

  if (al.x != 0) draw(al.x, al.y, alienchars + al.off + al.off2);
}

// Bouncers go behind the aliens: with maxaliens 10 and maxbounce 0 they take slots 11 to 14.
void split(uchar x) {
  static constexpr i16 dirs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  const astruct& p = a[x];
  for (const auto& d : dirs) {
    // Bouncer slots are 8-bit numbers: none is made beyond slot 255.
    if (maxaliens + maxbounce >= 255) break;
    maxbounce = static_cast<uchar>(maxbounce + 1);
    bouncers = static_cast<uchar>(bouncers + 1);
    astruct& bo = a[maxaliens + maxbounce];
    bo.off = 456;
    bo.x = p.x;
    bo.y = p.y;
    bo.fire = 0;
    bo.move = 1;
    bo.amx = d[0];
    bo.amy = d[1];
    bo.off2 = 0;
  }
}

}  // namespace game
