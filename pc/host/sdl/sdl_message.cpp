#include "pc/host/sdl/sdl_message.h"

#include <SDL.h>

#include "pc/host/window_title.h"

namespace pc::sdl {

bool start_failure_box_wanted(bool headless, bool stderr_is_terminal, const char* no_message_box) {
  return !headless && !stderr_is_terminal && no_message_box == nullptr;
}

bool show_start_failure(const std::string& text) {
  // Needs no SDL_Init: with no display to show it on, it fails at once.
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kWindowTitle, text.c_str(), nullptr) == 0;
}

}  // namespace pc::sdl
