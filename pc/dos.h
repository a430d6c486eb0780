// The services of the DOS machine that the game, grf and mousey call.
//
// Everything here is backed by the PC layer (pc/machine.h) and a host. Names are
// those of the DOS C library where one exists; code outside namespace dos pulls
// them in with using-declarations, so they never clash with the C library's own.
#pragma once

#include <cstdint>

#include "pc/keys.h"

namespace dos {

// The codes getch and the BIOS keyboard hand over.
namespace scan = pc::scan;
namespace chr = pc::chr;

// BIOS video services (interrupt 10h) and VGA memory at A000:0000.
void bios_set_mode(std::uint8_t mode);  // 0x13: 320 x 200 x 256, clears to 0; 0x03: text
void bios_set_dac_block(int first, int count, const std::uint8_t* rgb);  // 6-bit values
std::uint8_t* vga_memory();                                              // 64,000 bytes

// Mouse driver (interrupt 33h).
int mouse_reset();    // function 0: 0xFFFF when installed; pointer hidden, counters cleared
void mouse_show();    // function 1
void mouse_hide();    // function 2
int mouse_buttons();  // function 3: bit 0 left, bit 1 right, bit 2 middle
void mouse_motion(std::int16_t* dx, std::int16_t* dy);  // function 0Bh, resets the counters

// BIOS keyboard (interrupt 16h).
bool bios_key_ready();          // function 01h: is a key waiting? (not a wait)
std::uint16_t bios_read_key();  // function 00h: scan << 8 | character; blocks (a wait)

// I/O ports (only the game port, 201h, is wired).
std::uint8_t inportb(std::uint16_t port);
void outportb(std::uint16_t port, std::uint8_t value);

// Console and the rest of the C library.
int getch();  // blocking; an extended key gives 0, then its scan code on the next call
int kbhit();  // non-zero when a key is waiting (a wait: the host pumps here)
void clrscr();
void _setcursortype(int type);
void sound(unsigned hz);
void nosound();
void delay(unsigned ms);
int rand();  // 0..32767, the same sequence on every platform
void srand(unsigned seed);
void randomize();   // seeds from the run's seed (the clock, or a script's)
int random(int n);  // ((long) rand() * n) / 32768
[[noreturn]] void exit(int status);

// Port extension for a picture the game draws the same way every time, with a wait at each
// step (the level start's wipe): the host may keep the first `bytes` of video memory once
// it is drawn (keeppicture) and put them back in place of a later drawing (recallpicture
// is then true, and the drawing and its waits are left out). Only a host that neither
// shows the game nor counts its waits does so.
void keeppicture(int id, unsigned bytes);
bool recallpicture(int id, unsigned bytes);

// A message for the player: one line on standard error after the program's name (no line
// break in the format).
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text files. Reads see the whole file as it was when opened; a file opened for writing
// replaces the old one only when it is closed successfully, so a crash never leaves half a file.
struct FILE;
// "r"/"rt" or "w"/"wt"; "rb" reads the bytes as they are ("wb" is "w": writes are never
// translated).
FILE* fopen(const char* name, const char* mode);
// Why the last fopen for reading failed: 0 (it did not), ENOENT (no such file) or EACCES
// (the file is there but cannot be read, or the name is not allowed).
int fopen_error();
// Port extensions for the game's messages about its files: whether files written now reach
// the disk (false while a demo plays, or when the run has no folder to save in, when they
// stay in memory for the run), whether a demo is being played, and whether the last fopen
// for reading was answered by the demo being played (from the files its recording read)
// rather than by the folder.
bool fwritesreachdisk();
bool fplayingdemo();
bool freadfromdemo();
int fclose(FILE* f);  // 0, or EOF (-1) when the file could not be written
int fgetc(FILE* f);   // next byte 0..255, or EOF (-1)
char* fgets(char* buf, int size, FILE* f);
int fputc(int c, FILE* f);  // c, or EOF
int fputs(const char* s, FILE* f);
int fprintf(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Port extension for the high-score file, which other copies of the game may share: one
// place of a table, and the save of all four tables.
struct hientry {
  char name[4];  // up to three characters, zero-terminated
  std::int32_t score;
  std::int16_t progress;
};
// Saves table[m][p] (missions 1..4, places 1..10; index 0 unused) into the file `name`, as
// the game's own save writes it. The file is read again under its lock first: when another
// copy of the game (or a hand) changed it since this run read or wrote it, the results this
// run placed and has not saved (this game's is table[mission][place]; mission 0: none) are
// entered into the tables that stand in the file by the game's ranking rule, and those are
// saved and handed back in table. A file that does not read as a table is kept as NAME.bak
// first. 0, or EOF when nothing could be saved (the results are entered again next time).
int fsavetables(const char* name, hientry table[5][11], int mission, int place);

}  // namespace dos
