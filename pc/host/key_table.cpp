/*
 * Translates a key position, the modifiers and the layout's symbol into the character and scan
 * code pair the game reads. key_at tries the function keys, then the tables of cursor and number
 * pad keys, then a few special keys, and last the character keys, which go through printable for
 * their Shift, Ctrl, Alt and Caps Lock rules. Keys meant for the host itself are picked out
 * separately by host_key_at. The tables are constant, so a result depends only on the arguments.
 */
#include "pc/host/key_table.h"

#include <array>
#include <cstring>

namespace pc {
namespace {

// The character keys of a US keyboard, by position: each key's usage and the character it
// types without Shift. The scan code and the shifted character follow from the US layout.
struct Printable {
  int key;
  char plain;
};

// The size must match what is filled in: 26 letters, 10 digits and 11 others make 47. One more
// would index past the array, which constant evaluation rejects; one fewer would leave an entry
// with key 0.
constexpr std::array<Printable, 47> make_printable() {
  std::array<Printable, 47> t{};
  int n = 0;
  for (int i = 0; i < 26; ++i) t[n++] = {usage::kA + i, static_cast<char>('a' + i)};
  // The digit usages run from 1 to 9 with 0 last, so i = 9 gives '0'.
  for (int i = 0; i < 10; ++i) t[n++] = {usage::k1 + i, "1234567890"[i]};
  const Printable rest[] = {
      {usage::kMinus, '-'},        {usage::kEquals, '='},     {usage::kLeftBracket, '['},
      {usage::kRightBracket, ']'}, {usage::kBackslash, '\\'}, {usage::kSemicolon, ';'},
      {usage::kApostrophe, '\''},  {usage::kGrave, '`'},      {usage::kComma, ','},
      {usage::kPeriod, '.'},       {usage::kSlash, '/'}};
  for (const Printable& p : rest) t[n++] = p;
  return t;
}

constexpr std::array<Printable, 47> kPrintable = make_printable();

struct Cursor {
  int key;
  std::uint8_t scan;
  std::uint8_t ctrl_scan;  // 0: Ctrl with this key gives nothing
};

constexpr std::array<Cursor, 10> kCursor = {{
    {usage::kUp, scan::kUp, 0},
    {usage::kDown, scan::kDown, 0},
    {usage::kLeft, scan::kLeft, scan::kCtrlLeft},
    {usage::kRight, scan::kRight, scan::kCtrlRight},
    {usage::kHome, scan::kHome, scan::kCtrlHome},
    {usage::kEnd, scan::kEnd, scan::kCtrlEnd},
    {usage::kPageUp, scan::kPgUp, scan::kCtrlPgUp},
    {usage::kPageDown, scan::kPgDn, scan::kCtrlPgDn},
    {usage::kInsert, scan::kInsert, 0},
    {usage::kDelete, scan::kDelete, 0},
}};

// digit is typed when Num Lock and Shift differ; otherwise the key acts as the cursor key with the
// same scan code.
struct Keypad {
  int key;
  std::uint8_t scan;
  char digit;
  std::uint8_t ctrl_scan;
};

// Number pad keys that double as cursor keys; keypad 5 has no cursor meaning.
constexpr std::array<Keypad, 11> kKeypad = {{
    {usage::kKp0, scan::kInsert, '0', 0},
    {usage::kKp1 + 0, scan::kEnd, '1', scan::kCtrlEnd},
    {usage::kKp1 + 1, scan::kDown, '2', 0},
    {usage::kKp1 + 2, scan::kPgDn, '3', scan::kCtrlPgDn},
    {usage::kKp1 + 3, scan::kLeft, '4', scan::kCtrlLeft},
    {usage::kKp1 + 4, scan::kKp5, '5', 0},
    {usage::kKp1 + 5, scan::kRight, '6', scan::kCtrlRight},
    {usage::kKp1 + 6, scan::kHome, '7', scan::kCtrlHome},
    {usage::kKp1 + 7, scan::kUp, '8', 0},
    {usage::kKp1 + 8, scan::kPgUp, '9', scan::kCtrlPgUp},
    {usage::kKpPeriod, scan::kDelete, '.', 0},
}};

struct Symbol {
  int key;
  std::uint8_t scan;
  char ch;
};

constexpr std::array<Symbol, 4> kKeypadSymbols = {{
    {usage::kKpPlus, scan::kKpPlus, '+'},
    {usage::kKpMinus, scan::kKpMinus, '-'},
    {usage::kKpMultiply, scan::kKpMultiply, '*'},
    {usage::kKpDivide, scan::kSlash, '/'},
}};

KeyCode code(int ch, int scan) {
  return KeyCode{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(scan)};
}

// The layout's symbol for a key as a character the game's font can show, if it is one.
std::optional<char> showable(char layout) {
  const char c = layout;
  // Zero has to go first: strchr would find it as the terminator of its string and call it
  // showable.
  if (c <= 0) return std::nullopt;
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr(":;<=>?@", c)) return c;
  return std::nullopt;
}

// Deliberate: a host knows only a key's unshifted symbol in the layout, so a shifted key whose
// symbol is no letter types what the US key there types with Shift.
std::optional<KeyCode> printable(CharacterKey p, bool shift, bool ctrl, bool alt, bool caps,
                                 char layout) {
  // A layout letter replaces both characters but keeps the scan code of the position, so it also
  // decides the Ctrl code below. With Alt the layout is left out, and the US key at that position
  // counts.
  if (const std::optional<char> c = showable(layout); c && !alt) {
    if (*c >= 'a' && *c <= 'z') {
      p.plain = *c;
      p.shifted = static_cast<char>(*c - 'a' + 'A');
    } else if (!shift && !ctrl) {
      return code(*c, p.scan);
    }
  }
  const bool letter = p.plain >= 'a' && p.plain <= 'z';
  if (alt) {
    if (letter) return code(0, p.scan);
    // Scan code 2 is the '1' key and gives kAltTopRow itself; 12, the '-' key, gives kAltTopRow +
    // 10.
    if (p.scan >= 2 && p.scan <= 13) return code(0, p.scan - 2 + scan::kAltTopRow);  // 1..0, -, =
    return std::nullopt;
  }
  if (ctrl) {
    // Ctrl with a letter gives 1 to 26: 'c' becomes 3.
    if (letter) return code(p.plain - 'a' + 1, p.scan);
    switch (p.plain) {
      case '[':
        return code(27, p.scan);
      case '\\':
        return code(28, p.scan);
      case ']':
        return code(29, p.scan);
      case '6':
        return code(30, p.scan);
      case '-':
        return code(31, p.scan);
      case '2':
        // Character 0 with a scan code is still a key press, unlike the nullopt of the default
        // case.
        return code(0, p.scan);
      default:
        return std::nullopt;
    }
  }
  // Caps Lock inverts Shift for letters only, so both together type a small letter.
  const bool upper = letter ? shift != caps : shift;
  return code(upper ? p.shifted : p.plain, p.scan);
}

}  // namespace

HostKey host_key_at(int key, KeyModifiers mods) {
  // F12 as well: desktops often keep PrintScreen for themselves, and the PC's keyboard read
  // drops F12 anyway.
  if (key == usage::kPrintScreen || key == usage::kF12) return HostKey::Screenshot;
  if ((key == usage::kEnter || key == usage::kKpEnter) && mods.alt)
    return HostKey::ToggleFullscreen;
  // key_at has a code for Ctrl+F10 as well, so a caller that asks both must let this answer win to
  // keep the key from the game. Alt+Enter gives nothing there.
  if (key == usage::kF10 && mods.ctrl) return HostKey::ReleaseMouse;
  if (key == usage::kPause) return HostKey::Pause;
  return HostKey::None;
}

bool modifier_at(int key) {
  // Relies on the usages of the left and right Ctrl, Shift, Alt and Gui keys being consecutive.
  return (key >= usage::kLeftCtrl && key <= usage::kRightGui) || key == usage::kCapsLock ||
         key == usage::kNumLock || key == usage::kScrollLock;
}

std::optional<KeyCode> key_at(int scancode, KeyModifiers mods, char layout) {
  // Combinations with the Gui key belong to the desktop and never reach the game.
  if (mods.gui) return std::nullopt;
  const bool alt = mods.alt;
  const bool ctrl = mods.ctrl;
  const bool shift = mods.shift;
  const bool caps = mods.caps;
  const bool num = mods.num;

  // Alt wins over Ctrl, and Ctrl over Shift. Each group of scan codes must be consecutive for the
  // offset to work: Shift+F3 has i = 2 and gives kShiftF1 + 2. F11 and F12 match nothing and end
  // as nullopt.
  if (scancode >= usage::kF1 && scancode <= usage::kF10) {
    const int i = scancode - usage::kF1;
    if (alt) return code(0, scan::kAltF1 + i);
    if (ctrl) return code(0, scan::kCtrlF1 + i);
    if (shift) return code(0, scan::kShiftF1 + i);
    return code(0, scan::kF1 + i);
  }
  for (const Cursor& c : kCursor) {
    if (c.key != scancode) continue;
    if (alt) return std::nullopt;
    // A ctrl_scan of 0 must become nullopt here, or the game would get a key with neither
    // character nor scan code.
    if (ctrl) return c.ctrl_scan ? std::optional(code(0, c.ctrl_scan)) : std::nullopt;
    return code(0, c.scan);
  }
  for (const Keypad& k : kKeypad) {
    if (k.key != scancode) continue;
    if (alt) return std::nullopt;
    if (ctrl) return k.ctrl_scan ? std::optional(code(0, k.ctrl_scan)) : std::nullopt;
    // Num Lock alone turns keypad 7 into '7'; with Shift held as well it falls through to Home.
    if (num != shift) return code(k.digit, k.scan);  // Shift inverts Num Lock, as on a PC
    if (k.scan == scan::kKp5) return std::nullopt;
    return code(0, k.scan);
  }
  for (const Symbol& s : kKeypadSymbols) {
    if (s.key != scancode) continue;
    if (alt || ctrl) return std::nullopt;
    return code(s.ch, s.scan);
  }
  switch (scancode) {
    case usage::kEscape:
      return alt ? std::nullopt : std::optional(kEscapeKey);
    case usage::kBackspace:
      if (alt) return std::nullopt;
      return code(ctrl ? chr::kDelete : chr::kBackspace, scan::kBackspace);
    case usage::kTab:
      if (alt || ctrl) return std::nullopt;
      // Shift+Tab is told from Tab by its character 0; the scan code is the same.
      return code(shift ? 0 : chr::kTab, scan::kTab);
    case usage::kEnter:
    case usage::kKpEnter:
      if (alt) return std::nullopt;
      return code(ctrl ? chr::kLineFeed : chr::kEnter, scan::kEnter);
    case usage::kSpace:
      // Space gives the same code whatever Shift, Ctrl or Alt say.
      return kSpaceKey;
    default:
      break;
  }
  for (const Printable& p : kPrintable) {
    if (p.key != scancode) continue;
    // Goes from the plain character to its scan code and from there to the full key record, so
    // kPrintable need not repeat the shifted characters.
    const auto key = character_key(scan_of_char(p.plain));
    return key ? printable(*key, shift, ctrl, alt, caps, layout) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace pc
