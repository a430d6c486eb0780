// PrintScreen in the desktop host: the screen as an indexed PNG under a new name.
#pragma once

#include <optional>
#include <string>

#include "pc/machine.h"

namespace pc::sdl {

// Writes the machine's screen and DAC to the first free name zorvanix-0001.png,
// zorvanix-0002.png, ... in dir (created exclusively, so nothing is ever overwritten).
// Returns the path written, or nullopt after one line on standard error.
std::optional<std::string> save_screenshot(const Machine& m, const std::string& dir);

}  // namespace pc::sdl
