/*
 * Turns DOS-style calls for video, keyboard, mouse, sound and files into calls on the object that
 * machine() returns. Key reads, polls and delays all pass through its wait(). Text files live in
 * memory: fopen loads the whole contents, the read calls move a position through them, the write
 * calls append, and fclose is what hands written data to machine().files(). The score tables skip
 * that path and go to save_scores in one call. The state kept here is the last fopen error; a
 * half-delivered extended key is stored in the machine.
 */
#include "pc/dos.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "pc/say.h"

namespace dos {

using pc::machine;
using pc::WaitKind;

// ---- Video

void bios_set_mode(std::uint8_t mode) {
  machine().set_mode(mode);
}

void bios_set_dac_block(int first, int count, const std::uint8_t* rgb) {
  machine().set_dac(first, count, rgb);
}

std::uint8_t* vga_memory() {
  return machine().vram();
}

// ---- Mouse driver

int mouse_reset() {
  machine().reset_mouse();
  return 0xFFFF;
}

void mouse_show() {}
void mouse_hide() {}

int mouse_buttons() {
  return machine().buttons();
}

// Either pointer may be null, but the motion is taken for both axes all the same, so the axis not
// asked for is lost to the next call.
void mouse_motion(std::int16_t* dx, std::int16_t* dy) {
  const auto [mx, my] = machine().take_motion();
  if (dx) *dx = mx;
  if (dy) *dy = my;
}

// ---- BIOS keyboard

namespace {

// Checks again after each wait, so a wait that ends without a key just starts another and pop_key
// runs only when a key is there.
pc::KeyCode wait_for_key() {
  pc::Machine& m = machine();
  while (!m.key_waiting()) m.wait(WaitKind::Key, 0);
  return m.pop_key();
}

}  // namespace

bool bios_key_ready() {
  return machine().key_waiting();
}

std::uint16_t bios_read_key() {
  const pc::KeyCode key = wait_for_key();
  // Scan code 0x1E with character 0x61 gives 0x1E61.
  return static_cast<std::uint16_t>(key.scan << 8 | key.ch);
}

// ---- Ports: only the game port answers, and nothing is plugged into it.

std::uint8_t inportb(std::uint16_t port) {
  if (port == 0x201) return 0xF0;  // axis timers never running, all four buttons released
  return 0xFF;
}

void outportb(std::uint16_t /*port*/, std::uint8_t /*value*/) {}

// ---- Console and C library

int getch() {
  // An extended key takes two calls: the first returns 0 and stores the scan code, the second
  // returns that code without waiting. The pending code must be checked first, or a new key would
  // come between the two halves.
  pc::Machine& m = machine();
  if (m.scan_pending()) return m.take_pending_scan();
  const pc::KeyCode key = wait_for_key();
  if (key.ch != 0) return key.ch;
  m.set_pending_scan(key.scan);
  return 0;
}

int kbhit() {
  pc::Machine& m = machine();
  // The wait comes before the test, so a loop that does nothing but call kbhit still gives the
  // host its turn. A pending scan code counts as a key because the next getch returns at once.
  m.wait(WaitKind::Poll, 0);
  return m.key_waiting() || m.scan_pending() ? 1 : 0;
}

void clrscr() {
  pc::Machine& m = machine();
  if (m.graphics()) std::memset(m.vram(), 0, pc::kScreenBytes);
}

void _setcursortype(int /*type*/) {}

void sound(unsigned hz) {
  machine().set_tone(hz);
}
void nosound() {
  machine().set_tone(0);
}
void delay(unsigned ms) {
  machine().wait(WaitKind::Delay, ms);
}

void keeppicture(int id, unsigned bytes) {
  pc::Machine& m = machine();
  m.host().keep_picture(m, id, std::min<std::size_t>(bytes, pc::kScreenBytes));
}
bool recallpicture(int id, unsigned bytes) {
  pc::Machine& m = machine();
  return m.host().recall_picture(m, id, std::min<std::size_t>(bytes, pc::kScreenBytes));
}

int rand() {
  return machine().rand();
}
void srand(unsigned seed) {
  machine().srand(seed);
}
void randomize() {
  machine().srand(machine().run_seed());
}

int random(int n) {
  // The product is formed in 64 bits, so a large n cannot overflow it. With n = 100, the highest
  // rand() of 32767 gives 3276700 / 32768 = 99, so n itself is never reached; n = 0 gives 0.
  return static_cast<int>(static_cast<long long>(machine().rand()) * n / 32768);
}

void exit(int status) {
  // Leaves by exception, so locals in the frames up to the handler are destroyed, which the C
  // library's exit would not do.
  throw pc::ProgramExit{status};
}

void say(const char* format, ...) {
  char line[512];
  std::va_list args;
  va_start(args, format);
  // Text beyond 511 characters is cut off; the last byte is kept for the terminator.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  pc::say(line);
}

// ---- Text files

namespace {

constexpr int kEof = -1;

// DOS text mode: CR LF reads as LF, and Ctrl-Z ends the file. Copied a line at a time.
std::string from_text_mode(const std::string& raw) {
  // With no Ctrl-Z, find gives npos and substr keeps everything.
  const std::string_view in = std::string_view(raw).substr(0, raw.find('\x1A'));
  std::string text;
  text.reserve(in.size());
  std::size_t from = 0;
  for (std::size_t cr = in.find("\r\n"); cr != std::string_view::npos; cr = in.find("\r\n", from)) {
    text.append(in.substr(from, cr - from));
    // For "a\r\nb" the CR is at 1: "a" is copied, from becomes 2, and "\nb" follows. A CR without
    // an LF after it is kept.
    from = cr + 1;  // the LF stays
  }
  text.append(in.substr(from));
  return text;
}

}  // namespace

// Made by fopen and freed by fclose, whatever fclose returns, so the pointer is dead after it.
struct FILE {
  std::string name;
  bool writing = false;
  bool failed = false;  // a write went over the size limit
  std::string data;     // whole contents (reading) or what has been written so far
  std::size_t pos = 0;  // read position
};

namespace {
int last_fopen_error = 0;
}

int fopen_error() {
  return last_fopen_error;
}

bool fwritesreachdisk() {
  return machine().files().mode() == pc::Files::Mode::Live;
}

bool fplayingdemo() {
  return machine().files().mode() == pc::Files::Mode::Playback;
}

bool freadfromdemo() {
  return machine().files().last_read_recorded();
}

FILE* fopen(const char* name, const char* mode) {
  // Set in advance so that each early return for a refused name or mode reports it.
  last_fopen_error = EACCES;
  if (name == nullptr || !pc::is_plain_file_name(name) || mode == nullptr) return nullptr;
  const std::string_view m(mode);
  const bool reading = m == "r" || m == "rt" || m == "rb";
  const bool writing = m == "w" || m == "wt" || m == "wb";
  if (!reading && !writing) return nullptr;

  last_fopen_error = 0;
  auto* f = new FILE;
  f->name = name;
  f->writing = writing;
  if (reading) {
    std::optional<std::string> contents = machine().files().read(f->name);
    if (!contents) {
      last_fopen_error = machine().files().last_read_missing() ? ENOENT : EACCES;
      delete f;
      return nullptr;
    }
    f->data = m == "rb" ? std::move(*contents) : from_text_mode(*contents);
  }
  return f;
}

int fclose(FILE* f) {
  if (f == nullptr) return kEof;
  int result = 0;
  if (f->writing) {
    // After a failed append nothing is handed over, so a cut-off file never replaces the old one.
    if (f->failed || !machine().files().write(f->name, f->data)) result = kEof;
  }
  delete f;
  return result;
}

int fgetc(FILE* f) {
  if (f == nullptr || f->writing || f->pos >= f->data.size()) return kEof;
  // Without the cast, a byte 0xFF could come back as -1 and look like the end of the file.
  return static_cast<unsigned char>(f->data[f->pos++]);
}

char* fgets(char* buf, int size, FILE* f) {
  if (buf == nullptr || size <= 0 || f == nullptr || f->writing || f->pos >= f->data.size())
    return nullptr;
  int n = 0;
  // Room is kept for the terminator: size 4 on "abcdef\n" gives "abc", "def", then "\n". Size 1
  // gives an empty string and consumes nothing.
  while (n < size - 1 && f->pos < f->data.size()) {
    const char c = f->data[f->pos++];
    buf[n++] = c;
    if (c == '\n') break;
  }
  buf[n] = '\0';
  return buf;
}

namespace {

// Takes all of the bytes or none. The failure sticks: a later, shorter write is refused too, since
// it would leave a gap in the contents.
bool append(FILE* f, const char* s, std::size_t len) {
  if (f->failed) return false;
  if (f->data.size() + len > pc::kMaxFileBytes) {
    f->failed = true;
    return false;
  }
  f->data.append(s, len);
  return true;
}

}  // namespace

int fputc(int c, FILE* f) {
  if (f == nullptr || !f->writing) return kEof;
  const char byte = static_cast<char>(c);
  return append(f, &byte, 1) ? static_cast<unsigned char>(byte) : kEof;
}

int fputs(const char* s, FILE* f) {
  if (s == nullptr || f == nullptr || !f->writing) return kEof;
  return append(f, s, std::strlen(s)) ? 0 : kEof;
}

int fprintf(FILE* f, const char* format, ...) {
  if (f == nullptr || format == nullptr || !f->writing) return -1;
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so formatting a second time needs its own copy.
  va_copy(again, args);
  const int len = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  int result = -1;
  if (len >= 0) {
    // len leaves out the terminator: 511 characters fit in small, while 512 are formatted again
    // into a string of 513.
    if (static_cast<std::size_t>(len) < sizeof small) {
      if (append(f, small, static_cast<std::size_t>(len))) result = len;
    } else {
      std::string big(static_cast<std::size_t>(len) + 1, '\0');
      std::vsnprintf(big.data(), big.size(), format, again);
      if (append(f, big.data(), static_cast<std::size_t>(len))) result = len;
    }
  }
  va_end(again);
  return result;
}

int fsavetables(const char* name, hientry table[5][11], int mission, int place) {
  if (name == nullptr || !pc::is_plain_file_name(name) || table == nullptr) return kEof;
  pc::ScoreTables tables;
  for (int m = 1; m <= pc::kScoreMissions; m++) {
    for (int p = 1; p <= pc::kScorePlaces; p++) {
      const hientry& e = table[m][p];
      // The caller's table counts from 1 and ScoreTables from 0, so table[1][1] goes to
      // tables[0][0].
      pc::ScoreEntry& to = tables[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(p - 1)];
      // Reads at most three characters, so a name without a terminator is not overrun.
      std::copy_n(e.name, strnlen(e.name, 3), to.name.begin());
      to.score = e.score;
      to.progress = e.progress;
    }
  }
  // Stays empty when mission or place is out of range, as with mission 0. The entry is copied
  // before save_scores, which may change tables.
  std::optional<pc::NewScore> mine;
  if (mission >= 1 && mission <= pc::kScoreMissions && place >= 1 && place <= pc::kScorePlaces) {
    mine = pc::NewScore{
        mission,
        tables[static_cast<std::size_t>(mission - 1)][static_cast<std::size_t>(place - 1)]};
  }
  const bool saved = machine().files().save_scores(name, &tables, mine);
  // Runs even when the save failed, so the caller's table then holds whatever save_scores left in
  // tables.
  for (int m = 1; m <= pc::kScoreMissions; m++) {
    for (int p = 1; p <= pc::kScorePlaces; p++) {
      const pc::ScoreEntry& e =
          tables[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(p - 1)];
      std::copy_n(e.name.begin(), 4, table[m][p].name);
      table[m][p].score = e.score;
      table[m][p].progress = e.progress;
    }
  }
  return saved ? 0 : kEof;
}

}  // namespace dos
