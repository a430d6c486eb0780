// Hostages: wandering, obstacles and rescue.
#include "game/game.h"
#include "game/play.h"
#include "game/sprites.h"

namespace game {

void rescue(uchar slot) {
  hstruct& hu = h[slot];
  rescuex = hu.x;
  rescuey = hu.y;
  hu.x = 0;
  if (humanskilled < 5) humanskilled = static_cast<uchar>(humanskilled + 1);
  rescuenum = humanskilled;
  humans = static_cast<uchar>(humans - 1);
  soundnote3 = 800;
  addscore(w16(humanskilled * 1000));
  if (slot == 1) {
    redskilled = static_cast<uchar>(redskilled + 1);
    printredskilled();
  }
}

void movehuman() {
  // Next live hostage; with none left there is nothing to move.
  int tries = 0;
  do {
    human = static_cast<uchar>(human + 1);
    if (human > maxhumans) human = 1;
  } while (h[human].x == 0 && ++tries <= maxhumans);
  if (h[human].x == 0) return;

  hstruct& hu = h[human];
  draw(hu.x, hu.y, humanspace + hu.off);

  int xinc = random(3) - 1;
  int yinc = random(3) - 1;
  if (hu.x + xinc < 8 || hu.x + xinc > 303) xinc = 0;
  if (hu.y + yinc < 8 || hu.y + yinc > 175) yinc = 0;
  hu.x = w16(hu.x + xinc);
  hu.y = w16(hu.y + yinc);

  // Every obstacle is tested where the step led; the red hostage steps back once for each.
  // Deliberate: a step back past the first (obstacles on one spot) is not taken along an
  // axis where it would leave the range the step itself keeps, so the red hostage never
  // walks out of the arena onto the status line.
  const int stepx = hu.x, stepy = hu.y;
  bool back = false;
  for (int i = 1; i <= electrics; i++) {
    if (!touch(stepx, stepy, 7, 8, e[i].x, e[i].y, 8, 8)) continue;
    if (human == 1) {
      const int x = hu.x - xinc, y = hu.y - yinc;
      if (!back || (x >= 8 && x <= 303)) hu.x = w16(x);
      if (!back || (y >= 8 && y <= 175)) hu.y = w16(y);
      back = true;
    } else {
      hu.x = 0;
      humans = static_cast<uchar>(humans - 1);
      break;
    }
  }

  if (hu.x != 0 && touch(shipx, shipy, 8, 12, hu.x, hu.y, 7, 8)) {
    if (hu.off != 116) {
      rescue(human);
    } else {
      hu.x = 0;
      humans = static_cast<uchar>(humans - 1);
      draw(shipx, shipy, shipspace);
      die();
    }
  }

  if (hu.x != 0) draw(hu.x, hu.y, humanchar + hu.off);
}

}  // namespace game
