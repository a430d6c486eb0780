// Every global of the game with its value at program load.
#include "game/state.h"

#include <cstring>

namespace game {

// The record arrays have no initialiser, yet static storage starts them at zero, the same state
// resetstate() restores with memset.
fstruct f[kShots];
astruct a[kAlienSlots];
bstruct b[kBombSlots];
hstruct h[kHumanSlots];
estruct e[kElectricSlots];
// movestreamer() advances its cursor before use and wraps it to 1, so it never steps slot 0; a
// head of 0 marks a slot it skips.
sstruct s[kStreamerSlots];

uchar yellow[kLevels], green[kLevels], red[kLevels], blue[kLevels];
uchar rednomove[kLevels], bluenomove[kLevels];
uchar pause[kLevels], freq[kLevels], speedup[kLevels], electric[kLevels];
uchar maxh[kLevels], bspeed[kLevels], blspeed[kLevels];

uchar level = 0, printlevel = 0;
i8 mission = 0;

i16 speeduptime = 0;
uchar electrics = 0, frequency = 0, pauseval = 0, maxhumans = 0, bombspeed = 0;
i8 bluespeed = 0;

uchar autowait = 0, q = 0;
i16 mb = 0;
uchar moves = 0, alienmoves = 0, alien = 0, bounce = 0;
i16 redstart = 0;
uchar slowdown = 0, redalien = 0;

uchar maxaliens = 0, aliens = 0, maxbounce = 0, bouncers = 0, bombs = 0, bomb = 0;
uchar streamers = 0, streamer = 0;
uchar humans = 0, human = 0;

i16 shipx = 0, shipy = 0, shipxinc = 0, shipyinc = 0, mx = 0, my = 0;
uchar autofire = 0, lives = 3;
i32 score = 0, scoreinc = 0;
i16 newlifescore = 25000;
uchar maxbullets = 10, humanskilled = 0, redskilled = 0;
i16 rescuenum = 0, rescuex = 0, rescuey = 0, oldrescuenum = 0, oldrescuex = 0, oldrescuey = 0;

i16 soundnote = 0, soundnote2 = 0, soundnote2life = 0, soundnote2change = 0, soundnote3 = 0;
i16 sound1 = 0, sound2 = 0, sound3 = 0, sound4 = 0;

// Indexed by heading: 0 right, 1 up, 2 left, 3 down, with y growing downwards. Adding 1 turns
// left, and turn() masks with 3, so 3 + 1 gives 0 again.
i16 dirx[4] = {1, 0, -1, 0};
i16 diry[4] = {0, -1, 0, 1};
i8 off = 0;
i32 hi[5][11];
i16 hip[5][11];
char hiname[5][11][4];

namespace {

// Taking the array by reference keeps its full type, so sizeof counts every element; a plain
// pointer would not compile here.
template <typename T, std::size_t N>
void zero(T (&arr)[N]) {
  std::memset(arr, 0, sizeof arr);
}

}  // namespace

// The load values are repeated by hand, so a changed initialiser above must be changed here too.
// Not all are zero: lives, newlifescore, maxbullets, dirx and diry have their own.
void resetstate() {
  zero(f), zero(a), zero(b), zero(h), zero(e), zero(s);
  // This empties the level tables as well, so they must be filled again before a level can use
  // them.
  zero(yellow), zero(green), zero(red), zero(blue), zero(rednomove), zero(bluenomove);
  zero(pause), zero(freq), zero(speedup), zero(electric), zero(maxh), zero(bspeed);
  zero(blspeed);

  level = printlevel = 0;
  mission = 0;

  speeduptime = 0;
  electrics = frequency = pauseval = maxhumans = bombspeed = 0;
  bluespeed = 0;

  autowait = q = 0;
  mb = 0;
  moves = alienmoves = alien = bounce = 0;
  redstart = 0;
  slowdown = redalien = 0;

  maxaliens = aliens = maxbounce = bouncers = bombs = bomb = streamers = streamer = 0;
  humans = human = 0;

  shipx = shipy = shipxinc = shipyinc = mx = my = 0;
  autofire = 0;
  lives = 3;
  score = scoreinc = 0;
  newlifescore = 25000;
  maxbullets = 10;
  humanskilled = redskilled = 0;
  rescuenum = rescuex = rescuey = oldrescuenum = oldrescuex = oldrescuey = 0;

  soundnote = soundnote2 = soundnote2life = soundnote2change = soundnote3 = 0;
  sound1 = sound2 = sound3 = sound4 = 0;

  dirx[0] = 1, dirx[1] = 0, dirx[2] = -1, dirx[3] = 0;
  diry[0] = 0, diry[1] = -1, diry[2] = 0, diry[3] = 1;
  off = 0;
  std::memset(hi, 0, sizeof hi);
  std::memset(hip, 0, sizeof hip);
  // Zero bytes leave each four-char name an empty string.
  std::memset(hiname, 0, sizeof hiname);
}

}  // namespace game
