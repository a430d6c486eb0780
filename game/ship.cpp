// The player's ship: mouse steering, movement and collisions.
#include <cstdlib>

#include "game/game.h"
#include "game/play.h"
#include "game/sprites.h"
#include "mousey/mousey.h"

namespace game {

void lookmouse() {
  mousey::relpos(&mx, &my);
  if (mb == 2 || mb == 3) {
    shipxinc = 0;
    shipyinc = 0;
    return;
  }
  if (mx == 0 && my == 0) return;
  if (mx == 0) {
    shipxinc = 0;
    shipyinc = my > 0 ? 1 : -1;
    return;
  }
  // Wide enough for any pair of 16-bit motion counts.
  const i32 angle = std::abs((i32{100} * my) / mx);
  if (angle <= 41) {
    shipxinc = mx > 0 ? 1 : -1;
    shipyinc = 0;
  } else if (angle <= 240) {
    shipxinc = mx > 0 ? 1 : -1;
    shipyinc = my > 0 ? 1 : -1;
  } else {
    shipxinc = 0;
    shipyinc = my > 0 ? 1 : -1;
  }
}

void moveship() {
  draw(shipx, shipy, shipspace);

  if (shipy + shipyinc >= 8 && shipy + shipyinc <= 172) shipy = w16(shipy + shipyinc);
  if (shipx + shipxinc >= 8 && shipx + shipxinc <= 304) shipx = w16(shipx + shipxinc);

  // The digit of the last rescue appears once the ship has left its place.
  if (rescuenum != 0 && !touch(shipx, shipy, 8, 12, rescuex, rescuey, 7, 8)) {
    if (oldrescuenum != 0) draw(oldrescuex, oldrescuey, rescuespace + (oldrescuenum - 1) * 58);
    draw(rescuex, rescuey, rescuechar + (rescuenum - 1) * 58);
    oldrescuenum = rescuenum;
    oldrescuex = rescuex;
    oldrescuey = rescuey;
    rescuenum = 0;
  }

  bool killed = false;

  for (int i = 1; i <= electrics; i++) {
    if (touch(shipx, shipy, 8, 12, e[i].x, e[i].y, 8, 8)) {
      killed = true;
      die();
    }
  }

  if (!killed) {
    for (int z = 1; z <= maxaliens + maxbounce; z++) {
      astruct& al = a[z];
      if (al.x != 0 && touch(shipx, shipy, 8, 12, al.x, al.y, 14, 8)) {
        destroyenemy(static_cast<uchar>(z));
        killed = true;
        die();
        break;
      }
    }
  }

  if (!killed) {
    for (int z = 1; z <= maxhumans; z++) {
      hstruct& hu = h[z];
      if (hu.x == 0 || !touch(shipx, shipy, 8, 12, hu.x, hu.y, 7, 8)) continue;
      draw(hu.x, hu.y, humanspace + hu.off);
      if (hu.off != 116) {
        rescue(static_cast<uchar>(z));
      } else {
        killed = true;
        hu.x = 0;
        humans = static_cast<uchar>(humans - 1);
        // Deliberate: after the last life the scan still meets hostages at the restart
        // point; a ship that is already gone is not lost again (the count would wrap to 255).
        if (lives != 0) die();
      }
    }
  }

  if (!killed) draw(shipx, shipy, ship);
}

}  // namespace game
