// The high-score tables and their file "zorvanix.sco": four missions of ten places, each
// place three lines (initials, score, progress), 120 lines with CR LF line breaks.
//
// Reading forgives whatever a hand edit can do to the file:
// - a missing file, or one that ends early: every place not read is empty (no initials,
//   score 0, progress 0), and so is the rest of a place whose lines run out;
// - a line break is CR LF or LF alone; of a line longer than 80 characters only the start
//   is looked at;
// - the initials are the first three characters of their line, whatever they are (the font
//   draws nothing for a character it has no glyph for);
// - a number is optional blanks, an optional sign and digits; whatever follows is ignored,
//   a line without them reads as 0, and a value beyond its field (score 32 bits, progress
//   16 bits) is held at the field's limit.
// The file is written whole or not at all (the PC layer sees to that). When it cannot be
// written, or is there but cannot be read, the tables in memory are kept over the next title
// screen instead of being read back, so no result is lost while the program runs.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "game/game.h"
#include "pc/dos.h"

namespace game {

using dos::fclose;
using dos::fgetc;
using dos::fopen;
using dos::fprintf;

namespace {

constexpr const char* kName = "zorvanix.sco";
constexpr int kLine = 81;
bool unsaved = false;   // the last save failed: memory holds the only copy
bool keepfile = false;  // the file is there but unreadable: leave it alone

// Reads one line without its line break into buf (the start of a longer one, the rest
// skipped). False when the file has no more lines.
bool readline(dos::FILE* f, char* buf, int size) {
  int n = 0;
  bool any = false;
  bool whole = true;
  for (int c; (c = fgetc(f)) != EOF;) {
    any = true;
    if (c == '\n') break;
    if (n < size - 1)
      buf[n++] = static_cast<char>(c);
    else
      whole = false;
  }
  if (whole && n > 0 && buf[n - 1] == '\r') n--;
  buf[n] = 0;
  return any;
}

long long number(const char* s, long long lo, long long hi) {
  while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\v' || *s == '\f') s++;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') s++;
  long long v = 0;
  for (; *s >= '0' && *s <= '9'; s++) v = std::min(v * 10 + (*s - '0'), 1LL << 40);
  return std::clamp(negative ? -v : v, lo, hi);
}

}  // namespace

void loadhiscores() {
  if (unsaved) return;
  dos::FILE* hiscores = fopen(kName, "r");
  // A file that is there but cannot be read is never written over: its scores would be lost.
  // While it stays so, the tables in memory hold this run's results and are kept.
  bool unreadable = hiscores == nullptr && dos::fopen_error() != ENOENT;
  if (unreadable && keepfile) return;
  keepfile = unreadable;
  if (keepfile)
    std::fprintf(stderr, "zorvanix: %s cannot be read: this run's scores will not be saved\n",
                 kName);
  char line[kLine];
  auto next = [&] { return hiscores != nullptr && readline(hiscores, line, kLine); };
  for (int m = 1; m <= 4; m++) {
    for (int p = 1; p <= 10; p++) {
      char* name = hiname[m][p];
      std::fill(name, name + 4, '\0');
      if (next())
        for (int i = 0; i < 3 && line[i] != 0; i++) name[i] = line[i];
      hi[m][p] = next() ? static_cast<i32>(number(line, std::numeric_limits<i32>::min(),
                                                  std::numeric_limits<i32>::max()))
                        : 0;
      hip[m][p] = next() ? static_cast<i16>(number(line, std::numeric_limits<i16>::min(),
                                                   std::numeric_limits<i16>::max()))
                         : 0;
    }
  }
  if (hiscores != nullptr) fclose(hiscores);
}

void savehiscores() {
  if (keepfile) return;
  dos::FILE* hiscores = fopen(kName, "w");
  if (hiscores == nullptr) {
    std::fprintf(stderr, "zorvanix: cannot write %s\n", kName);
    unsaved = true;
    return;
  }
  for (int m = 1; m <= 4; m++)
    for (int p = 1; p <= 10; p++)
      fprintf(hiscores, "%.3s\r\n%ld\r\n%d\r\n", hiname[m][p], static_cast<long>(hi[m][p]),
              static_cast<int>(hip[m][p]));
  unsaved = fclose(hiscores) != 0;
}

bool hiqualifies(int m, int progress, i32 points) {
  return progress > hip[m][10] || (progress == hip[m][10] && points > hi[m][10]);
}

void hiplace(int m, int progress, i32 points) {
  hip[m][10] = static_cast<i16>(progress);
  hi[m][10] = points;
  for (int i = 0; i < 3; i++) hiname[m][10][i] = ' ';
  hiname[m][10][3] = 0;
}

void hisort(int m) {
  for (int p = 9; p >= 1; p--) {
    bool above =
        hip[m][p + 1] > hip[m][p] || (hip[m][p + 1] == hip[m][p] && hi[m][p + 1] > hi[m][p]);
    if (!above) continue;
    for (int i = 0; i < 3; i++) std::swap(hiname[m][p][i], hiname[m][p + 1][i]);
    std::swap(hi[m][p], hi[m][p + 1]);
    std::swap(hip[m][p], hip[m][p + 1]);
  }
}

}  // namespace game
