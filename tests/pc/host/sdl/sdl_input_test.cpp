/*
 * Checks, table by table, how an SDL scan code and its modifier mask become the character and scan
 * code pair of a PC keyboard. Most tests hand a list of Case rows to check, which calls pc_key
 * with two arguments; the layout test calls pc_key itself, since its rows add a layout character.
 * The last test turns to host_key, which picks out the combinations the host acts on. The tests
 * share no state, so their order does not matter.
 */
#include "pc/host/sdl/sdl_input.h"

#include <gtest/gtest.h>

namespace pc::sdl {
namespace {

// One key press and its answer. mod is a mask of SDL KMOD bits, so a row can hold several
// modifiers at once; an empty want means pc_key must return nothing.
struct Case {
  SDL_Scancode key;
  std::uint16_t mod;
  std::optional<KeyCode> want;
};

// Takes ints so that rows can mix character literals and plain numbers. The casts keep only the
// low 8 bits of a value; the largest used here is 131.
KeyCode k(int ch, int scan) {
  return KeyCode{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(scan)};
}

constexpr std::uint16_t kNum = KMOD_NUM;
constexpr std::uint16_t kShift = KMOD_LSHIFT;

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scancode " << static_cast<int>(c.key) << " mod " << c.mod);
    const auto got = pc_key(c.key, c.mod);
    // This has to be an ASSERT: it leaves check when only one side holds a value, so testing got
    // below is enough to dereference c.want too. The rows after a failing one are then not run.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->ch, c.want->ch);
      EXPECT_EQ(got->scan, c.want->scan);
    }
  }
}

TEST(KeyMapping, CharacterKeysFollowShiftAndCapsLock) {
  // Ctrl turns a letter into its place in the alphabet, so A gives 1 and Z gives 26, with the scan
  // code unchanged. Alt gives character 0 and leaves the scan code to identify the key; for the 1
  // key that code changes as well, from 2 to 120.
  check({
      {SDL_SCANCODE_A, 0, k('a', 30)},
      {SDL_SCANCODE_A, kShift, k('A', 30)},
      {SDL_SCANCODE_A, KMOD_RSHIFT, k('A', 30)},
      {SDL_SCANCODE_A, KMOD_CAPS, k('A', 30)},
      {SDL_SCANCODE_A, KMOD_CAPS | kShift, k('a', 30)},
      {SDL_SCANCODE_Q, 0, k('q', 16)},
      {SDL_SCANCODE_M, kShift, k('M', 50)},
      {SDL_SCANCODE_Z, 0, k('z', 44)},
      {SDL_SCANCODE_1, 0, k('1', 2)},
      {SDL_SCANCODE_1, kShift, k('!', 2)},
      {SDL_SCANCODE_1, KMOD_CAPS, k('1', 2)},  // Caps Lock leaves digits alone
      {SDL_SCANCODE_0, kShift, k(')', 11)},
      {SDL_SCANCODE_SLASH, kShift, k('?', 53)},
      {SDL_SCANCODE_APOSTROPHE, kShift, k('"', 40)},
      {SDL_SCANCODE_PERIOD, 0, k('.', 52)},
      {SDL_SCANCODE_SPACE, 0, k(' ', 57)},
      {SDL_SCANCODE_ESCAPE, 0, k(27, 1)},
      {SDL_SCANCODE_RETURN, 0, k(13, 28)},
      {SDL_SCANCODE_KP_ENTER, kNum, k(13, 28)},
      {SDL_SCANCODE_BACKSPACE, 0, k(8, 14)},
      {SDL_SCANCODE_TAB, 0, k(9, 15)},
      {SDL_SCANCODE_TAB, kShift, k(0, 15)},
      {SDL_SCANCODE_A, KMOD_LCTRL, k(1, 30)},
      {SDL_SCANCODE_Z, KMOD_RCTRL, k(26, 44)},
      {SDL_SCANCODE_X, KMOD_LALT, k(0, 45)},
      {SDL_SCANCODE_1, KMOD_LALT, k(0, 120)},
      {SDL_SCANCODE_EQUALS, KMOD_LALT, k(0, 131)},
  });
}

TEST(KeyMapping, PrintableKeysTakeTheLayoutsCharacterWhereTheGameCanShowIt) {
  struct LayoutCase {
    SDL_Scancode key;
    std::uint16_t mod;
    SDL_Keycode layout;
    std::optional<KeyCode> want;
  };
  // Ctrl works on the layout's letter too: the Q position with SDLK_a gives 1, as Ctrl+A does, yet
  // keeps scan code 16.
  const LayoutCase cases[] = {
      // French: letters move, scan codes stay by US position.
      {SDL_SCANCODE_Q, 0, SDLK_a, k('a', 16)},
      {SDL_SCANCODE_Q, kShift, SDLK_a, k('A', 16)},
      {SDL_SCANCODE_Q, KMOD_CAPS, SDLK_a, k('A', 16)},
      {SDL_SCANCODE_W, 0, SDLK_z, k('z', 17)},
      {SDL_SCANCODE_SEMICOLON, kShift, SDLK_m, k('M', 39)},
      {SDL_SCANCODE_A, 0, SDLK_q, k('q', 30)},
      {SDL_SCANCODE_Q, KMOD_LCTRL, SDLK_a, k(1, 16)},
      {SDL_SCANCODE_Q, KMOD_LALT, SDLK_a, k(0, 16)},
      // Symbols the font lacks ('&', 'é' as 0xE9, ',') give the US character of the key.
      {SDL_SCANCODE_1, 0, SDLK_AMPERSAND, k('1', 2)},
      {SDL_SCANCODE_2, 0, 0xE9, k('2', 3)},
      {SDL_SCANCODE_M, 0, SDLK_COMMA, k('m', 50)},
      {SDL_SCANCODE_M, kShift, SDLK_COMMA, k('M', 50)},
      // Showable symbols come from the layout unshifted; shifted, the US key's.
      {SDL_SCANCODE_Z, 0, SDLK_SEMICOLON, k(';', 44)},
      {SDL_SCANCODE_Z, kShift, SDLK_SEMICOLON, k('Z', 44)},
      {SDL_SCANCODE_MINUS, 0, SDLK_0, k('0', 12)},
      // German: Y and Z change places.
      {SDL_SCANCODE_Y, kShift, SDLK_z, k('Z', 21)},
      {SDL_SCANCODE_Z, 0, SDLK_y, k('y', 44)},
      // The layout never changes keys outside the printable block.
      {SDL_SCANCODE_KP_8, kNum, SDLK_a, k('8', 72)},
      {SDL_SCANCODE_SPACE, 0, SDLK_a, k(' ', 57)},
      {SDL_SCANCODE_F1, 0, SDLK_a, k(0, 59)},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "scancode " << static_cast<int>(c.key) << " mod " << c.mod
                                    << " layout " << c.layout);
    EXPECT_EQ(pc_key(c.key, c.mod, c.layout), c.want);
  }
}

TEST(KeyMapping, ExtendedKeysGiveZeroAndTheirScanCode) {
  // Function keys have a separate run of scan codes for each modifier: Shift adds 25 (F1, 59 to
  // 84), Ctrl adds 35 (F2, 60 to 95) and Alt adds 45 (F3, 61 to 106).
  check({
      {SDL_SCANCODE_F1, 0, k(0, 59)},
      {SDL_SCANCODE_F5, kNum, k(0, 63)},
      {SDL_SCANCODE_F10, 0, k(0, 68)},
      {SDL_SCANCODE_F1, kShift, k(0, 84)},
      {SDL_SCANCODE_F2, KMOD_LCTRL, k(0, 95)},
      {SDL_SCANCODE_F3, KMOD_LALT, k(0, 106)},
      {SDL_SCANCODE_UP, 0, k(0, 72)},
      {SDL_SCANCODE_DOWN, kNum, k(0, 80)},
      {SDL_SCANCODE_LEFT, kShift, k(0, 75)},
      {SDL_SCANCODE_RIGHT, 0, k(0, 77)},
      {SDL_SCANCODE_HOME, 0, k(0, 71)},
      {SDL_SCANCODE_END, 0, k(0, 79)},
      {SDL_SCANCODE_PAGEUP, 0, k(0, 73)},
      {SDL_SCANCODE_PAGEDOWN, 0, k(0, 81)},
      {SDL_SCANCODE_INSERT, 0, k(0, 82)},
      {SDL_SCANCODE_DELETE, 0, k(0, 83)},
      {SDL_SCANCODE_LEFT, KMOD_LCTRL, k(0, 115)},
  });
}

TEST(KeyMapping, NumberPadFollowsNumLock) {
  const SDL_Scancode pad[10] = {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2,
                                SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5,
                                SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8,
                                SDL_SCANCODE_KP_9};
  // Indexed by digit, like pad. The codes run along the pad's rows from the top, 71 to 73 for 7 8
  // 9 and 75 to 77 for 4 5 6; 74 and 78 between the rows belong to minus and plus, checked below.
  const int scan[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
  std::vector<Case> cases;
  for (int d = 0; d < 10; ++d) {
    cases.push_back({pad[d], kNum, k('0' + d, scan[d])});
    // Num Lock off: the cursor keys printed on the pad; 5 has none.
    cases.push_back({pad[d], 0, d == 5 ? std::nullopt : std::optional(k(0, scan[d]))});
  }
  // Shift turns Num Lock round for the pad, as on a PC.
  cases.push_back({SDL_SCANCODE_KP_8, kNum | kShift, k(0, 72)});
  cases.push_back({SDL_SCANCODE_KP_8, kShift, k('8', 72)});
  cases.push_back({SDL_SCANCODE_KP_PERIOD, kNum, k('.', 83)});
  cases.push_back({SDL_SCANCODE_KP_PERIOD, 0, k(0, 83)});
  cases.push_back({SDL_SCANCODE_KP_PLUS, 0, k('+', 78)});
  cases.push_back({SDL_SCANCODE_KP_MINUS, kNum, k('-', 74)});
  check(cases);
}

TEST(KeyMapping, KeysThePcWouldNotBufferAreIgnored) {
  // Some of these keys do give a code alone and lose it under a modifier: Up gives 72 plain but
  // nothing with Ctrl or Alt, and semicolon has no control character.
  check({
      {SDL_SCANCODE_LSHIFT, 0, std::nullopt},
      {SDL_SCANCODE_LCTRL, 0, std::nullopt},
      {SDL_SCANCODE_CAPSLOCK, 0, std::nullopt},
      {SDL_SCANCODE_NUMLOCKCLEAR, 0, std::nullopt},
      {SDL_SCANCODE_F11, 0, std::nullopt},
      {SDL_SCANCODE_F12, 0, std::nullopt},
      {SDL_SCANCODE_PAUSE, 0, std::nullopt},
      {SDL_SCANCODE_PRINTSCREEN, 0, std::nullopt},
      {SDL_SCANCODE_LGUI, 0, std::nullopt},
      {SDL_SCANCODE_A, KMOD_LGUI, std::nullopt},
      {SDL_SCANCODE_UP, KMOD_LCTRL, std::nullopt},
      {SDL_SCANCODE_UP, KMOD_LALT, std::nullopt},
      {SDL_SCANCODE_SEMICOLON, KMOD_LCTRL, std::nullopt},
      {SDL_SCANCODE_KP_7, KMOD_LALT | kNum, std::nullopt},
      {SDL_SCANCODE_VOLUMEUP, 0, std::nullopt},
  });
}

TEST(KeyMapping, HostKeys) {
  EXPECT_EQ(host_key(SDL_SCANCODE_RETURN, KMOD_LALT), HostKey::ToggleFullscreen);
  EXPECT_EQ(host_key(SDL_SCANCODE_KP_ENTER, KMOD_RALT | kNum), HostKey::ToggleFullscreen);
  EXPECT_EQ(host_key(SDL_SCANCODE_PRINTSCREEN, 0), HostKey::Screenshot);
  EXPECT_EQ(host_key(SDL_SCANCODE_PRINTSCREEN, kShift), HostKey::Screenshot);
  EXPECT_EQ(host_key(SDL_SCANCODE_F12, 0), HostKey::Screenshot);
  EXPECT_EQ(host_key(SDL_SCANCODE_F12, KMOD_LALT), HostKey::Screenshot);
  // F12 takes a screenshot, so it must give the game nothing, or one press would do both.
  EXPECT_EQ(pc_key(SDL_SCANCODE_F12, 0), std::nullopt);
  EXPECT_EQ(host_key(SDL_SCANCODE_F11, 0), HostKey::None);
  EXPECT_EQ(host_key(SDL_SCANCODE_F10, KMOD_LCTRL), HostKey::ReleaseMouse);
  EXPECT_EQ(host_key(SDL_SCANCODE_F10, 0), HostKey::None);
  EXPECT_EQ(host_key(SDL_SCANCODE_RETURN, 0), HostKey::None);
  EXPECT_EQ(host_key(SDL_SCANCODE_RETURN, KMOD_LCTRL), HostKey::None);
  EXPECT_EQ(host_key(SDL_SCANCODE_ESCAPE, KMOD_LALT), HostKey::None);
}

}  // namespace
}  // namespace pc::sdl
