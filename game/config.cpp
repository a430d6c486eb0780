// The level file "zorvanix.dat": machine speed, start level, the four sound switches, then
// one section of thirteen level tables per mission, each section after a 'y' marker.
//
// Only digits and the markers count; every other byte is skipped. A mission reads the
// sections up to its own number, each one overwriting the tables of the one before.
//
// What the file cannot be trusted with:
// - Missing file: the built-in copy is written there (when it can be) and used.
// - A file that ends early: every value it lacks is the built-in copy's value at the same
//   place; one line on standard error says where the file ran out.
// - A table value above 255 (a pause with the machine speed added) is lowered to 255, as is
//   a start level above 255, one line on standard error for each, before the limits below.
// - Values the arrays cannot hold are lowered, one line on standard error for each:
//   ELECTRIC, MAXH and GREEN to 49; RED + REDNOMOVE to 63 (REDNOMOVE first, then RED);
//   the six alien counts + 4 * (BLUE + BLUENOMOVE), the bouncers included, to 255, taking
//   from BLUENOMOVE, BLUE, REDNOMOVE, RED, GREEN, YELLOW in that order, each only as far
//   as needed.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "game/game.h"
#include "pc/dos.h"

namespace game {

using dos::fclose;
using dos::fgetc;
using dos::fopen;
using dos::fputs;

dos::FILE* data = nullptr;

uchar* const leveltables[levelrows] = {yellow,     green,  red,    blue,    rednomove,
                                       bluenomove, pause,  freq,   speedup, electric,
                                       maxh,       bspeed, blspeed};

namespace {

constexpr const char* kName = "zorvanix.dat";
constexpr int kHeader = 6;  // machine speed, start level, four sound switches
constexpr int kRows = levelrows;
constexpr int kLevelsPerRow = 20;
constexpr int kSection = kRows * kLevelsPerRow;
constexpr int kSections = 4;
constexpr int kValues = kHeader + kSections * kSection;

const char* const tablenames[kRows] = {"YELLOW",     "GREEN",  "RED",    "BLUE",    "REDNOMOVE",
                                       "BLUENOMOVE", "PAUSE",  "FREQ",   "SPEEDUP", "ELECTRIC",
                                       "MAXH",       "BSPEED", "BLSPEED"};
const char* const headernames[kHeader] = {"machine speed",  "start level",    "sound switch 1",
                                          "sound switch 2", "sound switch 3", "sound switch 4"};

// Where readnumber takes its bytes: the open file, or else the built-in copy.
const unsigned char* memnext = nullptr;
const unsigned char* memend = nullptr;
bool ended = false;   // the source ran out
long fullnumber = 0;  // the last number readnumber read, before its 16-bit wrap (at most kBig)
constexpr long kBig = 999999999;

int nextbyte() {
  if (data != nullptr) return fgetc(data);
  if (memnext != memend) return *memnext++;
  return EOF;
}

bool digit(int c) {
  return c >= '0' && c <= '9';
}

// Skips past the next section marker.
void skipmarker() {
  for (;;) {
    int c = nextbyte();
    if (c == EOF) {
      ended = true;
      return;
    }
    if (c == 'y') return;
  }
}

// Reads the header and `sections` sections into v; returns how many values it found. The
// header keeps the 16-bit values readnumber gives; the start level and the tables keep the
// numbers as written.
int readvalues(long* v, int sections) {
  ended = false;
  int n = 0;
  for (; n < kHeader; n++) {
    v[n] = readnumber();
    if (n == 1) v[n] = fullnumber;  // the start level, lowered later
    if (ended) return n;
  }
  for (int s = 0; s < sections; s++) {
    skipmarker();
    if (ended) return n;
    for (int k = 0; k < kSection; k++, n++) {
      readnumber();
      v[n] = fullnumber;
      if (ended) return n;
    }
  }
  return n;
}

// The built-in copy, read by the same rules.
const long* builtin() {
  static long v[kValues];
  static bool done = false;
  if (!done) {
    dos::FILE* saved = data;
    data = nullptr;
    memnext = defaultdat;
    memend = defaultdat + defaultdatsize;
    readvalues(v, kSections);
    memnext = memend = nullptr;
    data = saved;
    done = true;
  }
  return v;
}

// The place of value n, in words, for the messages.
void describe(int n, char* out, std::size_t size) {
  if (n < kHeader) {
    std::snprintf(out, size, "the %s", headernames[n]);
  } else {
    int k = (n - kHeader) % kSection;
    std::snprintf(out, size, "mission %d %s level %d", (n - kHeader) / kSection + 1,
                  tablenames[k / kLevelsPerRow], k % kLevelsPerRow + 1);
  }
}

void lowered(int m, int row, int lev, long from, int to) {
  dos::say("%s: mission %d %s level %d: %ld lowered to %d", kName, m, tablenames[row], lev, from,
           to);
}

void capat(int m, int row, int lev, int most) {
  uchar& v = leveltables[row][lev];
  if (v > most) {
    lowered(m, row, lev, v, most);
    v = static_cast<uchar>(most);
  }
}

// Lowers `row` at `lev` by up to `units` counts; returns how many it took.
int takefrom(int m, int row, int lev, int units) {
  uchar& v = leveltables[row][lev];
  int take = std::min<int>(v, units);
  if (take > 0) {
    lowered(m, row, lev, v, v - take);
    v = static_cast<uchar>(v - take);
  }
  return take;
}

// Keeps every level of the tables in force within what the entity arrays hold.
void keepinlimits(int m) {
  for (int lev = 1; lev < kLevels; lev++) {
    capat(m, ELECTRIC, lev, kElectricSlots - 1);
    capat(m, MAXH, lev, kHumanSlots - 1);
    capat(m, GREEN, lev, kStreamerSlots - 1);  // one streamer slot for each green alien

    // Four bomb slots for each red alien.
    int over = red[lev] + rednomove[lev] - 255 / 4;
    if (over > 0) {
      over -= takefrom(m, REDNOMOVE, lev, over);
      takefrom(m, RED, lev, over);
    }

    // An alien slot for each alien, and four bouncer slots behind them for each blue one.
    int blues = blue[lev] + bluenomove[lev];
    over = yellow[lev] + green[lev] + red[lev] + rednomove[lev] + 5 * blues - 255;
    for (int row : {BLUENOMOVE, BLUE})
      if (over > 0) over -= 5 * takefrom(m, row, lev, (over + 4) / 5);
    for (int row : {REDNOMOVE, RED, GREEN, YELLOW})
      if (over > 0) over -= takefrom(m, row, lev, over);
  }
}

}  // namespace

i16 readnumber() {
  int c;
  do {
    c = nextbyte();
    if (c == EOF) {
      ended = true;
      return 0;
    }
  } while (!digit(c));
  std::uint16_t v = 0;
  fullnumber = 0;
  while (digit(c)) {
    v = static_cast<std::uint16_t>(v * 10 + (c - '0'));
    fullnumber = static_cast<long>(std::min<long long>(fullnumber * 10LL + (c - '0'), kBig));
    c = nextbyte();
  }
  return static_cast<i16>(v);
}

int levelfilevalues(const unsigned char* bytes, std::size_t size) {
  long v[kValues];
  dos::FILE* saved = data;
  data = nullptr;
  memnext = bytes;
  memend = bytes + size;
  int got = readvalues(v, kSections);
  memnext = memend = nullptr;
  data = saved;
  return got;
}

int levelfilesize() {
  return kValues;
}

void readdata() {
  int sections = std::clamp<int>(mission, 1, kSections);
  int needed = kHeader + sections * kSection;
  const long* def = builtin();
  long v[kValues];
  int got;

  data = fopen(kName, "r");
  if (data == nullptr && dos::fopen_error() != ENOENT) {
    // Deliberate: a file that is there but cannot be read is never written over.
    dos::say("%s cannot be read: playing the built-in levels", kName);
    got = 0;
  } else if (data == nullptr) {
    // Deliberate: the missing file is written from the built-in levels, so that the player
    // has one to edit. A write that fails has said why in its own line.
    bool written = false;
    if (dos::FILE* out = fopen(kName, "w")) {
      const bool put = fputs(reinterpret_cast<const char*>(defaultdat), out) != EOF;
      written = fclose(out) == 0 && put;
    }
    // While a demo plays, what the game writes stays in memory: say so, and say where the
    // answer came from when the demo's own record of the file said it was missing. A run
    // with no folder to save in keeps it in memory too, and says so in its own words.
    if (!dos::fwritesreachdisk() && dos::freadfromdemo())
      dos::say("%s was missing when the demo was recorded: playing the built-in levels", kName);
    else if (!dos::fwritesreachdisk() && dos::fplayingdemo())
      dos::say("%s not found: playing the built-in levels (nothing is written while a demo plays)",
               kName);
    else if (!dos::fwritesreachdisk())
      dos::say("%s not found: playing the built-in levels, without saving", kName);
    else if (written)  // a first start: news, not a fault
      dos::say(
          "the built-in levels were written to %s in the game's folder, for you to edit "
          "(--help says where)",
          kName);
    else
      dos::say("%s not found: playing the built-in levels", kName);
    got = 0;
  } else {
    got = readvalues(v, sections);
    fclose(data);
    data = nullptr;
    if (got < needed) {
      char where[64];
      describe(got, where, sizeof where);
      dos::say("%s ends early: the values from %s on are the built-in ones", kName, where);
    }
  }
  for (int n = got; n < needed; n++) v[n] = def[n];

  i16 machinespeed = static_cast<i16>(v[0]);
  // Deliberate: a start level or table value above 255 is lowered to 255 with one line,
  // where the game kept its low 8 bits (900 yellow aliens became 132).
  long start = v[1];
  if (start > 255) {
    dos::say("%s: the start level: %ld lowered to 255", kName, start);
    start = 255;
  }
  level = static_cast<uchar>(start - 1);
  printlevel = level;
  sound1 = static_cast<i16>(v[2]);
  sound2 = static_cast<i16>(v[3]);
  sound3 = static_cast<i16>(v[4]);
  sound4 = static_cast<i16>(v[5]);
  for (int s = 0; s < sections; s++) {
    const long* sec = v + kHeader + s * kSection;
    for (int k = 0; k < kSection; k++) {
      int row = k / kLevelsPerRow;
      int lev = k % kLevelsPerRow + 1;
      long value = sec[k];
      if (row == PAUSE) value += machinespeed;
      if (value > 255) {
        // Only the tables in force are reported; the sections before are overwritten.
        if (s == sections - 1) lowered(s + 1, row, lev, value, 255);
        value = 255;
      }
      leveltables[row][lev] = static_cast<uchar>(value);  // a negative pause: 8-bit sum
    }
  }
  keepinlimits(sections);
}

}  // namespace game
