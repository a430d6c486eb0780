/*
 * Translates what a browser key event carries into the values the key table takes: the place name
 * into a usage id, the typed character into a layout symbol, the modifier bits into a struct. The
 * three conversions are independent and keep no state, so they can be called in any order. For the
 * two that take text, 0 means the text was not recognised.
 */
#include "pc/host/web/web_keys.h"

#include <array>
#include <string>

#include "pc/host/key_table.h"

namespace pc::web {
namespace {

// The views point at string literals, so the entries stay valid for the whole run.
struct Named {
  std::string_view code;
  int usage;
};

// The names that are not a letter, a digit, a function key or a number-pad digit.
constexpr std::array<Named, 47> kNamed = {{
    {"Enter", usage::kEnter},
    {"Escape", usage::kEscape},
    {"Backspace", usage::kBackspace},
    {"Tab", usage::kTab},
    {"Space", usage::kSpace},
    {"Minus", usage::kMinus},
    {"Equal", usage::kEquals},
    {"BracketLeft", usage::kLeftBracket},
    {"BracketRight", usage::kRightBracket},
    {"Backslash", usage::kBackslash},
    {"Semicolon", usage::kSemicolon},
    {"Quote", usage::kApostrophe},
    {"Backquote", usage::kGrave},
    {"Comma", usage::kComma},
    {"Period", usage::kPeriod},
    {"Slash", usage::kSlash},
    {"CapsLock", usage::kCapsLock},
    {"PrintScreen", usage::kPrintScreen},
    {"ScrollLock", usage::kScrollLock},
    {"Pause", usage::kPause},
    {"Insert", usage::kInsert},
    {"Home", usage::kHome},
    {"PageUp", usage::kPageUp},
    {"Delete", usage::kDelete},
    {"End", usage::kEnd},
    {"PageDown", usage::kPageDown},
    {"ArrowRight", usage::kRight},
    {"ArrowLeft", usage::kLeft},
    {"ArrowDown", usage::kDown},
    {"ArrowUp", usage::kUp},
    {"NumLock", usage::kNumLock},
    {"NumpadDivide", usage::kKpDivide},
    {"NumpadMultiply", usage::kKpMultiply},
    {"NumpadSubtract", usage::kKpMinus},
    {"NumpadAdd", usage::kKpPlus},
    {"NumpadEnter", usage::kKpEnter},
    {"NumpadDecimal", usage::kKpPeriod},
    {"IntlBackslash", 100},  // the key beside the left Shift on European keyboards
    {"ControlLeft", usage::kLeftCtrl},
    {"ShiftLeft", usage::kLeftCtrl + 1},
    {"AltLeft", usage::kLeftCtrl + 2},
    {"MetaLeft", usage::kLeftCtrl + 3},
    {"ControlRight", usage::kLeftCtrl + 4},
    {"ShiftRight", usage::kLeftCtrl + 5},
    {"AltRight", usage::kLeftCtrl + 6},
    {"MetaRight", usage::kLeftCtrl + 7},
    {"ContextMenu", 101},
}};

// n in 1..limit from the digits of text, or 0.
int small_number(std::string_view text, int limit) {
  // At most two digits, so n can't overflow; refusing a leading 0 leaves each number one spelling
  // ("5", not "05") and keeps 0 free to mean failure.
  if (text.empty() || text.size() > 2 || text[0] == '0') return 0;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= limit ? n : 0;
}

}  // namespace

// Tries the regular names by exact length and prefix, then searches the table; the comparison is
// case-sensitive.
int usage_of_code(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return usage::kA + (code[3] - 'A');
  // Zero has its own id, outside the run that starts at 1: "Digit3" gives k1 + 2, "Digit0" gives
  // k0.
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return code[5] == '0' ? usage::k0 : usage::k1 + (code[5] - '1');
  if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
    return code[6] == '0' ? usage::kKp0 : usage::kKp1 + (code[6] - '1');
  if (code.size() >= 2 && code[0] == 'F') {
    // "F5" gives kF1 + 4; "F13" is over the limit, so it falls through to the table and ends as 0.
    if (const int n = small_number(code.substr(1), 12)) return usage::kF1 + n - 1;
  }
  for (const Named& n : kNamed)
    if (n.code == code) return n.usage;
  return 0;
}

// Each field tests one bit: 5 (1 + 4) sets shift and alt alone.
KeyModifiers key_modifiers(int bits) {
  KeyModifiers m;
  m.shift = bits & kShiftBit;
  m.ctrl = bits & kCtrlBit;
  m.alt = bits & kAltBit;
  m.gui = bits & kMetaBit;
  m.caps = bits & kCapsBit;
  m.num = bits & kNumBit;
  return m;
}

char layout_symbol(std::string_view key) {
  // Counts bytes, so a UTF-8 character beyond ASCII is already refused here.
  if (key.size() != 1) return 0;
  const char c = key[0];
  // Starting at 33 leaves out the space.
  if (c < 33 || c > 126) return 0;
  // With Shift or Caps Lock the page reports "A" for the key that otherwise gives "a"; both must
  // name the same key.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace pc::web
