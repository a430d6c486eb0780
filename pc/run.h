// The port's command line and the run of one program on the PC.
#pragma once

#include <cstdint>

#include "pc/media/icon.h"

namespace pc {

struct Program {
  const char* name;     // "zorvanix"
  const char* version;  // shown by --version
  void (*entry)();      // the DOS program's main; ends by dos::exit or by the host
  SpriteIcon icon{};    // the window's icon; none when its sprite is null
  // The program's 6 x 6 font, 36 bytes a glyph for '0'..'Z', for the notes the window draws
  // over the picture; none: they are in the window's title alone.
  const std::uint8_t* font = nullptr;
};

// Parses the options, builds the machine and the host (sdl, or headless), runs the program
// and returns the process status: the program's exit status, 1 when no window can be
// opened, 2 for a wrong option or an unreadable script.
int run(int argc, char** argv, const Program& program);

}  // namespace pc
