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
// The file is written whole or not at all (the PC layer sees to that). When it cannot be
// written, or is there but cannot be read, the tables in memory are kept over the next title
// screen instead of being read back, so no result is lost while the program runs. A file
// that did not read as a table (writing it back would lose some of what it holds) is kept
// as zorvanix.sco.bak before the first save replaces it.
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
using dos::fprintf;
using dos::fputc;

namespace {

constexpr const char* kName = "zorvanix.sco";
constexpr const char* kBackup = "zorvanix.sco.bak";
constexpr int kLine = 81;
bool unsaved = false;   // the last save failed: memory holds the only copy
bool keepfile = false;  // the file is there but unreadable: leave it alone
bool nottable = false;  // the file's lines did not all read as a table: back it up first

// Reads one line without its line break into buf (the start of a longer one, the rest
// skipped, and *cut set). False when the file has no more lines. The text layer has turned
// CR LF into LF already, so a CR left is a line break of its own.
bool readline(dos::FILE* f, char* buf, int size, bool* cut) {
  int n = 0;
  bool any = false;
  *cut = false;
  for (int c; (c = fgetc(f)) != EOF;) {
    any = true;
    // Deliberate: a lone CR ends a line too, as old Mac editors wrote them.
    if (c == '\n' || c == '\r') break;
    if (n < size - 1)
      buf[n++] = static_cast<char>(c);
    else
      *cut = true;
  }
  buf[n] = 0;
  return any;
}

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The number at the start of s, held within lo..hi; *exact is false when s is more than
// blanks round a number that fits.
long long number(const char* s, long long lo, long long hi, bool* exact) {
  while (blank(*s)) s++;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') s++;
  const char* digits = s;
  long long v = 0;
  for (; *s >= '0' && *s <= '9'; s++) v = std::min(v * 10 + (*s - '0'), 1LL << 40);
  const bool any = s != digits;
  while (blank(*s)) s++;
  v = negative ? -v : v;
  *exact = any && *s == 0 && v >= lo && v <= hi;
  return std::clamp(v, lo, hi);
}

// Keeps the file as it is under the backup's name. False when it could not.
bool backup() {
  dos::FILE* in = fopen(kName, "rb");
  if (in == nullptr) return dos::fopen_error() == ENOENT;  // gone: nothing to keep
  dos::FILE* out = fopen(kBackup, "wb");
  if (out == nullptr) {
    fclose(in);
    return false;
  }
  for (int c; (c = fgetc(in)) != EOF;) fputc(c, out);
  fclose(in);
  return fclose(out) == 0;
}

}  // namespace

void loadhiscores() {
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
  // Whether writing the tables back would keep everything the file holds.
  bool table = true;
  auto next = [&] {
    bool cut = false;
    bool got = hiscores != nullptr && readline(hiscores, line, kLine, &cut);
    if (cut) table = false;
    return got;
  };
  auto value = [&](long long lo, long long hi) {
    bool exact = false;
    long long v = number(line, lo, hi, &exact);
    if (!exact) table = false;
    return v;
  };
  for (int m = 1; m <= 4; m++) {
    for (int p = 1; p <= 10; p++) {
      char* name = hiname[m][p];
      std::fill(name, name + 4, '\0');
      if (next()) {
        for (int i = 0; i < 3 && line[i] != 0; i++) name[i] = line[i];
        if (std::strlen(line) > 3) table = false;
      }
      hi[m][p] = next() ? static_cast<i32>(value(std::numeric_limits<i32>::min(),
                                                 std::numeric_limits<i32>::max()))
                        : 0;
      hip[m][p] = next() ? static_cast<i16>(value(std::numeric_limits<i16>::min(),
                                                  std::numeric_limits<i16>::max()))
                         : 0;
    }
  }
  // Anything but blank lines after the 120th is more than a table.
  while (next()) {
    for (const char* c = line; *c != 0; c++)
      if (!blank(*c)) table = false;
  }
  if (hiscores != nullptr) fclose(hiscores);
  nottable = !table;
}

void savehiscores() {
  if (keepfile) return;
  // Deliberate: a file that did not read as a table is kept before it is replaced, so nothing
  // a player had is lost without a word.
  if (nottable) {
    if (!backup()) {
      dos::say("cannot keep %s as %s: this game's scores are not saved", kName, kBackup);
      unsaved = true;
      return;
    }
    if (dos::fwritesreachdisk())
      dos::say("%s did not read as a high-score table: kept as %s", kName, kBackup);
    else
      dos::say(
          "%s did not read as a high-score table: %s kept with what the demo writes "
          "(nothing reaches the folder while a demo plays)",
          kName, kBackup);
    nottable = false;
  }
  dos::FILE* hiscores = fopen(kName, "w");
  if (hiscores == nullptr) {
    dos::say("cannot write %s", kName);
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
