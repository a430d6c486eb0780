// The game's routines, one group per concern. All state is in state.h.
#pragma once

#include <cstddef>

#include "game/state.h"

namespace dos {
struct FILE;
}

namespace game {

// Main loop and sound sweeps (main.cpp).
void gamemain();  // the program's main: never returns (ends through ext)
void sweepstep();
void drainsound();

// Level start (level.cpp).
void newlevel();
void generatealien(uchar z, i16 move, i16 off, i16 fire, i16 amx, i16 amy);

// Ship (ship.cpp).
void lookmouse();
void moveship();

// Player fire (fire.cpp).
void readfire();
i16 newfire();
void movefire();

// Aliens (alien.cpp), bombs (bomb.cpp), streamers (streamer.cpp), bouncers (bounce.cpp).
void movealien(uchar x, i16 rm);
void split(uchar x);
void startredalien();
void movebomb();
void movestreamer();
void movebounce(uchar bounce);

// Hostages (human.cpp).
void movehuman();

// Score and status line (score.cpp).
void addscore(i16 x);
void printlives();
void printredskilled();

// Losing a life and leaving (die.cpp).
void die();
[[noreturn]] void ext();

// Configuration file (config.cpp). readnumber reads from `data`, the file readdata opens.
void readdata();
// How many of the level file's values (levelfilesize() in all) the bytes hold, read as
// readdata reads the file: fewer when it ends early. For a check before the file is replaced.
int levelfilevalues(const unsigned char* bytes, std::size_t size);
int levelfilesize();
i16 readnumber();
extern dos::FILE* data;
// The level tables in the order each section of the level file lists them.
enum LevelRow {
  YELLOW,
  GREEN,
  RED,
  BLUE,
  REDNOMOVE,
  BLUENOMOVE,
  PAUSE,
  FREQ,
  SPEEDUP,
  ELECTRIC,
  MAXH,
  BSPEED,
  BLSPEED
};
inline constexpr int levelrows = BLSPEED + 1;
extern uchar* const leveltables[levelrows];  // by LevelRow: yellow, green, ... blspeed
// The shipped level file, built in as the default (generated from data/zorvanix.dat);
// zero-terminated.
extern const unsigned char defaultdat[];
extern const std::size_t defaultdatsize;

// High scores (hiscore.cpp).
void loadhiscores();
void savehiscores();
// Entering a result into the table of mission m: does it qualify, put it at place 10 with
// blank initials, and the single upward sorting pass.
bool hiqualifies(int m, int progress, i32 points);
void hiplace(int m, int progress, i32 points);
void hisort(int m);

// Front-end screens (screens.cpp).
void introduction();
void intro2();
void endgame();

}  // namespace game
