// The PC keyboard of every host: keys by their place, as the (character, scan code) pairs a
// PC's BIOS buffers, and the keys a host keeps for itself. Pure functions of plain numbers.
// A key's place is its USB HID usage id on the keyboard page, the number behind SDL's scan
// codes and behind the browser's KeyboardEvent.code names.
#pragma once

#include <optional>

#include "pc/keys.h"

namespace pc {

// The usage ids the table names.
namespace usage {
inline constexpr int kA = 4;   // A..Z are 4..29
inline constexpr int k1 = 30;  // 1..9 are 30..38, then 0
inline constexpr int k0 = 39;
inline constexpr int kEnter = 40;
inline constexpr int kEscape = 41;
inline constexpr int kBackspace = 42;
inline constexpr int kTab = 43;
inline constexpr int kSpace = 44;
inline constexpr int kMinus = 45;
inline constexpr int kEquals = 46;
inline constexpr int kLeftBracket = 47;
inline constexpr int kRightBracket = 48;
inline constexpr int kBackslash = 49;
inline constexpr int kSemicolon = 51;
inline constexpr int kApostrophe = 52;
inline constexpr int kGrave = 53;
inline constexpr int kComma = 54;
inline constexpr int kPeriod = 55;
inline constexpr int kSlash = 56;
inline constexpr int kCapsLock = 57;
inline constexpr int kF1 = 58;  // F1..F12 are 58..69
inline constexpr int kF10 = 67;
inline constexpr int kF12 = 69;
inline constexpr int kPrintScreen = 70;
inline constexpr int kScrollLock = 71;
inline constexpr int kPause = 72;
inline constexpr int kInsert = 73;
inline constexpr int kHome = 74;
inline constexpr int kPageUp = 75;
inline constexpr int kDelete = 76;
inline constexpr int kEnd = 77;
inline constexpr int kPageDown = 78;
inline constexpr int kRight = 79;
inline constexpr int kLeft = 80;
inline constexpr int kDown = 81;
inline constexpr int kUp = 82;
inline constexpr int kNumLock = 83;
inline constexpr int kKpDivide = 84;
inline constexpr int kKpMultiply = 85;
inline constexpr int kKpMinus = 86;
inline constexpr int kKpPlus = 87;
inline constexpr int kKpEnter = 88;
inline constexpr int kKp1 = 89;  // the number pad's 1..9 are 89..97, then 0
inline constexpr int kKp0 = 98;
inline constexpr int kKpPeriod = 99;
inline constexpr int kLeftCtrl = 224;  // Ctrl, Shift, Alt, logo: left 224..227, right 228..231
inline constexpr int kRightGui = 231;
}  // namespace usage

struct KeyModifiers {
  bool shift = false, ctrl = false, alt = false, gui = false;
  bool caps = false, num = false;  // the locks' states
};

enum class HostKey {
  None,
  ToggleFullscreen,  // Alt+Enter
  Screenshot,        // F12 or PrintScreen
  ReleaseMouse,      // Ctrl+F10
  Pause,             // Pause: the game stops until the next key press
};

// The host's own use of a key press (never delivered to the game), or None.
HostKey host_key_at(int usage, KeyModifiers mods);

// Shift, Ctrl, Alt, the logo keys and the locks: keys that only change what others give.
bool modifier_at(int usage);

// The BIOS codes a PC keyboard gives for a key press with these modifiers, or nullopt for a
// key the PC would not buffer. Scan codes are by position on a US keyboard, whatever the
// desktop's layout. The character of a printable key is the layout's (`layout`: the key's
// unshifted symbol there, 0 when unknown) when the game can show it, a letter, digit or one
// of : ; < = > ? @, and otherwise the one the US keyboard has there; so is the character of
// a shifted key whose layout symbol is no letter.
std::optional<KeyCode> key_at(int usage, KeyModifiers mods, char layout = 0);

}  // namespace pc
