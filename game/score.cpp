// Score, spare lives and mission progress on the status rows.
#include "game/game.h"
#include "game/play.h"
#include "game/sprites.h"

namespace game {

namespace {

void digit(int x, int y, int d) {
  tile(x, y, grayspace);
  grf::letxy(w16(x), w16(y), static_cast<char>('0' + d), dos::vga_memory(), off);
}

}  // namespace

void addscore(i16 x) {
  score += x;
  scoreinc += x;
  if (scoreinc >= newlifescore) {
    // An 8-bit count: at 255 lives no further life (nor its warble) is given.
    const bool room = lives < 255;
    if (room) lives = static_cast<uchar>(lives + 1);
    printlives();
    scoreinc -= newlifescore;
    if (room) {
      soundnote2 = 1300;
      soundnote2life = 60;
      soundnote2change = -100;
    }
  }
  i32 power = 1000000000;
  for (int k = 9; k >= 1; k--, power /= 10)
    if (score > power - 1) digit(88 - 8 * k, 0, (score / power) % 10);
  digit(88, 0, score % 10);
}

void printlives() {
  for (int k = 1; k <= 10; k++) tile(120 + 16 * k, 0, lives > k ? ship2 : grayspace);
}

void printredskilled() {
  const int v = redskilled * 5;
  if (v > 999) digit(208, 184, (v / 1000) % 10);
  if (v > 99) digit(216, 184, (v / 100) % 10);
  if (v > 9) digit(224, 184, (v / 10) % 10);
  digit(232, 184, v % 10);
}

}  // namespace game
