// The key table's use of a layout's symbols on the keys that are not letters.
#include "pc/host/key_table.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

KeyCode k(int ch, int scan) {
  return KeyCode{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(scan)};
}

TEST(KeyTable, ALayoutsShowableSymbolsAreTypedAndTheRestAreTheUsKeys) {
  const KeyModifiers none, shift{.shift = true}, ctrl{.ctrl = true}, alt{.alt = true};
  struct Case {
    int usage;
    KeyModifiers mods;
    char layout;
    std::optional<KeyCode> want;
  };
  const Case cases[] = {
      // Each symbol the font has, on the key a layout puts it: typed without Shift, with the
      // scan code of the US key there.
      {usage::kLeftBracket, none, '@', k('@', 26)},
      {usage::kApostrophe, none, ':', k(':', 40)},
      {usage::kComma, none, ';', k(';', 51)},
      {usage::kGrave, none, '<', k('<', 41)},
      {usage::kSlash, none, '=', k('=', 53)},
      {usage::kBackslash, none, '>', k('>', 43)},
      {usage::kMinus, none, '?', k('?', 12)},
      {usage::kEquals, none, '9', k('9', 13)},
      {usage::kPeriod, none, '0', k('0', 52)},
      // With Shift, Ctrl or Alt the US key's own character, since the layout's shifted
      // symbol is not known.
      {usage::kLeftBracket, shift, '@', k('{', 26)},
      {usage::kApostrophe, shift, ':', k('"', 40)},
      {usage::kMinus, shift, '?', k('_', 12)},
      {usage::kLeftBracket, ctrl, '@', k(27, 26)},
      {usage::kMinus, ctrl, '?', k(31, 12)},
      {usage::kMinus, alt, '?', k(0, 130)},
      {usage::kLeftBracket, alt, '@', std::nullopt},
      // Symbols the font lacks, the neighbours of those it has among them, give the US key.
      {usage::kRightBracket, none, '[', k(']', 27)},  // after '@' and the capitals
      {usage::kEquals, none, '^', k('=', 13)},
      {usage::kSlash, none, '!', k('/', 53)},
      {usage::kComma, none, '/', k(',', 51)},  // before the digits
      {usage::kBackslash, none, '`', k('\\', 43)},
      {usage::kSemicolon, none, '{', k(';', 39)},  // after the small letters
      {usage::kPeriod, none, 'A', k('.', 52)},     // a capital is no unshifted symbol
      {usage::kMinus, none, ' ', k('-', 12)},
      // Not known: the US key.
      {usage::kLeftBracket, none, 0, k('[', 26)},
      {usage::kApostrophe, shift, 0, k('"', 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "usage " << c.usage << " layout '" << c.layout << "' shift " << c.mods.shift
                 << " ctrl " << c.mods.ctrl << " alt " << c.mods.alt);
    EXPECT_EQ(key_at(c.usage, c.mods, c.layout), c.want);
  }
}

}  // namespace
}  // namespace pc
