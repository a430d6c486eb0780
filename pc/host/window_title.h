// The window's title: the game's name, then what the player should know now (paused, a
// screenshot just saved). The one place that puts it together. No SDL here.
#pragma once

#include <string>

namespace pc::sdl {

// The game's name, alone in the title while there is nothing else to say.
inline constexpr const char* kWindowTitle = "Zorvanix";

enum class Paused {
  No,
  Away,  // the window lost the focus or was minimised: it goes on when it comes back
  Key,   // the Pause key: it goes on at the next key press
};

std::string window_title(Paused paused, const std::string& note);

}  // namespace pc::sdl
