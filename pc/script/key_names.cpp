/*
 * Translates between key names in script text and character-plus-scan codes. Both directions share
 * one table, searched by name when reading and by code when writing. Codes outside it are written
 * as a single printable character or, failing that, as two decimal numbers, so a code without a
 * name of its own still survives a round trip.
 */
#include "pc/script/key_names.h"

#include "pc/script/words.h"

namespace pc {

namespace {

using script_text::equal_ignoring_case;
using script_text::parse_unsigned;

struct NamedKey {
  const char* name;
  KeyCode code;
};

constexpr NamedKey kNamedKeys[] = {
    {"F1", extended(scan::function_key(1))},
    {"F2", extended(scan::function_key(2))},
    {"F3", extended(scan::function_key(3))},
    {"F4", extended(scan::function_key(4))},
    {"F5", extended(scan::function_key(5))},
    {"F6", extended(scan::function_key(6))},
    {"F7", extended(scan::function_key(7))},
    {"F8", extended(scan::function_key(8))},
    {"F9", extended(scan::function_key(9))},
    {"F10", extended(scan::function_key(10))},
    {"Escape", kEscapeKey},
    {"Enter", kEnterKey},
    {"Space", kSpaceKey},
    {"Backspace", kBackspaceKey},
    {"Tab", kTabKey},
    {"Up", extended(scan::kUp)},
    {"Down", extended(scan::kDown)},
    {"Left", extended(scan::kLeft)},
    {"Right", extended(scan::kRight)},
    {"Home", extended(scan::kHome)},
    {"End", extended(scan::kEnd)},
    {"PgUp", extended(scan::kPgUp)},
    {"PgDn", extended(scan::kPgDn)},
    {"Insert", extended(scan::kInsert)},
    {"Delete", extended(scan::kDelete)},
    // The number pad with Num Lock on: the digit and the key's own scan code.
    {"KP0", {'0', scan::kInsert}},
    {"KP1", {'1', scan::kEnd}},
    {"KP2", {'2', scan::kDown}},
    {"KP3", {'3', scan::kPgDn}},
    {"KP4", {'4', scan::kLeft}},
    {"KP5", {'5', scan::kKp5}},
    {"KP6", {'6', scan::kRight}},
    {"KP7", {'7', scan::kHome}},
    {"KP8", {'8', scan::kUp}},
    {"KP9", {'9', scan::kPgUp}},
};

}  // namespace

std::optional<KeyCode> key_for_char(char c) {
  if (c == ' ') return kSpaceKey;
  if (c == '\t') return kTabKey;
  if (c < 33 || c > 126) return std::nullopt;
  return KeyCode{static_cast<std::uint8_t>(c), scan_of_char(c)};
}

// A one-character name is settled before the table and the colon form, so ":" is the colon key and
// not a broken pair. Case counts here ("a" and "A" differ), while table names match in either
// case.
std::optional<KeyCode> key_by_name(std::string_view name) {
  if (name.size() == 1) {
    // key_for_char would also take a space or tab; as names, those two keys must be spelled out.
    if (name[0] < 33 || name[0] > 126) return std::nullopt;
    return key_for_char(name[0]);
  }
  for (const NamedKey& k : kNamedKeys) {
    if (equal_ignoring_case(name, k.name)) return k.code;
  }
  // Any other code as "CHARACTER:SCAN", both decimal.
  std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::uint64_t ch, scan;
  if (!parse_unsigned(name.substr(0, colon), 255, &ch) ||
      !parse_unsigned(name.substr(colon + 1), 255, &scan)) {
    return std::nullopt;
  }
  return KeyCode{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(scan)};
}

std::string key_name(KeyCode key) {
  // The table goes first so that codes such as Enter or KP7 get their readable name.
  for (const NamedKey& k : kNamedKeys) {
    if (k.code == key) return k.name;
  }
  // The scan code must match too: a character paired with another key's scan code would read back
  // as a different code, so it falls through to the numeric form, such as "97:0" for 'a' with scan
  // code 0.
  if (key.ch >= 33 && key.ch <= 126 && scan_of_char(static_cast<char>(key.ch)) == key.scan) {
    return std::string(1, static_cast<char>(key.ch));
  }
  return std::to_string(key.ch) + ":" + std::to_string(key.scan);
}

}  // namespace pc
