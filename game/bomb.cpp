// Red aliens' volleys and the bombs they fire.
#include "game/game.h"
#include "game/play.h"
#include "game/sprites.h"

namespace game {

namespace {

// Lowest free bomb slot the 8-bit cursor can reach, 0 when there is none.
int freebomb() {
  for (int i = 1; i <= 255; i++)
    if (b[i].x == 0) return i;
  return 0;
}

}  // namespace

// The caller sets redalien first. Each bomb fired adds one to the alien's fire, so a volley cut
// short by a lack of slots is still counted correctly.
void startredalien() {
  if (redstart != 0) return;
  static constexpr i16 dirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  astruct& r = a[redalien];
  for (const auto& d : dirs) {
    const int k = freebomb();
    if (k == 0) return;
    bstruct& bo = b[k];
    bo.x = w16(r.x + 3);
    bo.y = r.y;
    bo.xinc = d[0];
    bo.yinc = d[1];
    bo.alien = redalien;
    bo.off = 0;
    bo.life = 0;
    r.fire = w16(r.fire + 1);
    // bombs is the highest slot used, not a count of live bombs.
    if (bombs < k) bombs = static_cast<uchar>(k);
  }
}

// One call handles one slot, going round from 1 to bombs; an empty slot uses up its call.
void movebomb() {
  bomb = static_cast<uchar>(bomb + 1);
  if (bomb > bombs) bomb = 1;
  bstruct& bo = b[bomb];
  const i16 owner = bo.alien;  // a new volley may take this slot while the ship dies
  astruct& r = a[owner];
  if (bo.x == 0 || lives == 0) return;

  bool ended = false;
  auto end = [&] {
    bo.x = 0;
    r.fire = w16(r.fire - 1);
    ended = true;
  };

  draw(bo.x, bo.y, bombspace);
  bo.x = w16(bo.x + bo.xinc);
  bo.y = w16(bo.y + bo.yinc);

  // The first two edge contacts step back and turn the bomb; the third ends it. At x 304 with xinc
  // 1, 305 is out, so x returns to 304 and xinc becomes -1.
  if (bo.x >= 305 || bo.x <= 8 || bo.y >= 177 || bo.y <= 8) {
    if (bo.life > 1) {
      end();
    } else {
      bo.life = w16(bo.life + 1);
      bo.x = w16(bo.x - bo.xinc);
      bo.y = w16(bo.y - bo.yinc);
      if (bo.x + bo.xinc >= 305) bo.xinc = -1;
      if (bo.x + bo.xinc <= 8) bo.xinc = 1;
      if (bo.y + bo.yinc <= 8) bo.yinc = 1;
      if (bo.y + bo.yinc >= 177) bo.yinc = -1;
    }
  }

  if (!ended && onelectric(bo.x, bo.y, 6, 6)) end();

  if (!ended && touch(shipx, shipy, 8, 12, bo.x, bo.y, 6, 6)) {
    end();
    draw(shipx, shipy, shipspace);
    die();
  }

  if (lives == 0) return;

  if (bo.x != 0) {
    draw(bo.x, bo.y, bombchar + bo.off);
    bo.off = w16(bo.off + 38);
    // off runs 0, 38 and so on to 266; 304 wraps to 0, giving eight frames.
    if (bo.off > 300) bo.off = 0;
  }

  // The next volley waits until the last bomb of the previous one has ended.
  if (ended && r.x != 0 && r.off == 228 && r.fire == 0) {
    redalien = static_cast<uchar>(owner);
    startredalien();
  }
}

}  // namespace game
