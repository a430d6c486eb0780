// The game's state: every global, the entity records and the level tables.
// Widths are those of the original machine: uchar 8-bit unsigned, i16 16-bit signed,
// i8 8-bit signed, i32 32-bit signed. Arithmetic that must wrap or truncate does so
// explicitly, since C++ widens to int.
#pragma once

#include <cstdint>

namespace game {

using uchar = std::uint8_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;

struct fstruct {  // one player shot
  i16 x, y, off, xc, yc;
  i8 xinc, yinc;
};

struct astruct {  // one alien or bouncer
  i16 x, y, off, off2, amx, amy, fire, move, greenhuman;
};

struct bstruct {  // one bomb
  i16 x, y, xinc, yinc, alien, off, life;
};

struct hstruct {  // one hostage
  i16 x, y, off;
};

struct estruct {  // one electric obstacle
  i16 x, y;
};

struct sstruct {  // one streamer
  i16 head, dir, xinc, yinc, inclife, alien;
  i16 streamx[26], streamy[26];
};

inline constexpr int kShots = 16;
inline constexpr int kAlienSlots = 300;
inline constexpr int kBombSlots = 300;
inline constexpr int kHumanSlots = 50;
inline constexpr int kElectricSlots = 50;
inline constexpr int kStreamerSlots = 50;
inline constexpr int kLevels = 21;  // entries 1..20 used

extern fstruct f[kShots];
extern astruct a[kAlienSlots];
extern bstruct b[kBombSlots];
extern hstruct h[kHumanSlots];
extern estruct e[kElectricSlots];
extern sstruct s[kStreamerSlots];

// Level tables, filled by the configuration reader.
extern uchar yellow[kLevels], green[kLevels], red[kLevels], blue[kLevels];
extern uchar rednomove[kLevels], bluenomove[kLevels];
extern uchar pause[kLevels], freq[kLevels], speedup[kLevels], electric[kLevels];
extern uchar maxh[kLevels], bspeed[kLevels], blspeed[kLevels];

// Level and mission.
extern uchar level, printlevel;
extern i8 mission;

// Working copies of the level tables.
extern i16 speeduptime;
extern uchar electrics, frequency, pauseval, maxhumans, bombspeed;
extern i8 bluespeed;

// Frame schedule.
extern uchar autowait, q;
// q after a fire tick with no key waiting (the letter d's code, which fires nothing).
inline constexpr uchar nokey = 100;
extern i16 mb;
extern uchar moves, alienmoves, alien, bounce;
extern i16 redstart;
extern uchar slowdown, redalien;

// Entity counts and cursors.
extern uchar maxaliens, aliens, maxbounce, bouncers, bombs, bomb, streamers, streamer;
extern uchar humans, human;

// Player, score and rescue.
extern i16 shipx, shipy, shipxinc, shipyinc, mx, my;
extern uchar autofire, lives;
extern i32 score, scoreinc;
extern i16 newlifescore;
extern uchar maxbullets, humanskilled, redskilled;
extern i16 rescuenum, rescuex, rescuey, oldrescuenum, oldrescuex, oldrescuey;

// Sound notes and their switches.
extern i16 soundnote, soundnote2, soundnote2life, soundnote2change, soundnote3;
extern i16 sound1, sound2, sound3, sound4;

// Other globals.
extern i16 dirx[4], diry[4];
extern i8 off;
extern i32 hi[5][11];
extern i16 hip[5][11];
extern char hiname[5][11][4];

// Puts every global back to its value at program load (for tests and repeated runs).
void resetstate();

}  // namespace game
