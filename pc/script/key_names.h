// The key names of the script format ("F1", "Escape", "KP7", "a", ...) and the codes they
// give on a US keyboard.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/keys.h"

namespace pc {

std::optional<KeyCode> key_by_name(std::string_view name);
std::string key_name(KeyCode key);  // a name that key_by_name reads back to the same codes

// The key that types character c: printable ASCII, space and tab.
std::optional<KeyCode> key_for_char(char c);

}  // namespace pc
