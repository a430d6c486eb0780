// Keyboard of the desktop host: SDL key events as the (character, scan code) pairs of a US
// PC keyboard, and the keys the host keeps for itself. Pure functions; no SDL video needed.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "pc/machine.h"

namespace pc::sdl {

enum class HostKey {
  None,
  ToggleFullscreen,  // Alt+Enter
  Screenshot,        // F12 or PrintScreen
  ReleaseMouse,      // Ctrl+F10
};

// The host's own use of a key press (never delivered to the game), or None.
HostKey host_key(SDL_Scancode scancode, std::uint16_t mod);

// The BIOS codes a US PC keyboard gives for a key press with these modifiers (SDL's KMOD_*
// bits, Num Lock and Caps Lock included), or nullopt for a key the PC would not buffer.
// Keys are read by position, so the codes do not depend on the desktop's layout.
std::optional<KeyCode> pc_key(SDL_Scancode scancode, std::uint16_t mod);

}  // namespace pc::sdl
