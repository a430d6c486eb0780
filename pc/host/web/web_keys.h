// The browser's names for keys by place (KeyboardEvent.code) as the key table's usage ids.
// Pure code, no browser: the web host looks keys up here and then in key_table.h.
#pragma once

#include <string_view>

#include "pc/host/key_table.h"

namespace pc::web {

// The usage id of a KeyboardEvent.code name ("KeyA", "ArrowUp", "Numpad7"), 0 if unknown.
int usage_of_code(std::string_view code);

// A KeyboardEvent.key value as the key's symbol in the layout, for the key table: a single
// character of 33..126, lower-cased; 0 for anything else ("Enter", "Dead", "é").
char layout_symbol(std::string_view key);

// The page's modifier bits of a key event (library.js): Shift, Ctrl, Alt, Meta, and the
// Caps Lock's and Num Lock's states.
inline constexpr int kShiftBit = 1, kCtrlBit = 2, kAltBit = 4, kMetaBit = 8, kCapsBit = 16,
                     kNumBit = 32;
KeyModifiers key_modifiers(int bits);

}  // namespace pc::web
