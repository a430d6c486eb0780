// The font table and the text routines.
#include <set>
#include <string>
#include <vector>

#include "grf/grf.h"
#include "tests/grf/screen.h"

namespace {

// A background that none of art()'s inks uses, so untouched pixels can be told from drawn ones.
constexpr std::uint8_t kBg = 7;

// Art: '#' colour 12, '+' colour 11, 'W' colour 15, '.' no ink.
std::vector<std::uint8_t> art(const std::vector<std::string>& rows) {
  // Rows are joined top to bottom, so six rows of six give the 36 bytes that glyph() returns.
  std::vector<std::uint8_t> out;
  for (const std::string& r : rows)
    for (char ch : r) out.push_back(ch == '#' ? 12 : ch == '+' ? 11 : ch == 'W' ? 15 : 0);
  return out;
}

// Cuts one 6 by 6 cell out of the table, which starts at '0': '=' is 13 codes later, so its bytes
// start at 468. The index is not checked, so ch must lie between '0' and 'Z'.
std::vector<std::uint8_t> glyph(char ch) {
  const std::uint8_t* g = grf::letters + (ch - '0') * 36;
  return {g, g + 36};
}

TEST(Font, TableSize) {
  // 43 codes from '0' to 'Z', 36 bytes each.
  EXPECT_EQ(sizeof grf::letters, 1548u);
}

TEST(Font, GivenAndDescribedGlyphs) {
  EXPECT_EQ(glyph('='), art({"##...#", "##..##", "...##.", "..##..", ".##.##", "##..##"}));
  EXPECT_EQ(glyph('>'), art({"......", "......", "......", "......", "..+#..", "..#+.."}));
  // The drawing tests lean on these two: '@' has no ink at all and ';' is solid white.
  EXPECT_EQ(glyph('@'), std::vector<std::uint8_t>(36, 0));
  EXPECT_EQ(glyph(';'), std::vector<std::uint8_t>(36, 15));
  EXPECT_EQ(glyph('<'), art({"+####+", "######", "######", "######", "######", "+####+"}));
  // Colon: ink exactly in columns 2-3 of rows 1-2 and 4-5.
  const auto colon = glyph(':');
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      // Only ink or no ink is checked here, so the colour of the ink is left open.
      const bool ink = (c == 2 || c == 3) && (r == 1 || r == 2 || r == 4 || r == 5);
      EXPECT_EQ(colon[r * 6 + c] != 0, ink) << "colon " << r << "," << c;
    }
  // Exclamation mark: bar in columns 2-3 of rows 0-3, row 4 empty, dot in row 5.
  const auto bang = glyph('?');
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      const bool ink = (c == 2 || c == 3) && r != 4;
      EXPECT_EQ(bang[r * 6 + c] != 0, ink) << "bang " << r << "," << c;
    }
}

TEST(Font, DigitsAndCapitalsAreTwoToneAndDistinct) {
  std::string chars = "0123456789";
  for (char ch = 'A'; ch <= 'Z'; ++ch) chars += ch;
  std::set<std::vector<std::uint8_t>> seen;
  for (char ch : chars) {
    const auto g = glyph(ch);
    int strokes = 0, lights = 0;
    for (auto p : g) {
      EXPECT_TRUE(p == 0 || p == 11 || p == 12) << ch << " uses colour " << int(p);
      strokes += p == 12;
      lights += p == 11;
    }
    EXPECT_GT(strokes, lights) << ch;
    EXPECT_GT(lights, 0) << ch;
    EXPECT_TRUE(seen.insert(g).second) << ch << " repeats an earlier glyph";
  }
  // White is used by one glyph only.
  int white = 0;
  for (int g = 0; g < grf::kGlyphs; ++g)
    for (int i = 0; i < 36; ++i)
      if (grf::letters[g * 36 + i] == 15) {
        // Leaving at the first white pixel makes this count glyphs, not pixels: ';' with its 36
        // white ones adds one.
        ++white;
        break;
      }
  EXPECT_EQ(white, 1);
}

TEST(Letxy, DrawsInkOnlyAndIsIdempotent) {
  Screen s(kBg);
  grf::letxy(50, 60, '=', s.mem(), 0);
  const auto pct = glyph('=');
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(s.at(50 + c, 60 + r), pct[r * 6 + c] ? pct[r * 6 + c] : kBg);
  // Drawing the same glyph again must change nothing, which rules out drawing by xor.
  const auto once = s.pixels();
  grf::letxy(50, 60, '=', s.mem(), 0);
  EXPECT_EQ(s.pixels(), once);
}

TEST(Letxy, OneOverEightLeavesTheUnion) {
  Screen s(kBg);
  grf::letxy(0, 0, '8', s.mem(), 0);
  grf::letxy(0, 0, '1', s.mem(), 0);
  const auto one = glyph('1'), eight = glyph('8');
  for (int i = 0; i < 36; ++i) {
    // The later glyph wins where it has ink; its zero bytes leave the 8 underneath, and the
    // background shows where neither has ink.
    const std::uint8_t want = one[i] ? one[i] : eight[i] ? eight[i] : kBg;
    EXPECT_EQ(s.at(i % 6, i / 6), want) << i;
  }
}

TEST(Letxy, CharactersOutsideTheTableDrawNothing) {
  // '/' and '[' sit just outside the table's two ends. The last two are negative where char is
  // signed, so the lower bound is tried with them as well.
  for (char ch : {' ', '/', '[', 'a', '\0', static_cast<char>(200), static_cast<char>(-1)}) {
    Screen s(kBg);
    grf::letxy(10, 10, ch, s.mem(), 0);
    grf::letxy(10, 10, '@', s.mem(), 0);
    EXPECT_TRUE(onlyrect(s, 0, 0, -1, -1, 0, kBg)) << int(ch);
  }
}

TEST(Letxy, ClipsAtEveryEdge) {
  // ';' is solid, so every visible pixel of the cell shows.
  struct Case {
    // The pen position, then the corners of the part that stays visible, both inclusive. At -3,-4
    // the cell spans columns -3 to 2 and rows -4 to 1, leaving 0,0 to 2,1. A second corner of
    // -1,-1 means nothing shows.
    int x, y, x0, y0, x1, y1;
  };
  for (const Case& c :
       {Case{317, 197, 317, 197, 319, 199}, Case{-3, -4, 0, 0, 2, 1}, Case{320, 0, 0, 0, -1, -1},
        Case{0, 200, 0, 0, -1, -1}, Case{-6, 0, 0, 0, -1, -1}, Case{-32768, 32767, 0, 0, -1, -1}}) {
    Screen s(kBg);
    grf::letxy(c.x, c.y, ';', s.mem(), 0);
    EXPECT_TRUE(onlyrect(s, c.x0, c.y0, c.x1, c.y1, 15, kBg)) << c.x << "," << c.y;
  }
}

// The x positions at which some ink starts in row range y..y+5, as cells of 8.
std::vector<int> inkedcells(const Screen& s, int y) {
  std::vector<int> cells;
  for (int cell = 0; cell < 40; ++cell) {
    bool ink = false;
    for (int r = y; r < y + 6; ++r)
      for (int x = cell * 8; x < cell * 8 + 8; ++x) ink = ink || s.at(x, r) != kBg;
    if (ink) cells.push_back(cell * 8);
  }
  return cells;
}

TEST(Stringxy, AdvancesEightPixelsAndSkipsSpaces) {
  Screen s(kBg);
  grf::stringxy(32, 160, "F1:EASY      F2:NORMAL      F3:HARD", s.mem(), 0);
  Screen f(kBg), one(kBg), colon(kBg), e(kBg), f2(kBg);
  grf::letxy(32, 160, 'F', f.mem(), 0);
  grf::letxy(40, 160, '1', one.mem(), 0);
  grf::letxy(48, 160, ':', colon.mem(), 0);
  grf::letxy(56, 160, 'E', e.mem(), 0);
  grf::letxy(136, 160, 'F', f2.mem(), 0);
  for (const Screen* g : {&f, &one, &colon, &e, &f2})
    for (int i = 0; i < Screen::kBytes; ++i)
      if (g->mem()[i] != kBg) {
        ASSERT_EQ(s.mem()[i], g->mem()[i]) << i;
      }
  // The six spaces after the 7 characters of F1:EASY cover x = 88 to 135.
  for (int y = 160; y < 166; ++y)
    for (int x = 88; x < 136; ++x) EXPECT_EQ(s.at(x, y), kBg) << x << "," << y;
  const std::vector<int> cells = inkedcells(s, 160);
  EXPECT_EQ(cells.front(), 32);
  // The last of the 35 characters has index 34, so it starts at 32 + 272 = 304.
  EXPECT_EQ(cells.back(), 32 + 34 * 8);
  EXPECT_EQ(cells.size(), 35u - 12u);  // twelve spaces
}

TEST(Stringxy, FortyCharactersFillTheWidth) {
  Screen s(kBg);
  grf::stringxy(0, 0, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ;;;;", s.mem(), 0);
  EXPECT_TRUE(s.guardsintact());
  // The fortieth character starts at 39 * 8 = 312 and its six columns end at 317.
  for (int x = 312; x <= 317; ++x) EXPECT_EQ(s.at(x, 0), 15);
  EXPECT_EQ(s.at(318, 0), kBg);
  EXPECT_EQ(inkedcells(s, 0).size(), 40u);
}

TEST(Stringxy, EmptyLongAndOffscreenStrings) {
  Screen s(kBg);
  grf::stringxy(0, 0, "", s.mem(), 0);
  EXPECT_TRUE(onlyrect(s, 0, 0, -1, -1, 0, kBg));

  const std::string longline(5000, ';');
  grf::stringxy(4, 197, longline.c_str(), s.mem(), 0);  // past the right and bottom edges
  EXPECT_TRUE(s.guardsintact());
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      // Three rows fit from 197 on, and each cell inks 6 of its 8 columns; the one starting at 316
      // is cut after 319.
      const bool ink = y >= 197 && x >= 4 && (x - 4) % 8 < 6;
      ASSERT_EQ(s.at(x, y), ink ? 15 : kBg) << x << "," << y;
    }

  Screen t(kBg);  // starting far to the left, the pen reaches the screen later in the line
  // A hundred characters pass before the pen reaches -800 + 100 * 8 = 0.
  grf::stringxy(-800, 0, longline.c_str(), t.mem(), 0);
  EXPECT_TRUE(t.guardsintact());
  EXPECT_EQ(t.at(0, 0), 15);
  EXPECT_EQ(t.at(319, 5), kBg);  // cells start at x = 8k: columns 6 and 7 stay clear
  EXPECT_EQ(t.at(317, 5), 15);
}

}  // namespace
