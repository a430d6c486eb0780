// The browser's key names reach the same PC codes as the desktop's scan codes of those keys.
#include "pc/host/web/web_keys.h"

#include <gtest/gtest.h>

#include "pc/host/sdl/sdl_input.h"

namespace pc::web {
namespace {

// The two sides take different routes to one answer: the browser's name first becomes a place
// number, which key_at and host_key_at then look up, while the SDL functions take the scan code
// directly. Comparing the results keeps the two key tables from drifting apart.
TEST(WebKeys, EachNameGivesWhatTheDesktopGivesForThatKey) {
  struct Pair {
    const char* code;
    SDL_Scancode sdl;
  };
  const Pair pairs[] = {
      {"KeyA", SDL_SCANCODE_A},
      {"KeyZ", SDL_SCANCODE_Z},
      {"Digit1", SDL_SCANCODE_1},
      {"Digit0", SDL_SCANCODE_0},
      {"F1", SDL_SCANCODE_F1},
      {"F10", SDL_SCANCODE_F10},
      {"F12", SDL_SCANCODE_F12},
      {"Escape", SDL_SCANCODE_ESCAPE},
      {"Enter", SDL_SCANCODE_RETURN},
      {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
      {"Backspace", SDL_SCANCODE_BACKSPACE},
      {"Tab", SDL_SCANCODE_TAB},
      {"Space", SDL_SCANCODE_SPACE},
      {"Minus", SDL_SCANCODE_MINUS},
      {"Equal", SDL_SCANCODE_EQUALS},
      {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
      {"Backslash", SDL_SCANCODE_BACKSLASH},
      {"Semicolon", SDL_SCANCODE_SEMICOLON},
      {"Quote", SDL_SCANCODE_APOSTROPHE},
      {"Backquote", SDL_SCANCODE_GRAVE},
      {"Slash", SDL_SCANCODE_SLASH},
      {"ArrowUp", SDL_SCANCODE_UP},
      {"ArrowLeft", SDL_SCANCODE_LEFT},
      {"Home", SDL_SCANCODE_HOME},
      {"PageDown", SDL_SCANCODE_PAGEDOWN},
      {"Insert", SDL_SCANCODE_INSERT},
      {"Delete", SDL_SCANCODE_DELETE},
      {"Numpad7", SDL_SCANCODE_KP_7},
      {"Numpad0", SDL_SCANCODE_KP_0},
      {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
      {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
      {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
      {"PrintScreen", SDL_SCANCODE_PRINTSCREEN},
      {"Pause", SDL_SCANCODE_PAUSE},
      {"ShiftLeft", SDL_SCANCODE_LSHIFT},
      {"AltRight", SDL_SCANCODE_RALT},
      {"MetaLeft", SDL_SCANCODE_LGUI},
      {"CapsLock", SDL_SCANCODE_CAPSLOCK},
      {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
  };
  struct Mods {
    std::uint16_t sdl;
    int web;  // the page's bits
  };
  // SDL's modifier bits tell left from right and the page's bits do not, so the rows mix sides:
  // KMOD_RCTRL has to match the plain kCtrlBit. The last rows combine locks with Shift, where
  // letters and keypad keys are the likeliest to differ.
  const Mods mods[] = {
      {0, 0},
      {KMOD_LSHIFT, kShiftBit},
      {KMOD_RCTRL, kCtrlBit},
      {KMOD_LALT, kAltBit},
      {KMOD_LGUI, kMetaBit},
      {KMOD_NUM, kNumBit},
      {KMOD_CAPS | KMOD_LSHIFT, kShiftBit | kCapsBit},
      {KMOD_CAPS | KMOD_NUM | KMOD_RSHIFT, kShiftBit | kCapsBit | kNumBit},
  };
  for (const Pair& p : pairs) {
    const int place = usage_of_code(p.code);
    // 0 is the answer for an unknown name, so the test stops here rather than compare lookups made
    // from no place at all.
    ASSERT_NE(place, 0) << p.code;
    // Whether a key is itself a modifier depends on its place alone, so this stands outside the
    // loop over modifier states.
    EXPECT_EQ(modifier_at(place), sdl::modifier_key(p.sdl)) << p.code;
    for (const Mods& m : mods) {
      SCOPED_TRACE(testing::Message() << p.code << " mod " << m.sdl);
      EXPECT_EQ(key_at(place, key_modifiers(m.web)), sdl::pc_key(p.sdl, m.sdl));
      EXPECT_EQ(host_key_at(place, key_modifiers(m.web)), sdl::host_key(p.sdl, m.sdl));
    }
  }
}

TEST(WebKeys, UnknownNamesAndLayoutSymbols) {
  // Near misses show that the whole name has to match: "Keya" has the wrong case, "KeyAA" a letter
  // too many, "F01" a leading zero, and F0 and F13 lie just outside F1 to F12.
  for (const char* code : {"", "Key", "Keya", "KeyAA", "Digit", "F0", "F13", "F01", "Numpad", "Fn",
                           "Unidentified", "BrowserBack"})
    EXPECT_EQ(usage_of_code(code), 0) << code;
  EXPECT_EQ(layout_symbol("a"), 'a');
  EXPECT_EQ(layout_symbol("Q"), 'q');  // the key's own symbol; Shift is the table's business
  EXPECT_EQ(layout_symbol(";"), ';');
  EXPECT_EQ(layout_symbol("Enter"), 0);
  EXPECT_EQ(layout_symbol(" "), 0);
  // One character to the reader but two bytes in UTF-8, so a test of the first byte alone would
  // not do.
  EXPECT_EQ(layout_symbol("\xc3\xa9"), 0);  // é
  EXPECT_EQ(layout_symbol(""), 0);
}

}  // namespace
}  // namespace pc::web
