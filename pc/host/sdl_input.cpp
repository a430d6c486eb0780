/*
 * Turns SDL key presses into the character and scan code pairs of a US PC keyboard, without
 * keeping any state. pc_key() tries the groups of keys in turn: function keys, cursor keys, number
 * pad, its operators, a few single keys and last the character keys. The first group that holds
 * the key decides, even when the answer is that it gives nothing. Character keys end in
 * printable(), the one place where the desktop layout's symbol counts. pc_key() does not consult
 * host_key(), so a caller that wants the host's keys kept from the game has to ask host_key()
 * first.
 */
#include "pc/host/sdl_input.h"

#include <array>
#include <cstring>

namespace pc::sdl {
namespace {

// The character keys of a US keyboard, by position: each SDL key and the character it types
// without Shift. The scan code and the shifted character follow from the US layout.
struct Printable {
  SDL_Scancode key;
  char plain;
};

// 26 letters, 10 digits and 11 punctuation keys make the 47. The size has to follow the list:
// spare entries would be zero and match SDL_SCANCODE_UNKNOWN.
constexpr std::array<Printable, 47> kPrintable = {{
    {SDL_SCANCODE_A, 'a'},           {SDL_SCANCODE_B, 'b'},
    {SDL_SCANCODE_C, 'c'},           {SDL_SCANCODE_D, 'd'},
    {SDL_SCANCODE_E, 'e'},           {SDL_SCANCODE_F, 'f'},
    {SDL_SCANCODE_G, 'g'},           {SDL_SCANCODE_H, 'h'},
    {SDL_SCANCODE_I, 'i'},           {SDL_SCANCODE_J, 'j'},
    {SDL_SCANCODE_K, 'k'},           {SDL_SCANCODE_L, 'l'},
    {SDL_SCANCODE_M, 'm'},           {SDL_SCANCODE_N, 'n'},
    {SDL_SCANCODE_O, 'o'},           {SDL_SCANCODE_P, 'p'},
    {SDL_SCANCODE_Q, 'q'},           {SDL_SCANCODE_R, 'r'},
    {SDL_SCANCODE_S, 's'},           {SDL_SCANCODE_T, 't'},
    {SDL_SCANCODE_U, 'u'},           {SDL_SCANCODE_V, 'v'},
    {SDL_SCANCODE_W, 'w'},           {SDL_SCANCODE_X, 'x'},
    {SDL_SCANCODE_Y, 'y'},           {SDL_SCANCODE_Z, 'z'},
    {SDL_SCANCODE_1, '1'},           {SDL_SCANCODE_2, '2'},
    {SDL_SCANCODE_3, '3'},           {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'},           {SDL_SCANCODE_6, '6'},
    {SDL_SCANCODE_7, '7'},           {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'},           {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_MINUS, '-'},       {SDL_SCANCODE_EQUALS, '='},
    {SDL_SCANCODE_LEFTBRACKET, '['}, {SDL_SCANCODE_RIGHTBRACKET, ']'},
    {SDL_SCANCODE_BACKSLASH, '\\'},  {SDL_SCANCODE_SEMICOLON, ';'},
    {SDL_SCANCODE_APOSTROPHE, '\''}, {SDL_SCANCODE_GRAVE, '`'},
    {SDL_SCANCODE_COMMA, ','},       {SDL_SCANCODE_PERIOD, '.'},
    {SDL_SCANCODE_SLASH, '/'},
}};

// A key that types no character: its code has character 0, and Ctrl swaps the scan code for
// another.
struct Cursor {
  SDL_Scancode key;
  std::uint8_t scan;
  std::uint8_t ctrl_scan;  // 0: Ctrl with this key gives nothing
};

constexpr std::array<Cursor, 10> kCursor = {{
    {SDL_SCANCODE_UP, scan::kUp, 0},
    {SDL_SCANCODE_DOWN, scan::kDown, 0},
    {SDL_SCANCODE_LEFT, scan::kLeft, scan::kCtrlLeft},
    {SDL_SCANCODE_RIGHT, scan::kRight, scan::kCtrlRight},
    {SDL_SCANCODE_HOME, scan::kHome, scan::kCtrlHome},
    {SDL_SCANCODE_END, scan::kEnd, scan::kCtrlEnd},
    {SDL_SCANCODE_PAGEUP, scan::kPgUp, scan::kCtrlPgUp},
    {SDL_SCANCODE_PAGEDOWN, scan::kPgDn, scan::kCtrlPgDn},
    {SDL_SCANCODE_INSERT, scan::kInsert, 0},
    {SDL_SCANCODE_DELETE, scan::kDelete, 0},
}};

// A pad key keeps one scan code for both its meanings and only the character differs: keypad 7 is
// '7' with kHome as a digit, and 0 with kHome as a cursor key.
struct Keypad {
  SDL_Scancode key;
  std::uint8_t scan;
  char digit;
  std::uint8_t ctrl_scan;
};

// Number pad keys that double as cursor keys; keypad 5 has no cursor meaning.
constexpr std::array<Keypad, 11> kKeypad = {{
    {SDL_SCANCODE_KP_0, scan::kInsert, '0', 0},
    {SDL_SCANCODE_KP_1, scan::kEnd, '1', scan::kCtrlEnd},
    {SDL_SCANCODE_KP_2, scan::kDown, '2', 0},
    {SDL_SCANCODE_KP_3, scan::kPgDn, '3', scan::kCtrlPgDn},
    {SDL_SCANCODE_KP_4, scan::kLeft, '4', scan::kCtrlLeft},
    {SDL_SCANCODE_KP_5, scan::kKp5, '5', 0},
    {SDL_SCANCODE_KP_6, scan::kRight, '6', scan::kCtrlRight},
    {SDL_SCANCODE_KP_7, scan::kHome, '7', scan::kCtrlHome},
    {SDL_SCANCODE_KP_8, scan::kUp, '8', 0},
    {SDL_SCANCODE_KP_9, scan::kPgUp, '9', scan::kCtrlPgUp},
    {SDL_SCANCODE_KP_PERIOD, scan::kDelete, '.', 0},
}};

struct Symbol {
  SDL_Scancode key;
  std::uint8_t scan;
  char ch;
};

// The pad's slash uses kSlash, while the other three have scan codes of their own.
constexpr std::array<Symbol, 4> kKeypadSymbols = {{
    {SDL_SCANCODE_KP_PLUS, scan::kKpPlus, '+'},
    {SDL_SCANCODE_KP_MINUS, scan::kKpMinus, '-'},
    {SDL_SCANCODE_KP_MULTIPLY, scan::kKpMultiply, '*'},
    {SDL_SCANCODE_KP_DIVIDE, scan::kSlash, '/'},
}};

// Takes ints so that sums such as scan::kF1 + i need no cast at each call; only the low byte of
// each is kept.
KeyCode code(int ch, int scan) {
  return KeyCode{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(scan)};
}

// The layout's symbol for a key as a character the game's font can show, if it is one.
std::optional<char> showable(SDL_Keycode layout) {
  // SDL gives keys without a character values far above 127, and 0 means unknown. Accented letters
  // are above 127 too, so such a key falls back to its US meaning.
  if (layout <= 0 || layout > 127) return std::nullopt;
  const char c = static_cast<char>(layout);
  // strchr would also find the string's closing null, but c cannot be 0 after the check above.
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr(":;<=>?@", c)) return c;
  return std::nullopt;
}

// Deliberate: SDL names only a key's unshifted symbol in the layout, so a shifted key whose
// symbol is no letter types what the US key there types with Shift.
std::optional<KeyCode> printable(CharacterKey p, bool shift, bool ctrl, bool alt, bool caps,
                                 SDL_Keycode layout) {
  // A letter from the layout replaces the US characters, but the scan code stays that of the
  // position: on a French keyboard the key at the US Q types 'a' with Q's scan code. With Alt the
  // layout is left out, since those codes carry no character.
  if (const std::optional<char> c = showable(layout); c && !alt) {
    if (*c >= 'a' && *c <= 'z') {
      p.plain = *c;
      p.shifted = static_cast<char>(*c - 'a' + 'A');
    } else if (!shift && !ctrl) {
      return code(*c, p.scan);
    }
  }
  // Asked after the layout has had its say, so a US punctuation key that is a letter in the layout
  // follows the letter rules for Ctrl and Caps Lock.
  const bool letter = p.plain >= 'a' && p.plain <= 'z';
  if (alt) {
    if (letter) return code(0, p.scan);
    // The key 1 has scan code 2 and gives kAltTopRow itself; = has 13 and gives kAltTopRow + 11.
    if (p.scan >= 2 && p.scan <= 13) return code(0, p.scan - 2 + scan::kAltTopRow);  // 1..0, -, =
    return std::nullopt;
  }
  if (ctrl) {
    // Ctrl with a to z gives the characters 1 to 26: for 'c', 99 - 97 + 1 = 3.
    if (letter) return code(p.plain - 'a' + 1, p.scan);
    // The remaining control characters, by the unshifted key: 6 stands for ^ (30) and - for _
    // (31). Ctrl+2 is the null character, which the game can tell from no key by its scan code.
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
        return code(0, p.scan);
      default:
        return std::nullopt;
    }
  }
  // Shift and Caps Lock cancel each other on letters, so both together type a small one. Digits
  // and punctuation ignore Caps Lock.
  const bool upper = letter ? shift != caps : shift;
  return code(upper ? p.shifted : p.plain, p.scan);
}

}  // namespace

HostKey host_key(SDL_Scancode scancode, std::uint16_t mod) {
  // F12 as well: desktops often keep PrintScreen for themselves, and the PC's keyboard read
  // drops F12 anyway.
  if (scancode == SDL_SCANCODE_PRINTSCREEN || scancode == SDL_SCANCODE_F12)
    return HostKey::Screenshot;
  // KMOD_ALT covers the Alt keys on both sides. Enter without Alt goes on to the game.
  if ((scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT))
    return HostKey::ToggleFullscreen;
  // pc_key() has a code for Ctrl+F10, so only asking here first keeps it from the game.
  if (scancode == SDL_SCANCODE_F10 && (mod & KMOD_CTRL)) return HostKey::ReleaseMouse;
  if (scancode == SDL_SCANCODE_PAUSE) return HostKey::Pause;
  return HostKey::None;
}

// Keys that by themselves type nothing. pc_key() returns nullopt for them as well, but it does so
// for other keys too, so it cannot answer this question.
bool modifier_key(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

std::optional<KeyCode> pc_key(SDL_Scancode scancode, std::uint16_t mod, SDL_Keycode layout) {
  // With the GUI key held the press is taken as a desktop shortcut, whatever the key.
  if (mod & KMOD_GUI) return std::nullopt;
  // Each mask covers the left and right keys. Where several are held, Alt is looked at before
  // Ctrl, and Ctrl before Shift.
  const bool alt = mod & KMOD_ALT;
  const bool ctrl = mod & KMOD_CTRL;
  const bool shift = mod & KMOD_SHIFT;
  const bool caps = mod & KMOD_CAPS;
  const bool num = mod & KMOD_NUM;

  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    // SDL's F1 to F10 are consecutive, and so are the codes in each of the four runs: Shift+F3 has
    // i = 2 and gives kShiftF1 + 2. F11 and F12 match nothing further down and give nullopt.
    const int i = scancode - SDL_SCANCODE_F1;
    if (alt) return code(0, scan::kAltF1 + i);
    if (ctrl) return code(0, scan::kCtrlF1 + i);
    if (shift) return code(0, scan::kShiftF1 + i);
    return code(0, scan::kF1 + i);
  }
  for (const Cursor& c : kCursor) {
    if (c.key != scancode) continue;
    if (alt) return std::nullopt;
    if (ctrl) return c.ctrl_scan ? std::optional(code(0, c.ctrl_scan)) : std::nullopt;
    return code(0, c.scan);
  }
  // Ctrl is tested before Num Lock, so Ctrl with keypad 7 gives kCtrlHome either way. Without
  // Ctrl, Num Lock alone gives '7', and Num Lock with Shift gives Home.
  for (const Keypad& k : kKeypad) {
    if (k.key != scancode) continue;
    if (alt) return std::nullopt;
    if (ctrl) return k.ctrl_scan ? std::optional(code(0, k.ctrl_scan)) : std::nullopt;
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
    case SDL_SCANCODE_ESCAPE:
      return alt ? std::nullopt : std::optional(kEscapeKey);
    case SDL_SCANCODE_BACKSPACE:
      if (alt) return std::nullopt;
      return code(ctrl ? chr::kDelete : chr::kBackspace, scan::kBackspace);
    case SDL_SCANCODE_TAB:
      if (alt || ctrl) return std::nullopt;
      // Shift+Tab keeps the scan code but has character 0, which sets it apart from Tab.
      return code(shift ? 0 : chr::kTab, scan::kTab);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (alt) return std::nullopt;
      return code(ctrl ? chr::kLineFeed : chr::kEnter, scan::kEnter);
    // Space gives the same code with Shift, Ctrl or Alt held.
    case SDL_SCANCODE_SPACE:
      return kSpaceKey;
    default:
      break;
  }
  for (const Printable& p : kPrintable) {
    if (p.key != scancode) continue;
    // The table holds only the plain character; its scan code and shifted form are looked up here.
    // A character without an entry there gives no key.
    const auto key = character_key(scan_of_char(p.plain));
    return key ? printable(*key, shift, ctrl, alt, caps, layout) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace pc::sdl
