// The desktop host: a window, the speaker through the audio device, real input, real time.
#pragma once

#include <memory>
#include <string>

#include "pc/machine.h"

namespace pc {

class ScriptPlayer;

struct SdlOptions {
  bool fullscreen = false;
  int scale = 0;    // window size as a multiple of 320 x 240, lowered to what the desktop
                    // shows whole; 0 = the largest that fits comfortably
  int volume = 40;  // 0..100
  bool mute = false;
};

// Keys the host keeps for itself (they never reach the game's keyboard buffer):
//   Alt+Enter    full screen on and off
//   PrintScreen  writes the screen as zorvanix-0001.png, ... (the first free name) in the
//                current directory and prints the name
//   Ctrl+F10     lets the mouse go; a click in the window takes it back
// The mouse is held (relative mode) while the window has the focus, let go when it loses it.
// Keys are read by position as on a US PC keyboard, whatever the desktop's layout.
//
// The picture is drawn through SDL's renderer where there is a GPU, and straight into the
// window surface on the CPU where there is none (SDL_RENDER_DRIVER=software, the dummy or
// offscreen video driver, LIBGL_ALWAYS_SOFTWARE set, or on Linux no /dev/dri device); both
// look the same. ZX_PRESENT=cpu or ZX_PRESENT=gpu in the environment makes the choice.
//
// Opens the window (and the audio device; without one the game runs silent after one line
// on standard error). With a player, input comes from the script at real speed and the
// devices' input is ignored (closing the window still ends the run). Returns nullptr and
// fills *error when no window can be opened.
std::unique_ptr<Host> open_sdl_host(const SdlOptions& options, ScriptPlayer* player,
                                    std::string* error);

}  // namespace pc
