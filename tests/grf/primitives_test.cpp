// Pixels, lines, boxes, fades and the clipping of out-of-limit calls.
#include <climits>
#include <functional>
#include <string>

#include "grf/grf.h"
#include "tests/grf/screen.h"

namespace {

// Calls the drawing primitives on freshly filled Screen buffers and compares the bytes left there
// with literal expectations. RectTest runs from a table: a case's draw function gets the buffer
// and paints colour 9 over background 7, then onlyrect checks all 64000 pixels and the guard
// bands, so a stray store fails as surely as a missing one. Tests whose result is not one solid
// rectangle read single pixels with at, often with countnot to rule out extra ones. The fade and
// bright tests fill the screen with the starting colour instead, since those calls work on what is
// already there.
constexpr std::uint8_t kBg = 7;

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct RectCase {
  std::string name;
  std::function<void(std::uint8_t*)> draw;
  int x0, y0, x1, y1;  // the inclusive rectangle that must be colour 9; {0,0,-1,-1}: none
  // Googletest finds this through argument-dependent lookup; without it a failing case would be
  // printed as raw bytes.
  friend void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }
};

class RectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectTest, DrawsExactlyTheRectangle) {
  const RectCase& c = GetParam();
  Screen s(kBg);
  c.draw(s.mem());
  EXPECT_TRUE(onlyrect(s, c.x0, c.y0, c.x1, c.y1, 9, kBg));
}

// Colours are cut to their low byte: 0x1209 stores 0x09. Clipping drops what lies outside and
// never moves it: FillNegative covers -5 to 4 and leaves 0 to 4, while SquareHuge has all four
// edges off screen and so draws nothing, not a frame along the border.
const RectCase kRects[] = {
    // Lines: reversed ends draw nothing, equal ends one pixel.
    {"VertReversed", [](auto m) { grf::linevert(10, 5, 4, 9, m); }, 0, 0, -1, -1},
    {"VertOne", [](auto m) { grf::linevert(10, 5, 5, 9, m); }, 10, 5, 10, 5},
    {"VertRun", [](auto m) { grf::linevert(10, 5, 50, 9, m); }, 10, 5, 10, 50},
    {"HoriReversed", [](auto m) { grf::linehori(3, 2, 20, 9, m); }, 0, 0, -1, -1},
    {"HoriOne", [](auto m) { grf::linehori(3, 3, 20, 9, m); }, 3, 20, 3, 20},
    {"HoriRun", [](auto m) { grf::linehori(3, 300, 20, 9, m); }, 3, 20, 300, 20},
    {"PixelLowByte", [](auto m) { grf::pixelvid(5, 6, 0x1209, m); }, 5, 6, 5, 6},
    {"HoriLowByte", [](auto m) { grf::linehori(0, 1, 0, 0x0309, m); }, 0, 0, 1, 0},
    {"SquareDot", [](auto m) { grf::drawsquare(40, 30, 40, 30, 9, m); }, 40, 30, 40, 30},
    // sqrxy counts sizex modulo 256.
    {"FillBox", [](auto m) { grf::sqrxy(10, 20, 4, 3, 9, m); }, 10, 20, 13, 22},
    {"FillWidth0", [](auto m) { grf::sqrxy(10, 20, 0, 3, 9, m); }, 0, 0, -1, -1},
    {"FillWidth256", [](auto m) { grf::sqrxy(10, 20, 256, 3, 9, m); }, 0, 0, -1, -1},
    {"FillWidth257", [](auto m) { grf::sqrxy(10, 20, 257, 3, 9, m); }, 10, 20, 10, 22},
    {"FillWidth255", [](auto m) { grf::sqrxy(0, 0, 255, 1, 9, m); }, 0, 0, 254, 0},
    // Out of limits: the part inside the buffer, nothing outside it.
    {"PixelLeft", [](auto m) { grf::pixelvid(-1, 0, 9, m); }, 0, 0, -1, -1},
    {"PixelRight", [](auto m) { grf::pixelvid(320, 0, 9, m); }, 0, 0, -1, -1},
    {"PixelBelow", [](auto m) { grf::pixelvid(0, 200, 9, m); }, 0, 0, -1, -1},
    {"PixelAbove", [](auto m) { grf::pixelvid(5, -1, 9, m); }, 0, 0, -1, -1},
    {"HoriWide", [](auto m) { grf::linehori(-50, 900, 199, 9, m); }, 0, 199, 319, 199},
    {"HoriOffRow", [](auto m) { grf::linehori(0, 319, 200, 9, m); }, 0, 0, -1, -1},
    {"VertTall", [](auto m) { grf::linevert(319, -9, 32767, 9, m); }, 319, 0, 319, 199},
    {"VertOffColumn", [](auto m) { grf::linevert(320, 0, 199, 9, m); }, 0, 0, -1, -1},
    {"SquareHuge", [](auto m) { grf::drawsquare(-1, -1, 320, 200, 9, m); }, 0, 0, -1, -1},
    {"FillCorner", [](auto m) { grf::sqrxy(300, 190, 255, 100, 9, m); }, 300, 190, 319, 199},
    {"FillNegative", [](auto m) { grf::sqrxy(-5, -5, 10, 10, 9, m); }, 0, 0, 4, 4},
    {"FillHeight0", [](auto m) { grf::sqrxy(0, 0, 10, 0, 9, m); }, 0, 0, -1, -1},
    {"FillHeightNeg", [](auto m) { grf::sqrxy(0, 10, 10, -3, 9, m); }, 0, 0, -1, -1},
    {"FillRowsPast255", [](auto m) { grf::sqrxy(0, 150, 8, 200, 9, m); }, 0, 150, 7, 199},
    {"FillFarAway", [](auto m) { grf::sqrxy(32767, 32767, 255, 32767, 9, m); }, 0, 0, -1, -1},
};

INSTANTIATE_TEST_SUITE_P(Grf, RectTest, ::testing::ValuesIn(kRects),
                         [](const auto& info) { return info.param.name; });

TEST(Destroy, PaintsColourZeroAndClips) {
  struct Case {
    int x, y, x0, y0, x1, y1;
  };
  // The square is 7 by 7 from its top left corner: 100 + 6 = 106. At 316 only columns 316 to 319
  // remain, and at -6 the last row and column land on 0, which leaves one pixel.
  const Case cases[] = {{100, 50, 100, 50, 106, 56},
                        {316, 196, 316, 196, 319, 199},
                        {-6, -6, 0, 0, 0, 0},
                        {320, 0, 0, 0, -1, -1}};
  for (const Case& c : cases) {
    Screen s(kBg);
    grf::destroy(c.x, c.y, s.mem());
    EXPECT_TRUE(onlyrect(s, c.x0, c.y0, c.x1, c.y1, 0, kBg)) << c.x << "," << c.y;
  }
}

TEST(DrawSquare, OutlineOnly) {
  Screen s(kBg);
  grf::drawsquare(10, 20, 15, 24, 9, s.mem());
  for (int y = 20; y <= 24; ++y)
    for (int x = 10; x <= 15; ++x) {
      const bool edge = x == 10 || x == 15 || y == 20 || y == 24;
      EXPECT_EQ(s.at(x, y), edge ? 9 : kBg) << x << "," << y;
    }
  // Top and bottom have 6 pixels each, the sides 3 each between the corners: 18 in all, so nothing
  // outside the box was drawn.
  EXPECT_EQ(s.countnot(kBg), 2 * 6 + 2 * 3);
}

TEST(DrawSquare, NegativeColourStoresItsByte) {
  Screen s(kBg);
  grf::drawsquare(0, 0, 1, 1, -1, s.mem());
  // -1 has the low byte 0xFF.
  EXPECT_EQ(s.at(1, 1), 255);
}

TEST(DrawSquare, ReversedCornersDrawOnlyTheVerticalEdges) {
  Screen s(kBg);
  grf::drawsquare(20, 10, 10, 12, 9, s.mem());  // x1 > x2: top and bottom are empty
  // Two columns of three rows, 10 to 12.
  EXPECT_EQ(s.countnot(kBg), 6);
  EXPECT_EQ(s.at(20, 11), 9);
  EXPECT_EQ(s.at(10, 11), 9);
}

// The sizes are distances to the far edge, so 4 and 3 cover 5 columns and 4 rows. Edges share
// their corner pixels and the last store wins: 42 lies over 41 where they meet, which leaves 41
// only at the top left corner.
TEST(ShadeSqr, FrameCornersFollowTheDrawingOrder) {
  Screen s(kBg);
  constexpr std::uint8_t kC = 40, kL = 41, kD = 42;
  grf::shadesqrxy(10, 10, 4, 3, kC, kL, kD, s.mem());
  EXPECT_EQ(s.at(10, 10), kL);
  EXPECT_EQ(s.at(14, 10), kD);
  EXPECT_EQ(s.at(10, 13), kD);
  EXPECT_EQ(s.at(14, 13), kD);
  for (int x = 11; x <= 13; ++x) {
    EXPECT_EQ(s.at(x, 10), kL);  // top
    EXPECT_EQ(s.at(x, 13), kD);  // bottom
  }
  for (int y = 11; y <= 12; ++y) {
    EXPECT_EQ(s.at(10, y), kL);  // left
    EXPECT_EQ(s.at(14, y), kD);  // right
    for (int x = 11; x <= 13; ++x) EXPECT_EQ(s.at(x, y), kC);
  }
  EXPECT_EQ(s.countnot(kBg), 5 * 4);
}

// The far edges would lie at column 330 and row 210. They are dropped, not pulled in to the
// border, so the last visible pixel (319, 199) has the fill colour 40.
TEST(ShadeSqr, ClipsAtTheEdgesAndNeverWrapsPositions) {
  Screen s(kBg);
  grf::shadesqrxy(310, 190, 20, 20, 40, 41, 42, s.mem());
  EXPECT_TRUE(s.guardsintact());
  EXPECT_EQ(s.at(310, 190), 41);
  EXPECT_EQ(s.at(319, 190), 41);  // top edge runs on; its right end is off screen
  EXPECT_EQ(s.at(310, 199), 41);
  EXPECT_EQ(s.at(319, 199), 40);
  EXPECT_EQ(s.countnot(kBg), 10 * 10);

  Screen t(kBg);  // x + sizex would wrap to a negative 16-bit value
  grf::shadesqrxy(32760, 5, 100, 5, 40, 41, 42, t.mem());
  // The rectangle is empty, so colour 0 is never compared; the whole screen must still be
  // background.
  EXPECT_TRUE(onlyrect(t, 0, 0, -1, -1, 0, kBg));
}

struct ShiftCase {
  std::uint8_t before;
  std::int8_t amount, limit;
  std::uint8_t after;
};

TEST(FadeBright, FadeIsSignedWith16BitArithmetic) {
  // The pixel is read as signed: 200 is -56, less 4 is -60, below the limit, so 16 is stored. The
  // sum is wider than a byte: 127 less -4 is 131, above the limit 0, and is kept, where 8 bits
  // would have wrapped it to -125 and given 0.
  const ShiftCase cases[] = {
      {30, 4, 16, 26}, {18, 4, 16, 16},   {200, 4, 16, 16},    {20, 4, 16, 16},
      {21, 4, 16, 17}, {127, -4, 0, 131}, {0, 100, -100, 156}, {128, 1, -128, 128},
  };
  for (const ShiftCase& c : cases) {
    Screen s(c.before);
    // The right edge is exclusive here, so x2 must be 1 to reach column 0; the bright test below
    // passes 0 for the same pixel.
    grf::fadegraphbuff(0, 0, 1, 0, c.amount, c.limit, s.mem());
    EXPECT_EQ(s.at(0, 0), c.after) << int(c.before) << " less " << int(c.amount);
  }
}

TEST(FadeBright, BrightIsSignedWith16BitArithmetic) {
  // Here the limit is a ceiling. 200 is -56, plus 4 is -52, under 16, and is stored as 204; 250 is
  // -6, plus 10 is 4. 100 plus 100 is 200, over the limit -1, so the byte of -1, 255, is stored.
  const ShiftCase cases[] = {
      {20, 4, 31, 24},    {29, 4, 31, 31},     {27, 4, 31, 31},  {200, 4, 16, 204},
      {127, 4, 127, 127}, {100, 100, -1, 255}, {250, 10, 31, 4},
  };
  for (const ShiftCase& c : cases) {
    Screen s(c.before);
    grf::brightgraphbuff(0, 0, 0, 0, c.amount, c.limit, s.mem());
    EXPECT_EQ(s.at(0, 0), c.after) << int(c.before) << " plus " << int(c.amount);
  }
}

// Both calls include the last row, 8. For the same columns, fade needs an x2 one larger than
// bright.
TEST(FadeBright, WindowsDifferInTheirRightEdge) {
  Screen s(30);
  grf::fadegraphbuff(10, 5, 20, 8, 4, 16, s.mem());  // columns 10..19
  EXPECT_TRUE(onlyrect(s, 10, 5, 19, 8, 26, 30));
  Screen t(20);
  grf::brightgraphbuff(10, 5, 20, 8, 4, 31, t.mem());  // columns 10..20
  EXPECT_TRUE(onlyrect(t, 10, 5, 20, 8, 24, 20));
}

TEST(FadeBright, OversizedWindowsClip) {
  Screen s(30);
  grf::fadegraphbuff(-100, -100, 1000, 1000, 4, 16, s.mem());
  EXPECT_TRUE(onlyrect(s, 0, 0, 319, 199, 26, 30));
  Screen t(20);
  grf::brightgraphbuff(-100, -100, 1000, 1000, 4, 31, t.mem());
  EXPECT_TRUE(onlyrect(t, 0, 0, 319, 199, 24, 20));
  Screen u(20);
  // The span is 65536 columns, more than 16 bits can count, so a width kept in 16 bits would come
  // out as 0 and draw nothing.
  grf::brightgraphbuff(SHRT_MIN, 0, SHRT_MAX, 0, 4, 31, u.mem());
  EXPECT_TRUE(onlyrect(u, 0, 0, 319, 0, 24, 20));
}

}  // namespace
