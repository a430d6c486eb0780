// Keyboard of the desktop host: SDL key events through the PC's key table (key_table.h).
// Pure functions; no SDL video needed.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "pc/host/key_table.h"
#include "pc/machine.h"

namespace pc::sdl {

// SDL's KMOD_* bits (Num Lock and Caps Lock included) as the key table's modifiers.
KeyModifiers key_modifiers(std::uint16_t mod);
// A key's symbol in the desktop's layout as SDL reports it, as the key table takes it: the
// character of a printable key, 0 for any other.
char layout_symbol(SDL_Keycode layout);

// The host's own use of a key press (never delivered to the game), or None.
HostKey host_key(SDL_Scancode scancode, std::uint16_t mod);

// Shift, Ctrl, Alt, the logo keys and the locks: keys that only change what others give.
bool modifier_key(SDL_Scancode scancode);

// The BIOS codes a PC keyboard gives for a key press with these modifiers (SDL's KMOD_*
// bits, Num Lock and Caps Lock included), or nullopt for a key the PC would not buffer.
// Scan codes are by position on a US keyboard, whatever the desktop's layout. The character
// of a printable key is the layout's (`layout`: the key's symbol in it, as SDL reports it)
// when the game can show it, a letter, digit or one of : ; < = > ? @, and otherwise the one
// the US keyboard has there; so is the character of a shifted key whose layout symbol is no
// letter, since SDL gives only a key's unshifted symbol. SDLK_UNKNOWN: the US keyboard.
std::optional<KeyCode> pc_key(SDL_Scancode scancode, std::uint16_t mod,
                              SDL_Keycode layout = SDLK_UNKNOWN);

}  // namespace pc::sdl
