// The desktop host: a window, the speaker through the audio device, real input, real time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/machine.h"
#include "pc/media/icon.h"
#include "pc/storage/settings.h"

namespace pc {

class ScriptPlayer;

struct SdlOptions {
  bool fullscreen = false;
  int scale = 0;    // window size as a multiple of 320 x 240, lowered to what the desktop
                    // shows whole; 0 = the largest that fits comfortably
  WindowSize size;  // with scale 0: this window size when it fits the desktop
  int volume = 40;  // 0..100
  bool mute = false;
  SpriteIcon icon;                  // the window's icon (none when its sprite is null)
  std::string screenshot_dir;       // where the screenshot key writes; empty: nowhere
  std::string controller_mappings;  // a file of game-controller mappings, if there is one
  bool rumble = true;               // controllers rumble when a life is lost
  // 6 x 6 glyphs for '0'..'Z', 36 bytes each (the game's font, see notes.h), for the notes
  // drawn over the picture; without them the notes are in the window's title alone.
  const std::uint8_t* note_font = nullptr;
  std::string start_note;  // shown over the picture for a few seconds once the window opens
};

// What the window was like at the end, for the settings file.
struct WindowState {
  bool fullscreen = false;
  WindowSize windowed;  // the last size it had while not full screen
};

// A host with a window.
class WindowHost : public Host {
 public:
  virtual WindowState window_state() const = 0;
};

// Keys the host keeps for itself (they never reach the game's keyboard buffer):
//   Alt+Enter    full screen on and off
//   F12, PrintScreen  write the screen as zorvanix-0001.png, ... (the first free name) in
//                the screenshot folder (made when needed), print the path and show the
//                name over the picture and in the window's title for two seconds (or why
//                there is none)
//   Ctrl+F10     lets the mouse go; a click in the window takes it back
//   Pause        stops the game until the next key press, which goes no further
// While the window has lost the focus or is minimised the game is paused too: time stands
// still inside the wait it is in, the speaker is silent, a note over the picture and the
// title say so, and play goes on
// where it stood when the window comes back. The game cannot tell, so demos are unchanged.
// The mouse is held (relative mode) only while play is on and the window has the focus: it
// is let go while the game blocks for a key (its own screens), during a pause, and on focus
// loss, and taken back when the game next asks for the mouse's motion.
// Game controllers play through the same keyboard buffer, motion and buttons (their layout
// in pad_mapping.h); one rumbles briefly when a life is lost, unless options.rumble is off.
// Scan codes are by position on a US PC keyboard; a printable key's character comes from the
// desktop's layout where the game can show it. A held key repeats at the PC's default rate
// (500 ms, then about 10.9 a second), whatever the desktop's own repeat.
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
std::unique_ptr<WindowHost> open_sdl_host(const SdlOptions& options, ScriptPlayer* player,
                                          std::string* error);

}  // namespace pc
