// A start that fails before its window opens, told once more where a player who started
// the game from a menu looks: in a message box of the desktop's.
#pragma once

#include <string>

namespace pc::sdl {

// Whether to show the box: not for a headless run, nor when standard error is a terminal
// (the player reads it there), nor when ZX_NO_MESSAGE_BOX is set (the tests set it, so that
// no box waits for a click there).
bool start_failure_box_wanted(bool headless, bool stderr_is_terminal, const char* no_message_box);

// Shows the text in the desktop's message box; false when there is none (no display).
// Returns once the player closes it.
bool show_start_failure(const std::string& text);

}  // namespace pc::sdl
