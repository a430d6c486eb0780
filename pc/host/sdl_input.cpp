#include "pc/host/sdl_input.h"

#include <array>

namespace pc::sdl {
namespace {

struct Printable {
  SDL_Scancode key;
  std::uint8_t scan;
  char normal;
  char shifted;
};

// The character keys of a US keyboard, by position.
constexpr std::array<Printable, 47> kPrintable = {{
    {SDL_SCANCODE_A, 30, 'a', 'A'},
    {SDL_SCANCODE_B, 48, 'b', 'B'},
    {SDL_SCANCODE_C, 46, 'c', 'C'},
    {SDL_SCANCODE_D, 32, 'd', 'D'},
    {SDL_SCANCODE_E, 18, 'e', 'E'},
    {SDL_SCANCODE_F, 33, 'f', 'F'},
    {SDL_SCANCODE_G, 34, 'g', 'G'},
    {SDL_SCANCODE_H, 35, 'h', 'H'},
    {SDL_SCANCODE_I, 23, 'i', 'I'},
    {SDL_SCANCODE_J, 36, 'j', 'J'},
    {SDL_SCANCODE_K, 37, 'k', 'K'},
    {SDL_SCANCODE_L, 38, 'l', 'L'},
    {SDL_SCANCODE_M, 50, 'm', 'M'},
    {SDL_SCANCODE_N, 49, 'n', 'N'},
    {SDL_SCANCODE_O, 24, 'o', 'O'},
    {SDL_SCANCODE_P, 25, 'p', 'P'},
    {SDL_SCANCODE_Q, 16, 'q', 'Q'},
    {SDL_SCANCODE_R, 19, 'r', 'R'},
    {SDL_SCANCODE_S, 31, 's', 'S'},
    {SDL_SCANCODE_T, 20, 't', 'T'},
    {SDL_SCANCODE_U, 22, 'u', 'U'},
    {SDL_SCANCODE_V, 47, 'v', 'V'},
    {SDL_SCANCODE_W, 17, 'w', 'W'},
    {SDL_SCANCODE_X, 45, 'x', 'X'},
    {SDL_SCANCODE_Y, 21, 'y', 'Y'},
    {SDL_SCANCODE_Z, 44, 'z', 'Z'},
    {SDL_SCANCODE_1, 2, '1', '!'},
    {SDL_SCANCODE_2, 3, '2', '@'},
    {SDL_SCANCODE_3, 4, '3', '#'},
    {SDL_SCANCODE_4, 5, '4', '$'},
    {SDL_SCANCODE_5, 6, '5', '%'},
    {SDL_SCANCODE_6, 7, '6', '^'},
    {SDL_SCANCODE_7, 8, '7', '&'},
    {SDL_SCANCODE_8, 9, '8', '*'},
    {SDL_SCANCODE_9, 10, '9', '('},
    {SDL_SCANCODE_0, 11, '0', ')'},
    {SDL_SCANCODE_MINUS, 12, '-', '_'},
    {SDL_SCANCODE_EQUALS, 13, '=', '+'},
    {SDL_SCANCODE_LEFTBRACKET, 26, '[', '{'},
    {SDL_SCANCODE_RIGHTBRACKET, 27, ']', '}'},
    {SDL_SCANCODE_BACKSLASH, 43, '\\', '|'},
    {SDL_SCANCODE_SEMICOLON, 39, ';', ':'},
    {SDL_SCANCODE_APOSTROPHE, 40, '\'', '"'},
    {SDL_SCANCODE_GRAVE, 41, '`', '~'},
    {SDL_SCANCODE_COMMA, 51, ',', '<'},
    {SDL_SCANCODE_PERIOD, 52, '.', '>'},
    {SDL_SCANCODE_SLASH, 53, '/', '?'},
}};

struct Cursor {
  SDL_Scancode key;
  std::uint8_t scan;
  std::uint8_t ctrl_scan;  // 0: Ctrl with this key gives nothing
};

constexpr std::array<Cursor, 10> kCursor = {{
    {SDL_SCANCODE_UP, 72, 0},
    {SDL_SCANCODE_DOWN, 80, 0},
    {SDL_SCANCODE_LEFT, 75, 115},
    {SDL_SCANCODE_RIGHT, 77, 116},
    {SDL_SCANCODE_HOME, 71, 119},
    {SDL_SCANCODE_END, 79, 117},
    {SDL_SCANCODE_PAGEUP, 73, 132},
    {SDL_SCANCODE_PAGEDOWN, 81, 118},
    {SDL_SCANCODE_INSERT, 82, 0},
    {SDL_SCANCODE_DELETE, 83, 0},
}};

struct Keypad {
  SDL_Scancode key;
  std::uint8_t scan;
  char digit;
  std::uint8_t ctrl_scan;
};

// Number pad keys that double as cursor keys; keypad 5 has no cursor meaning.
constexpr std::array<Keypad, 11> kKeypad = {{
    {SDL_SCANCODE_KP_0, 82, '0', 0},
    {SDL_SCANCODE_KP_1, 79, '1', 117},
    {SDL_SCANCODE_KP_2, 80, '2', 0},
    {SDL_SCANCODE_KP_3, 81, '3', 118},
    {SDL_SCANCODE_KP_4, 75, '4', 115},
    {SDL_SCANCODE_KP_5, 76, '5', 0},
    {SDL_SCANCODE_KP_6, 77, '6', 116},
    {SDL_SCANCODE_KP_7, 71, '7', 119},
    {SDL_SCANCODE_KP_8, 72, '8', 0},
    {SDL_SCANCODE_KP_9, 73, '9', 132},
    {SDL_SCANCODE_KP_PERIOD, 83, '.', 0},
}};

struct Symbol {
  SDL_Scancode key;
  std::uint8_t scan;
  char ch;
};

constexpr std::array<Symbol, 4> kKeypadSymbols = {{
    {SDL_SCANCODE_KP_PLUS, 78, '+'},
    {SDL_SCANCODE_KP_MINUS, 74, '-'},
    {SDL_SCANCODE_KP_MULTIPLY, 55, '*'},
    {SDL_SCANCODE_KP_DIVIDE, 53, '/'},
}};

KeyCode code(int ch, int scan) {
  return KeyCode{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(scan)};
}

std::optional<KeyCode> printable(const Printable& p, bool shift, bool ctrl, bool alt, bool caps) {
  const bool letter = p.normal >= 'a' && p.normal <= 'z';
  if (alt) {
    if (letter) return code(0, p.scan);
    if (p.scan >= 2 && p.scan <= 13) return code(0, p.scan + 118);  // 1..0, -, = give 120..131
    return std::nullopt;
  }
  if (ctrl) {
    if (letter) return code(p.normal - 'a' + 1, p.scan);
    switch (p.normal) {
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
  const bool upper = letter ? shift != caps : shift;
  return code(upper ? p.shifted : p.normal, p.scan);
}

}  // namespace

HostKey host_key(SDL_Scancode scancode, std::uint16_t mod) {
  if (scancode == SDL_SCANCODE_PRINTSCREEN) return HostKey::Screenshot;
  if ((scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT))
    return HostKey::ToggleFullscreen;
  if (scancode == SDL_SCANCODE_F10 && (mod & KMOD_CTRL)) return HostKey::ReleaseMouse;
  return HostKey::None;
}

std::optional<KeyCode> pc_key(SDL_Scancode scancode, std::uint16_t mod) {
  if (mod & KMOD_GUI) return std::nullopt;
  const bool alt = mod & KMOD_ALT;
  const bool ctrl = mod & KMOD_CTRL;
  const bool shift = mod & KMOD_SHIFT;
  const bool caps = mod & KMOD_CAPS;
  const bool num = mod & KMOD_NUM;

  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    const int i = scancode - SDL_SCANCODE_F1;
    if (alt) return code(0, 104 + i);
    if (ctrl) return code(0, 94 + i);
    if (shift) return code(0, 84 + i);
    return code(0, 59 + i);
  }
  for (const Cursor& c : kCursor) {
    if (c.key != scancode) continue;
    if (alt) return std::nullopt;
    if (ctrl) return c.ctrl_scan ? std::optional(code(0, c.ctrl_scan)) : std::nullopt;
    return code(0, c.scan);
  }
  for (const Keypad& k : kKeypad) {
    if (k.key != scancode) continue;
    if (alt) return std::nullopt;
    if (ctrl) return k.ctrl_scan ? std::optional(code(0, k.ctrl_scan)) : std::nullopt;
    if (num != shift) return code(k.digit, k.scan);  // Shift inverts Num Lock, as on a PC
    if (k.scan == 76) return std::nullopt;
    return code(0, k.scan);
  }
  for (const Symbol& s : kKeypadSymbols) {
    if (s.key != scancode) continue;
    if (alt || ctrl) return std::nullopt;
    return code(s.ch, s.scan);
  }
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return alt ? std::nullopt : std::optional(code(27, 1));
    case SDL_SCANCODE_BACKSPACE:
      if (alt) return std::nullopt;
      return code(ctrl ? 127 : 8, 14);
    case SDL_SCANCODE_TAB:
      if (alt || ctrl) return std::nullopt;
      return code(shift ? 0 : 9, 15);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (alt) return std::nullopt;
      return code(ctrl ? 10 : 13, 28);
    case SDL_SCANCODE_SPACE:
      return code(32, 57);
    default:
      break;
  }
  for (const Printable& p : kPrintable) {
    if (p.key == scancode) return printable(p, shift, ctrl, alt, caps);
  }
  return std::nullopt;
}

}  // namespace pc::sdl
