// The front-end screens: the title with its mission menu, the instructions, and the end of
// a game with the initials entry and the high-score table.
//
// Numbers on the table are drawn in fixed cells: a progress of four digits at most and a
// score of ten. Values that play cannot produce but a hand-edited file can hold are held to
// what the cells show: a negative progress or score as 0, a progress above 9999 per cent as
// 9999.
#include <algorithm>
#include <cstdint>

#include "game/game.h"
#include "game/play.h"
#include "game/sprites.h"
#include "grf/grf.h"
#include "pc/dos.h"

namespace game {

using dos::clrscr;
using dos::delay;
using dos::getch;
using dos::kbhit;
using dos::nosound;

namespace {

constexpr int kEnter = dos::chr::kEnter;
constexpr int kEscape = dos::chr::kEscape;
constexpr int kF1 = dos::scan::kF1;  // missions 1..4 are F1..F4
constexpr int kF5 = dos::scan::kF5;  // the instructions

void put(int x, int y, const std::uint8_t* t) {
  grf::super_sprxy(static_cast<i16>(x), static_cast<i16>(y), t, dos::vga_memory());
}

void text(int x, int y, const char* s) {
  grf::stringxy(static_cast<i16>(x), static_cast<i16>(y), s, dos::vga_memory(),
                static_cast<uchar>(off));
}

void letter(int x, int y, int c) {
  grf::letxy(static_cast<i16>(x), static_cast<i16>(y), static_cast<char>(c), dos::vga_memory(),
             off);
}

// Tiles from the middle of the screen outwards, a millisecond after each, until the 40 x 24
// tiles above the bottom row are covered.
void spiral(const std::uint8_t* t) {
  spiralwalk([t](int x, int y) {
    put(x, y, t);
    delay(1);
  });
}

const char* const logo[6] = {
    "                                      ",  //
    "1111                         1        ",  //
    "   1 1111 111 1  1  111 111    1  1   ",  //
    "  1  1  1 1   1  1 1  1 1  1 1  11    ",  //
    " 1   1  1 1   1  1 1  1 1  1 1  11    ",  //
    "1111 1111 1    11   111 1  1 1 1  1   ",  //
};

void drawtitle() {
  spiral(space);
  for (int i = 1; i <= 40; i++) put(8 * i - 8, 192, space);
  for (int r = 0; r < 6; r++)
    for (int c = 0; logo[r][c] != 0; c++)
      if (logo[r][c] == '1') put(8 + 8 * c, 8 * r, redspace);

  put(32, 62, ship);
  text(64, 64, "US");
  put(28, 80, alienchars);
  text(64, 80, "THEM");
  put(32, 96, whitespace);
  text(64, 96, "ELECTRIC");
  put(32, 112, humanchar);
  text(64, 112, "HOSTAGES");
  put(32, 128, humanchar + 58);
  text(64, 128, "COLLECT 20 TO COMPLETE MISSION");
  text(32, 144, "NEW LIFE EVERY 25000 POINTS");
  text(32, 160, "F1:EASY      F2:NORMAL      F3:HARD");
  text(32, 176, "F4:YOUR CHOICE      F5:INSTRUCTIONS");
}

// A progress count as a percentage, right-aligned on x 88, and the percent glyph.
void drawprogress(int y, int progress) {
  int v = std::clamp(progress * 5, 0, 9999);
  if (v > 999) letter(64, y, '0' + v / 1000 % 10);
  if (v > 99) letter(72, y, '0' + v / 100 % 10);
  if (v > 9) letter(80, y, '0' + v / 10 % 10);
  letter(88, y, '0' + v % 10);
  letter(96, y, '=');
}

// A score right-aligned on x 192, without leading zeros.
void drawscore(int y, i32 points) {
  i32 s = std::max<i32>(points, 0);
  i32 power = 1000000000;
  for (int k = 9; k >= 1; k--, power /= 10)
    if (s > power - 1) letter(192 - 8 * k, y, '0' + s / power % 10);
  letter(192, y, '0' + s % 10);
}

// The next key that can stand as an initial: a letter (made a capital) or a space, or
// Enter when it may end the entry.
int readinitial(bool enterends) {
  for (;;) {
    int c = getch();
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if ((c >= 'A' && c <= 'Z') || c == ' ') return c;
    if (enterends && c == kEnter) return c;
  }
}

void enterinitials() {
  hiplace(mission, redskilled, score);
  text(32, 24, "ENTER YOUR INITIALS  ");
  for (int i = 0; i < 3; i++) put(200 + 8 * i, 24, underline);
  for (int i = 0; i < 3; i++) {
    int c = readinitial(i > 0);
    if (c == kEnter) break;
    hiname[mission][10][i] = static_cast<char>(c);
    if (c != ' ') letter(200 + 8 * i, 24, c);
  }
  hisort(mission);
}

void drawtable() {
  text(32, 40, "MISSION   HIGH SCORES");
  letter(96, 40, '0' + mission);
  for (int p = 1; p <= 10; p++) {
    int y = 48 + 8 * p;
    text(32, y, hiname[mission][p]);
    drawprogress(y, hip[mission][p]);
    drawscore(y, hi[mission][p]);
  }
  text(32, 144, "YOU");
  drawprogress(144, redskilled);
  drawscore(144, score);
}

}  // namespace

void introduction() {
  loadhiscores();
  do {
    drawtitle();
    mission = 0;
    int c;
    do c = getch();
    while (c < kF1 || c > kF5);
    if (c != kF5) {
      mission = static_cast<i8>(c - kF1 + 1);
      readdata();
    } else {
      intro2();
    }
  } while (mission == 0);
  grf::setvgapalette(paly);
}

void intro2() {
  clrscr();
  text(0, 8, "KILL THE ALIENS");
  text(0, 24, "RESCUE THE HOSTAGES");
  text(0, 56, "USE THE MOUSE TO MOVE");
  text(0, 72, "USE THE ARROW KEYS OR NUMBER PAD TO FIRE");
  text(0, 80, "EIGHT DIRECTIONS ARE AVAILABLE");
  text(0, 96, "HOLD THE LMB TO STOP FIRING");
  text(0, 112, "HOLD THE RMB TO STOP MOVING");
  text(0, 128, "TO CHANGE THE GAME SPEED TO SUIT YOUR");
  text(0, 136, "MACHINE OR TO CONFIGURE SOUND : EDIT THE");
  text(0, 144, "ZORVANIX>DAT FILE");
  text(0, 176, "PRESS ANY KEY TO CONTINUE");
  getch();
}

void endgame() {
  nosound();
  for (int i = 0; i < 21; i++)
    if (kbhit() && getch() == dos::chr::kExtended) getch();
  spiral(bluespace);
  text(32, 8,
       redskilled >= 20 ? "CONGRATULATIONS MISSION COMPLETE" : "MISSION FAILED : NO MORE LIVES");
  if (hiqualifies(mission, redskilled, score)) enterinitials();
  savehiscores();
  drawtable();
  text(32, 160, "PRESS ESCAPE TO QUIT");
  text(32, 176, "PRESS ENTER TO CONTINUE");
  for (;;) {
    int c = getch();
    if (c == kEscape) ext();
    if (c == kEnter) return;
  }
}

}  // namespace game
