// The program's main loop, the frame schedule and the sound-effect sweeps.
#include "game/game.h"
#include "game/play.h"
#include "game/sprites.h"
#include "mousey/mousey.h"

namespace game {

namespace {

// The warble of an extra life.
void sweep2() {
  soundnote = 0;
  soundnote3 = 0;
  soundnote2 = w16(soundnote2 + soundnote2change);
  if (soundnote2 >= 1300) soundnote2change = -100;
  if (soundnote2 <= 900) soundnote2change = 100;
  soundnote2life = w16(soundnote2life - 1);
  if (soundnote2life > 0) {
    sound(static_cast<unsigned>(soundnote2));
  } else {
    soundnote2 = 0;
    nosound();
  }
}

// The rising tone of a rescue.
void sweep3() {
  soundnote = 0;
  soundnote3 = w16(soundnote3 + 20);
  if (soundnote3 >= 900) {
    soundnote3 = 0;
    nosound();
  } else {
    sound(static_cast<unsigned>(soundnote3));
  }
}

// One step of the explosion tone; true while it still sounds.
bool sweep1() {
  soundnote = w16(soundnote + 20);
  if (soundnote >= 600) {
    soundnote = 0;
    nosound();
    return false;
  }
  sound(static_cast<unsigned>(soundnote));
  return true;
}

// Loop bound "count * speed / 4", the product formed in 16 bits.
int movecount(int count, int speed) {
  return w16(count * speed) / 4;
}

// Next live alien slot after the cursor; false when a whole lap finds none.
bool nextalien() {
  for (int lap = 0; lap <= 256; lap++) {
    alien = static_cast<uchar>(alien + 1);
    if (alien > maxaliens) alien = 1;
    if (a[alien].x != 0) return true;
  }
  return false;
}

}  // namespace

void sweepstep() {
  if (soundnote2 != 0 && sound2 != 0) sweep2();
  if (soundnote3 != 0 && sound3 != 0) sweep3();
  if (soundnote != 0 && sound1 != 0) sweep1();
}

void drainsound() {
  while (soundnote2 != 0 && sound2 != 0) sweep2();
  while (soundnote3 != 0 && sound3 != 0) sweep3();
  while (soundnote != 0 && sound1 != 0)
    if (sweep1()) delay(pauseval);
  nosound();
  soundnote = soundnote2 = soundnote3 = 0;
}

void playframe() {
  mb = w16(mousey::readmbutton());
  lookmouse();
  for (int i = 1; i <= movecount(bombs, bombspeed); i++) movebomb();
  for (int i = 1; i <= movecount(streamers, bombspeed); i++) movestreamer();
  if (lives != 0) moveship();

  autowait = static_cast<uchar>(autowait + 1);
  if (autowait == 15) {
    if (kbhit()) {
      q = static_cast<uchar>(getch());
      if (q == dos::chr::kExtended) q = static_cast<uchar>(getch());
    } else {
      q = nokey;
    }
    autowait = 1;
    readfire();
  }

  if (lives != 0) movefire();

  if (aliens != 1 && alienmoves > aliens && mission == 2) alienmoves = aliens;
  if (aliens != 1 && alienmoves > aliens / 2 && mission != 2) alienmoves = aliens / 2;
  if (aliens > 2 && alienmoves > aliens / 2 && mission == 2) alienmoves = aliens / 2;

  for (int i = 1; i <= aliens && i <= alienmoves; i++) {
    if (!nextalien()) break;  // fewer live slots than the count says
    if (lives != 0) movealien(alien, 0);
  }

  for (int i = 1; i <= movecount(maxbounce, bluespeed); i++) {
    // Deliberate: counted wide, so that a cursor at slot 255 goes back to the first bouncer
    // rather than wrapping round to slot 0 and the alien slots.
    const int next = bounce + 1;
    bounce = static_cast<uchar>(next > maxaliens + maxbounce ? maxaliens + 1 : next);
    movebounce(bounce);
  }

  if (humans != 0 && lives != 0) movehuman();

  moves = static_cast<uchar>(moves + 1);
  if (moves == speeduptime) {
    moves = 0;
    alienmoves = static_cast<uchar>(alienmoves + 1);
  }
  if (redstart != 0) redstart = w16(redstart - 1);

  sweepstep();
  delay(pauseval);
  if (q == dos::chr::kEscape) ext();
}

void gamemain() {
  grf::g_SetTxt();
  grf::g_SetVGA();
  grf::setvgapalette(paly);
  dos::_setcursortype(0);
  mousey::initmouse();
  randomize();

  for (;;) {
    lives = 3;
    score = 0;
    scoreinc = 0;
    redskilled = 0;
    introduction();
    while (lives != 0) {
      newlevel();
      while (aliens + bouncers > 0 && lives != 0) playframe();
    }
    delay(2000);
    endgame();
  }
}

}  // namespace game
