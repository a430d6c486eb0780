// The desktop host: a window, the speaker through the audio device, real input, real time.
#pragma once

#include <memory>
#include <string>

#include "pc/machine.h"

namespace pc {

class ScriptPlayer;

struct SdlOptions {
  bool fullscreen = false;
  int scale = 0;      // window size as a multiple of 320 x 240; 0 = the largest that fits
  int volume = 40;    // 0..100
  bool mute = false;
};

// Opens the window (and the audio device; without one the game runs silent after one line
// on standard error). With a player, input comes from the script at real speed and the
// devices' input is ignored (closing the window still ends the run). Returns nullptr and
// fills *error when no window can be opened.
std::unique_ptr<Host> open_sdl_host(const SdlOptions& options, ScriptPlayer* player,
                                    std::string* error);

}  // namespace pc
