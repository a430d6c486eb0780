// The high-score tables and their file "zorvanix.sco": four missions of ten places, each
// place three lines (initials, score, progress), 120 lines with CR LF line breaks.
//
// Reading forgives whatever a hand edit can do to the file:
// - a missing file, or one that ends early: every place not read is empty (no initials,
//   score 0, progress 0), and so is the rest of a place whose lines run out;
// - a line break is CR LF, LF alone or CR alone; of a line longer than 80 characters only
//   the start is looked at;
// - the initials are the first three characters of their line, whatever they are (the font
//   draws nothing for a character it has no glyph for);
// - a number is optional blanks, an optional sign and digits; whatever follows is ignored,
//   a line without them reads as 0, and a value beyond its field (score 32 bits, progress
//   16 bits) is held at the field's limit.
// The file is written whole or not at all, under its lock, by the PC's save of the tables
// (dos::fsavetables), which also keeps a file that did not read as a table as
// zorvanix.sco.bak and enters this run's results into a file another copy of the game saved
// meanwhile. When the file cannot be written, or is there but cannot be read, the tables in
// memory are kept over the next title screen instead of being read back, so no result is
// lost while the program runs.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "game/game.h"
#include "pc/dos.h"

namespace game {

using dos::fclose;
using dos::fgetc;
using dos::fopen;

namespace {

constexpr const char* kName = "zorvanix.sco";
constexpr int kLine = 81;
bool unsaved = false;   // the last save failed: memory holds the only copy
bool keepfile = false;  // the file is there but unreadable: leave it alone
// This game's entry: its mission (0: none) and the place the sorting pass took it to.
int newmission = 0;
int newplace = 0;

// Reads one line without its line break into buf (the start of a longer one, the rest
// skipped). False when the file has no more lines. The text layer has turned CR LF into LF
// already, so a CR left is a line break of its own.
bool readline(dos::FILE* f, char* buf, int size) {
  int n = 0;
  bool any = false;
  for (int c; (c = fgetc(f)) != EOF;) {
    any = true;
    // Deliberate: a lone CR ends a line too, as old Mac editors wrote them.
    if (c == '\n' || c == '\r') break;
    if (n < size - 1) buf[n++] = static_cast<char>(c);
  }
  buf[n] = 0;
  return any;
}

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The number at the start of s, held within lo..hi.
long long number(const char* s, long long lo, long long hi) {
  while (blank(*s)) s++;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') s++;
  long long v = 0;
  for (; *s >= '0' && *s <= '9'; s++) v = std::min(v * 10 + (*s - '0'), 1LL << 40);
  return std::clamp(negative ? -v : v, lo, hi);
}

}  // namespace

void loadhiscores() {
  newmission = 0;
  if (unsaved) return;
  dos::FILE* hiscores = fopen(kName, "r");
  // Deliberate: a file that is there but cannot be read is never written over, as its scores
  // would be lost. While it stays so, the tables in memory hold this run's results and are
  // kept.
  bool unreadable = hiscores == nullptr && dos::fopen_error() != ENOENT;
  if (unreadable && keepfile) return;
  keepfile = unreadable;
  if (keepfile) dos::say("%s cannot be read: this run's scores will not be saved", kName);
  char line[kLine];
  auto next = [&] { return hiscores != nullptr && readline(hiscores, line, kLine); };
  auto value = [&](long long lo, long long hi) { return number(line, lo, hi); };
  for (int m = 1; m <= 4; m++) {
    for (int p = 1; p <= 10; p++) {
      char* name = hiname[m][p];
      std::fill(name, name + 4, '\0');
      if (next()) {
        for (int i = 0; i < 3 && line[i] != 0; i++) name[i] = line[i];
      }
      hi[m][p] = next() ? static_cast<i32>(value(std::numeric_limits<i32>::min(),
                                                 std::numeric_limits<i32>::max()))
                        : 0;
      hip[m][p] = next() ? static_cast<i16>(value(std::numeric_limits<i16>::min(),
                                                  std::numeric_limits<i16>::max()))
                         : 0;
    }
  }
  if (hiscores != nullptr) fclose(hiscores);
}

void savehiscores() {
  if (keepfile) return;
  // Deliberate: other copies of the game may save into the same file; the PC's save enters
  // this game's result into what they saved, and the tables shown are the merged ones.
  dos::hientry table[5][11] = {};
  for (int m = 1; m <= 4; m++)
    for (int p = 1; p <= 10; p++) {
      std::memcpy(table[m][p].name, hiname[m][p], 4);
      table[m][p].score = hi[m][p];
      table[m][p].progress = hip[m][p];
    }
  unsaved = dos::fsavetables(kName, table, newmission, newplace) != 0;
  newmission = 0;
  for (int m = 1; m <= 4; m++)
    for (int p = 1; p <= 10; p++) {
      std::memcpy(hiname[m][p], table[m][p].name, 4);
      hiname[m][p][3] = 0;
      hi[m][p] = table[m][p].score;
      hip[m][p] = table[m][p].progress;
    }
}

bool hiqualifies(int m, int progress, i32 points) {
  return progress > hip[m][10] || (progress == hip[m][10] && points > hi[m][10]);
}

void hiplace(int m, int progress, i32 points) {
  hip[m][10] = static_cast<i16>(progress);
  hi[m][10] = points;
  for (int i = 0; i < 3; i++) hiname[m][10][i] = ' ';
  hiname[m][10][3] = 0;
  newmission = m;
  newplace = 10;
}

void hisort(int m) {
  for (int p = 9; p >= 1; p--) {
    bool above =
        hip[m][p + 1] > hip[m][p] || (hip[m][p + 1] == hip[m][p] && hi[m][p + 1] > hi[m][p]);
    if (!above) continue;
    if (m == newmission && newplace == p + 1)
      newplace = p;
    else if (m == newmission && newplace == p)
      newplace = p + 1;
    for (int i = 0; i < 3; i++) std::swap(hiname[m][p][i], hiname[m][p + 1][i]);
    std::swap(hi[m][p], hi[m][p + 1]);
    std::swap(hip[m][p], hip[m][p + 1]);
  }
}

}  // namespace game
