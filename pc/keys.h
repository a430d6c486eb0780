// The key codes of a US PC keyboard, as its BIOS hands them over: a character code (0 for
// an extended key) and a scan code, which names the key by its place on the keyboard.
// Plain constants and the US layout, nothing of any platform: each host maps its own key
// events onto these, the script names them, and the game compares with them.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

struct KeyCode {
  std::uint8_t ch = 0;    // character code, 0 for an extended key
  std::uint8_t scan = 0;  // scan code
  friend bool operator==(const KeyCode&, const KeyCode&) = default;
};

// Scan codes.
namespace scan {
inline constexpr std::uint8_t kEscape = 1;
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;
inline constexpr std::uint8_t kEnter = 28;
inline constexpr std::uint8_t kSlash = 53;  // also the number pad's /
inline constexpr std::uint8_t kKpMultiply = 55;
inline constexpr std::uint8_t kSpace = 57;
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kF5 = 63;
inline constexpr std::uint8_t kHome = 71;  // the number pad's 7
inline constexpr std::uint8_t kUp = 72;    // 8
inline constexpr std::uint8_t kPgUp = 73;  // 9
inline constexpr std::uint8_t kKpMinus = 74;
inline constexpr std::uint8_t kLeft = 75;  // 4
inline constexpr std::uint8_t kKp5 = 76;
inline constexpr std::uint8_t kRight = 77;  // 6
inline constexpr std::uint8_t kKpPlus = 78;
inline constexpr std::uint8_t kEnd = 79;     // 1
inline constexpr std::uint8_t kDown = 80;    // 2
inline constexpr std::uint8_t kPgDn = 81;    // 3
inline constexpr std::uint8_t kInsert = 82;  // 0
inline constexpr std::uint8_t kDelete = 83;  // .
// F1..F10 with a modifier: 84..93, 94..103, 104..113.
inline constexpr std::uint8_t kShiftF1 = 84;
inline constexpr std::uint8_t kCtrlF1 = 94;
inline constexpr std::uint8_t kAltF1 = 104;
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPgDn = 118;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kAltTopRow = 120;  // Alt with 1..0, - and = gives 120..131
inline constexpr std::uint8_t kCtrlPgUp = 132;

// F1..F10 by number.
constexpr std::uint8_t function_key(int n) {
  return static_cast<std::uint8_t>(kF1 + n - 1);
}
}  // namespace scan

// Character codes of the keys that are not printable.
namespace chr {
inline constexpr std::uint8_t kExtended = 0;  // an extended key: its scan code comes next
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kLineFeed = 10;  // Ctrl+Enter
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kSpace = 32;
inline constexpr std::uint8_t kDelete = 127;  // Ctrl+Backspace
}  // namespace chr

inline constexpr KeyCode kEscapeKey{chr::kEscape, scan::kEscape};
inline constexpr KeyCode kEnterKey{chr::kEnter, scan::kEnter};
inline constexpr KeyCode kSpaceKey{chr::kSpace, scan::kSpace};
inline constexpr KeyCode kBackspaceKey{chr::kBackspace, scan::kBackspace};
inline constexpr KeyCode kTabKey{chr::kTab, scan::kTab};

// An extended key: character 0 and a scan code.
constexpr KeyCode extended(std::uint8_t scan_code) {
  return KeyCode{chr::kExtended, scan_code};
}

// The character keys of a US keyboard, row by row: the scan code of the first key of the
// row, then each key's character without and with Shift.
struct KeyRow {
  std::uint8_t scan;
  const char* plain;
  const char* shifted;
};

inline constexpr KeyRow kUsRows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

struct CharacterKey {
  std::uint8_t scan;
  char plain;
  char shifted;
};

// The character key with this scan code, if there is one.
constexpr std::optional<CharacterKey> character_key(std::uint8_t scan_code) {
  for (const KeyRow& row : kUsRows) {
    for (int i = 0; row.plain[i] != '\0'; ++i) {
      if (row.scan + i == scan_code) return CharacterKey{scan_code, row.plain[i], row.shifted[i]};
    }
  }
  return std::nullopt;
}

// The scan code of the key that types a printable character (33..126), 0 if none.
constexpr std::uint8_t scan_of_char(char c) {
  for (const KeyRow& row : kUsRows) {
    for (int i = 0; row.plain[i] != '\0'; ++i) {
      if (row.plain[i] == c || row.shifted[i] == c) return static_cast<std::uint8_t>(row.scan + i);
    }
  }
  return 0;
}

}  // namespace pc
