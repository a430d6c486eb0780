// hosttest: a small DOS-style program that exercises the machine with no game in the way.
//
// It sets mode 13h and a palette, waits for a first key, then runs frames of 10 ms: keys
// are read with kbhit/getch, the mouse with relpos/readmbutton (it moves a sprite), a
// button held sounds a tone (left 440 Hz, right 880 Hz), 'p' loads a second palette and
// Escape ends the run. Every event goes on the screen and, one line each, into
// hosttest.out. The length of hosttest.in, when there is one, is the first line.
#include <cstdint>
#include <cstdio>

#include "grf/grf.h"
#include "mousey/mousey.h"
#include "pc/dos.h"
#include "pc/run.h"

namespace {

constexpr int kFrameMs = 10;
constexpr int kMaxFrames = 6000;  // a minute of frames without Escape: give up
constexpr int kSpriteSize = 8;
constexpr int kMaxX = grf::kWidth - kSpriteSize;
constexpr int kMaxY = grf::kHeight - kSpriteSize;

// Colours of the first palette: 0 black, 1 red, 2 green, 3 blue, 4 grey, 15 white.
// The second swaps red and blue.
std::uint8_t palette[768];

void makepalette(bool swapped) {
  for (int i = 0; i < 256; i++) {
    palette[i * 3 + 0] = palette[i * 3 + 1] = palette[i * 3 + 2] = static_cast<std::uint8_t>(i / 4);
  }
  auto set = [](int c, int r, int g, int b) {
    palette[c * 3 + 0] = static_cast<std::uint8_t>(r);
    palette[c * 3 + 1] = static_cast<std::uint8_t>(g);
    palette[c * 3 + 2] = static_cast<std::uint8_t>(b);
  };
  set(0, 0, 0, 0);
  set(1, swapped ? 0 : 63, 0, swapped ? 63 : 0);
  set(2, 0, 63, 0);
  set(3, swapped ? 63 : 0, 0, swapped ? 0 : 63);
  set(4, 20, 20, 20);
  set(15, 63, 63, 63);
}

// An 8 x 8 record: a green ring with a hollow centre (the mouse's sprite, masked).
std::uint8_t ring[2 + kSpriteSize * kSpriteSize];
// An 8 x 8 record: red with a black centre (drawn opaque, so the centre shows black).
std::uint8_t block[2 + kSpriteSize * kSpriteSize];

void makesprites() {
  ring[0] = block[0] = kSpriteSize;
  ring[1] = block[1] = kSpriteSize;
  for (int y = 0; y < kSpriteSize; y++) {
    for (int x = 0; x < kSpriteSize; x++) {
      const bool centre = x >= 2 && x < 6 && y >= 2 && y < 6;
      ring[2 + y * kSpriteSize + x] = centre ? 0 : 2;
      block[2 + y * kSpriteSize + x] = centre ? 0 : 1;
    }
  }
}

dos::FILE* out = nullptr;
char lastline[40] = "";
int spritex = 156, spritey = 96;

// Logs an event into the file and keeps it for the screen.
void event(const char* line) {
  std::snprintf(lastline, sizeof lastline, "%s", line);
  if (out != nullptr) dos::fprintf(out, "%s\n", line);
}

void draw() {
  std::uint8_t* screen = dos::vga_memory();
  grf::sqrxy(0, 0, 160, 200, 4, screen);  // sqrxy fills at most 255 columns at a time
  grf::sqrxy(160, 0, 160, 200, 4, screen);
  grf::stringxy(8, 8, "HOSTTEST", screen, 0);
  grf::super_sprxy(40, 40, block, screen);
  grf::sprxy(static_cast<std::int16_t>(spritex), static_cast<std::int16_t>(spritey), ring, screen);
  grf::stringxy(8, 184, lastline, screen, 0);
}

void readinput() {
  dos::FILE* f = dos::fopen("hosttest.in", "r");
  if (f == nullptr) {
    event("IN NONE");
    return;
  }
  long length = 0;
  while (dos::fgetc(f) != -1) length++;
  dos::fclose(f);
  char line[40];
  std::snprintf(line, sizeof line, "IN %ld", length);
  event(line);
}

void key(int c) {
  char line[40];
  if (c == 0) {
    std::snprintf(line, sizeof line, "KEY 0 %d", dos::getch());
  } else {
    std::snprintf(line, sizeof line, "KEY %d", c);
  }
  event(line);
}

void finish(int status) {
  if (dos::fclose(out) != 0) status = 1;
  out = nullptr;
  dos::nosound();
  grf::g_SetTxt();
  dos::exit(status);
}

void hosttest() {
  grf::g_SetVGA();
  makepalette(false);
  grf::setvgapalette(palette);
  makesprites();
  mousey::initmouse();
  out = dos::fopen("hosttest.out", "w");
  readinput();

  // A first key, read with a blocking getch.
  event("PRESS A KEY");
  draw();
  key(dos::getch());

  int buttons = 0;
  for (int frame = 0; frame < kMaxFrames; frame++) {
    while (dos::kbhit()) {
      const int c = dos::getch();
      key(c);
      if (c == 27) finish(0);
      if (c == 'p') {
        makepalette(true);
        grf::setvgapalette(palette);
      }
    }

    std::int16_t dx = 0, dy = 0;
    mousey::relpos(&dx, &dy);
    if (dx != 0 || dy != 0) {
      char line[40];
      std::snprintf(line, sizeof line, "MOUSE %d %d", dx, dy);
      event(line);
      spritex = spritex + dx < 0 ? 0 : spritex + dx > kMaxX ? kMaxX : spritex + dx;
      spritey = spritey + dy < 0 ? 0 : spritey + dy > kMaxY ? kMaxY : spritey + dy;
    }
    const int now = mousey::readmbutton();
    if (now != buttons) {
      buttons = now;
      char line[40];
      std::snprintf(line, sizeof line, "BUTTONS %d", buttons);
      event(line);
      if (buttons & 1) {
        dos::sound(440);
      } else if (buttons & 2) {
        dos::sound(880);
      } else {
        dos::nosound();
      }
    }

    draw();
    dos::delay(kFrameMs);
  }
  event("NO ESCAPE");
  finish(3);
}

}  // namespace

int main(int argc, char** argv) {
  return pc::run(argc, argv, pc::Program{"hosttest", "1", &hosttest});
}
