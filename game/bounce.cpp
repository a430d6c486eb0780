// Bouncers: the fragments of blue aliens.
#include "game/game.h"
#include "game/play.h"
#include "game/sprites.h"

namespace game {

void movebounce(uchar bounce) {
  astruct& bo = a[bounce];
  if (bo.x == 0 || lives == 0) return;

  // Hidden while it overlaps an obstacle, so the obstacle is never painted over.
  if (!onelectric(bo.x, bo.y, 14, 8)) draw(bo.x, bo.y, alienspace + bo.off + bo.off2);
  bo.off2 = bo.off2 == 0 ? 570 : 0;

  bo.x = w16(bo.x + bo.amx);
  bo.y = w16(bo.y + bo.amy);
  const bool right = bo.x >= 299, left = bo.x <= 8, top = bo.y <= 8, bottom = bo.y >= 177;
  if (right || left || top || bottom) {
    bo.x = w16(bo.x - bo.amx);
    bo.y = w16(bo.y - bo.amy);
    if (right)
      bo.amx = -1;
    else if (left)
      bo.amx = 1;
    else if (top)
      bo.amy = 1;
    else
      bo.amy = -1;
  }

  if (touch(shipx, shipy, 8, 12, bo.x, bo.y, 14, 8)) {
    draw(shipx, shipy, shipspace);
    bo.x = 0;
    bouncers = static_cast<uchar>(bouncers - 1);
    addscore(100);
    die();
  }

  if (bo.x != 0 && !onelectric(bo.x, bo.y, 14, 8)) draw(bo.x, bo.y, alienchars + bo.off + bo.off2);
}

}  // namespace game
