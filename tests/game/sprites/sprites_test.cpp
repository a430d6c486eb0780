/*
 * Checks the picture tables and the palette byte for byte against rules for their layout, shape
 * and colour. A picture set is a chain of records, each a width byte, a height byte and then the
 * pixels row by row, with 0 for no ink. The first test walks these chains from header to header
 * and so proves the offsets, such as 114 or 570, that the later tests use directly to place a Rec
 * on one picture. The tests only read constant tables, so they can run in any order.
 */
#include "game/sprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using game::paly;
using u8 = std::uint8_t;

// One record of a set, read from its header.
struct Rec {
  // Not owned, and it must point at a width byte: an address inside the pixels would turn two
  // colours into a size. at() does no range check, so callers keep x and y inside w() and h().
  const u8* p;
  int w() const { return p[0]; }
  int h() const { return p[1]; }
  // The 2 skips the header. In a 14 wide record, pixel (3, 1) is byte 2 + 14 + 3 = 19.
  u8 at(int x, int y) const { return p[2 + y * w() + x]; }
  // 0 is left out here as it is no ink, while count() accepts it, which the tests of blank tiles
  // need.
  std::set<int> colours() const {
    std::set<int> c;
    for (int i = 0; i < w() * h(); ++i)
      if (p[2 + i] != 0) c.insert(p[2 + i]);
    return c;
  }
  int count(u8 colour) const {
    int n = 0;
    for (int i = 0; i < w() * h(); ++i) n += p[2 + i] == colour;
    return n;
  }
};

// offset is in bytes from the start of the set to the width byte of the record.
struct Frame {
  int offset, w, h;
};

struct Layout {
  const char* name;
  const u8* data;
  std::size_t size;
  std::vector<Frame> frames;
};

// Equal records back to back: a 14 by 8 picture takes 2 + 112 = 114 bytes, so its frames start at
// 0, 114, 228 and so on.
std::vector<Frame> run(int n, int w, int h) {
  std::vector<Frame> f;
  for (int i = 0; i < n; ++i) f.push_back({i * (2 + w * h), w, h});
  return f;
}

// Gives the first three members of a Layout from one name. sizeof yields the table's length only
// while the name is declared as an array of known size; for a pointer it would be the pointer's
// size.
#define ARR(a) #a, game::a, sizeof(game::a)

// Written out because the sizes differ, which run() can't express: 6 by 3 and 3 by 6 take 20
// bytes, 6 by 6 takes 38. The last record ends at 194 + 38 = 232.
const std::vector<Frame> kShotFrames = {{0, 6, 3},  {20, 6, 3},  {40, 3, 6},  {60, 3, 6},
                                        {80, 6, 6}, {118, 6, 6}, {156, 6, 6}, {194, 6, 6}};

std::vector<Layout> layouts() {
  return {
      {ARR(streamerchar1), run(1, 1, 1)}, {ARR(streamerchar2), run(1, 1, 1)},
      {ARR(streamerspace), run(1, 1, 1)}, {ARR(bombchar), run(8, 6, 6)},
      {ARR(bombspace), run(1, 6, 6)},     {ARR(firechar), kShotFrames},
      {ARR(firespace), kShotFrames},      {ARR(alienchars), run(10, 14, 8)},
      {ARR(alienspace), run(10, 14, 8)},  {ARR(rescuechar), run(5, 7, 8)},
      {ARR(rescuespace), run(5, 7, 8)},   {ARR(humanchar), run(3, 7, 8)},
      {ARR(humanspace), run(3, 7, 8)},    {ARR(ship), run(1, 8, 12)},
      {ARR(shipspace), run(1, 8, 12)},    {ARR(ship2), run(1, 8, 8)},
      {ARR(space), run(1, 8, 8)},         {ARR(greenspace), run(1, 8, 8)},
      {ARR(whitespace), run(1, 8, 8)},    {ARR(grayspace), run(1, 8, 8)},
      {ARR(redspace), run(1, 8, 8)},      {ARR(pallspace), run(1, 8, 8)},
      {ARR(bluespace), run(1, 8, 8)},     {ARR(underline), run(1, 8, 8)},
  };
}

TEST(Sprites, EverySetIsBackToBackRecordsAtTheListedOffsets) {
  for (const Layout& l : layouts()) {
    SCOPED_TRACE(l.name);
    std::size_t at = 0;
    for (const Frame& f : l.frames) {
      ASSERT_EQ(at, static_cast<std::size_t>(f.offset));
      // Both header bytes must lie inside the table before they are read.
      ASSERT_LT(at + 1, l.size);
      EXPECT_EQ(l.data[at], f.w);
      EXPECT_EQ(l.data[at + 1], f.h);
      // The step comes from the table's own header, not from the expected frame, so a wrong size
      // also shows up as a wrong next offset.
      at += 2 + std::size_t{l.data[at]} * l.data[at + 1];
    }
    // No bytes may follow the last record.
    EXPECT_EQ(at, l.size);
  }
  EXPECT_EQ(sizeof(paly), 768u);
}

// size is the length of pic and of space alike, so one offset walks both.
struct Twin {
  const char* name;
  const u8* pic;
  const u8* space;
  std::size_t size;
};

// A twin has 16 where its picture has any colour and 0 elsewhere. The palette makes 16 black, yet
// as a nonzero value it still counts as ink.
TEST(Sprites, EraseTwinsInkExactlyWhereThePictureHasInk) {
  const Twin twins[] = {
      {"streamerchar1", game::streamerchar1, game::streamerspace, 3},
      {"streamerchar2", game::streamerchar2, game::streamerspace, 3},
      {"firechar", game::firechar, game::firespace, 232},
      {"alienchars", game::alienchars, game::alienspace, 1140},
      {"rescuechar", game::rescuechar, game::rescuespace, 290},
      {"humanchar", game::humanchar, game::humanspace, 174},
      {"ship", game::ship, game::shipspace, 98},
  };
  for (const Twin& t : twins) {
    SCOPED_TRACE(t.name);
    std::size_t at = 0;
    while (at < t.size) {
      const Rec pic{t.pic + at}, space{t.space + at};
      ASSERT_EQ(pic.w(), space.w());
      ASSERT_EQ(pic.h(), space.h());
      // The exception: the kind at 114, and its second pose at 114 + 570 = 684, has a twin that is
      // 16 over the whole 14 by 8 cell.
      const bool solid = t.pic == game::alienchars && (at == 114 || at == 684);
      for (int y = 0; y < pic.h(); ++y)
        for (int x = 0; x < pic.w(); ++x) {
          const int want = (solid || pic.at(x, y) != 0) ? 16 : 0;
          ASSERT_EQ(space.at(x, y), want) << "offset " << at << " pixel " << x << "," << y;
        }
      at += 2 + pic.w() * pic.h();
    }
  }
  // One bomb twin for all eight frames.
  for (int f = 0; f < 8; ++f)
    for (int i = 0; i < 38; ++i) {
      // All frames are compared with the same 38 bytes, so a bomb frame with a different outline
      // would fail. Bytes 0 and 1 are the size and must be equal; the rest follow the ink rule.
      const u8 p = game::bombchar[f * 38 + i];
      EXPECT_EQ(game::bombspace[i], i < 2 ? p : (p != 0 ? 16 : 0))
          << "frame " << f << " byte " << i;
    }
}

TEST(Sprites, ShipIsExactlyAsDrawn) {
  const u8 want[12][8] = {
      {0, 0, 0, 24, 24, 0, 0, 0},       {0, 24, 24, 15, 15, 24, 24, 0},
      {24, 24, 24, 15, 15, 24, 24, 24}, {64, 24, 64, 15, 15, 24, 64, 24},
      {64, 64, 64, 24, 24, 64, 64, 64}, {64, 64, 64, 24, 24, 64, 64, 64},
      {0, 64, 64, 24, 24, 64, 64, 0},   {64, 64, 64, 64, 64, 64, 64, 64},
      {0, 64, 64, 24, 24, 64, 64, 0},   {0, 24, 24, 15, 15, 24, 24, 0},
      {24, 24, 24, 15, 15, 24, 24, 24}, {64, 24, 64, 15, 15, 24, 64, 24},
  };
  const Rec s{game::ship};
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(s.at(x, y), want[y][x]) << x << "," << y;

  // The life icon: the ship's first seven rows on slate, and a closing row.
  const Rec icon{game::ship2};
  // Pixels without ink in the ship become 223 in the icon, so the icon has no 0 in it.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(icon.at(x, y), want[y][x] != 0 ? want[y][x] : 223) << x << "," << y;
  for (int x = 0; x < 8; ++x) EXPECT_EQ(icon.at(x, 7), (x == 3 || x == 4) ? 64 : 223) << x;
  EXPECT_EQ(icon.at(0, 0), 223);
  EXPECT_EQ(icon.at(7, 0), 223);
}

TEST(Sprites, Tiles) {
  const Rec white{game::whitespace};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Colours run along the diagonals: even sums are 63, odd sums alternate. Sum 1 gives 1, sum
      // 3 gives 2, sum 5 gives 1 again.
      const int d = x + y;
      EXPECT_EQ(white.at(x, y), d % 2 == 0 ? 63 : ((d / 2) % 2 == 0 ? 1 : 2)) << x << "," << y;
    }
  EXPECT_EQ(white.at(1, 0), 1);
  EXPECT_EQ(white.at(3, 0), 2);

  const Rec under{game::underline};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int want = y < 7 ? 69 : ((x == 0 || x == 7) ? 11 : 12);
      EXPECT_EQ(under.at(x, y), want) << x << "," << y;
    }

  const struct {
    const char* name;
    const u8* tile;
    int colour;
  } plain[] = {{"space", game::space, 0},          {"pallspace", game::pallspace, 0},
               {"bluespace", game::bluespace, 69}, {"grayspace", game::grayspace, 223},
               {"redspace", game::redspace, 61},   {"greenspace", game::greenspace, 61}};
  // 64 is the whole 8 by 8 tile, so a single pixel of another colour fails.
  for (const auto& t : plain) EXPECT_EQ(Rec{t.tile}.count(t.colour), 64) << t.name;
}

TEST(Sprites, AliensHaveTheKindColoursAndTheTwoPoses) {
  const struct {
    int offset, body, eyes;
  } kinds[] = {{0, 41, 61}, {114, 140, 61}, {228, 61, 41}, {342, 63, 61}, {456, 46, 61}};
  for (int pose = 0; pose < 2; ++pose)
    for (const auto& k : kinds) {
      // Five kinds of 114 bytes make one pose, so the second pose lies 570 further on: kind 228 is
      // found again at 798.
      const int offset = k.offset + pose * 570;
      SCOPED_TRACE(offset);
      const Rec a{game::alienchars + offset};
      EXPECT_EQ(a.colours(), (std::set<int>{k.body, k.eyes}));
      // Two eyes in row 1, a three-pixel mouth line in row 3, nothing else in that colour.
      std::vector<int> eyes, mouth;
      for (int x = 0; x < 14; ++x) {
        if (a.at(x, 1) == k.eyes) eyes.push_back(x);
        if (a.at(x, 3) == k.eyes) mouth.push_back(x);
      }
      // These must stop the test on failure, since mouth[0] and mouth[2] are read next.
      ASSERT_EQ(eyes.size(), 2u);
      ASSERT_EQ(mouth.size(), 3u);
      // The columns were gathered in rising order, so three of them with a spread of 2 are
      // neighbours.
      EXPECT_EQ(mouth[2] - mouth[0], 2);
      EXPECT_EQ(a.count(k.eyes), 5);
      // Body ten wide in rows 3..5.
      for (int y = 3; y <= 5; ++y)
        for (int x = 2; x <= 11; ++x) EXPECT_NE(a.at(x, y), 0) << x << "," << y;
      // The same shape for every kind within a pose.
      const Rec yellow{game::alienchars + pose * 570};
      // Only ink against no ink is compared, as the colours differ by kind. This also lets the
      // pose checks below look at the first kind alone.
      for (int i = 0; i < 112; ++i) EXPECT_EQ(a.p[2 + i] != 0, yellow.p[2 + i] != 0) << i;
    }
  const Rec up{game::alienchars}, out{game::alienchars + 570};
  // Arms up reach the top corners; arms out run level in row 3 and drop at the edges.
  EXPECT_NE(up.at(0, 0), 0);
  EXPECT_NE(up.at(13, 0), 0);
  EXPECT_EQ(out.at(0, 0), 0);
  EXPECT_EQ(out.at(13, 0), 0);
  for (int x : {0, 1, 12, 13}) EXPECT_NE(out.at(x, 3), 0) << x;
  EXPECT_NE(out.at(0, 4), 0);
  EXPECT_NE(out.at(13, 4), 0);
  EXPECT_EQ(up.at(0, 3), 0);
  // One leg reaches row 7 in each pose, a different one.
  std::vector<int> legup, legout;
  for (int x = 0; x < 14; ++x) {
    if (up.at(x, 7)) legup.push_back(x);
    if (out.at(x, 7)) legout.push_back(x);
  }
  ASSERT_EQ(legup.size(), 2u);
  ASSERT_EQ(legout.size(), 2u);
  EXPECT_EQ(legup[1] - legup[0], 1);
  EXPECT_EQ(legout[1] - legout[0], 1);
  EXPECT_NE(legup[0], legout[0]);
}

TEST(Sprites, BombDiscWithOneRunningPixel) {
  // The running pixel's place in each frame, clockwise from the left side; a change of order here
  // means a change in the animation.
  const int spark[8][2] = {{1, 2}, {2, 1}, {3, 1}, {4, 2}, {4, 3}, {3, 4}, {2, 4}, {1, 3}};
  for (int f = 0; f < 8; ++f) {
    const Rec b{game::bombchar + f * 38};
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool corner = (x == 0 || x == 5) && (y == 0 || y == 5);
        const bool run = x == spark[f][0] && y == spark[f][1];
        EXPECT_EQ(b.at(x, y), corner ? 0 : (run ? 41 : 61))
            << "frame " << f << " " << x << "," << y;
      }
  }
}

// y grows downwards, so a step of (0, -1) is a shot going up. The hit square is 3 by 3 and (xc,
// yc) is its top left pixel.
TEST(Sprites, ShotsPointTheirTipIntoTheHitSquare) {
  // offset, step (dx, dy), hit square corner (xc, yc)
  const struct {
    int offset, dx, dy, xc, yc;
  } shots[] = {{0, 1, 0, 3, 0},   {20, -1, 0, 0, 0}, {40, 0, -1, 0, 0},  {60, 0, 1, 0, 3},
               {80, 1, -1, 3, 0}, {118, 1, 1, 3, 3}, {156, -1, 1, 0, 3}, {194, -1, -1, 0, 0}};
  for (const auto& s : shots) {
    SCOPED_TRACE(s.offset);
    const Rec r{game::firechar + s.offset};
    EXPECT_EQ(r.colours(), (std::set<int>{11, 12}));
    // With exactly one pixel of colour 12, the scan below finds one definite tip.
    ASSERT_EQ(r.count(12), 1);
    int tx = -1, ty = -1;
    for (int y = 0; y < r.h(); ++y)
      for (int x = 0; x < r.w(); ++x)
        if (r.at(x, y) == 12) tx = x, ty = y;
    EXPECT_TRUE(tx >= s.xc && tx < s.xc + 3 && ty >= s.yc && ty < s.yc + 3) << tx << "," << ty;
    // The shaft runs back from the tip the whole length of the cell.
    for (int k = 1; k < 6; ++k) {
      // Walks against the direction of flight. For offset 0 the tip must be at x = 5, as five
      // steps back have to end at x = 0.
      const int x = tx - k * s.dx, y = ty - k * s.dy;
      ASSERT_TRUE(x >= 0 && x < r.w() && y >= 0 && y < r.h()) << "tip not at the leading edge";
      EXPECT_EQ(r.at(x, y), 11) << x << "," << y;
    }
    // Cross-bar on both sides of the point behind the tip; nothing else.
    const int bx = tx - s.dx, by = ty - s.dy;
    // (-dy, dx) is the step turned by a quarter. At offset 0 with the tip at (5, 1), the point
    // behind is (4, 1) and the bar pixels are (4, 2) and (4, 0).
    EXPECT_EQ(r.at(bx - s.dy, by + s.dx), 11);
    EXPECT_EQ(r.at(bx + s.dy, by - s.dx), 11);
    // Five shaft pixels and two of the cross-bar; the point between the bar's ends already belongs
    // to the shaft.
    EXPECT_EQ(r.count(11), 7);
  }
}

TEST(Sprites, HostagesAndRescueDigits) {
  // A 7 by 8 record takes 58 bytes, hence the offsets 58 and 116.
  const Rec plain{game::humanchar}, red{game::humanchar + 58}, skull{game::humanchar + 116};
  EXPECT_EQ(plain.colours(), (std::set<int>{55, 65, 78, 87}));
  EXPECT_EQ(red.colours(), (std::set<int>{1, 15}));
  EXPECT_EQ(red.count(15), 2);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 7; ++x)
      if (red.at(x, y) == 15) {
        EXPECT_EQ(x, 3) << "white off the axis at row " << y;
      }
  EXPECT_EQ(skull.colours(), (std::set<int>{15, 61}));

  std::set<std::string> shapes;
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    const Rec d{game::rescuechar + (n - 1) * 58};
    EXPECT_EQ(d.colours(), (std::set<int>{61}));
    // The box starts inside out, so the first inked pixel sets all four edges. Each digit must
    // then span columns 2 to 4 and rows 3 to 7.
    int x0 = 7, x1 = -1, y0 = 8, y1 = -1;
    std::string shape;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 7; ++x) {
        shape += d.at(x, y) ? '#' : '.';
        if (!d.at(x, y)) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    EXPECT_EQ(x0, 2);
    EXPECT_EQ(x1, 4);
    EXPECT_EQ(y0, 3);
    EXPECT_EQ(y1, 7);
    shapes.insert(shape);
  }
  // The set drops equal strings, so five entries mean that no two digits look the same.
  EXPECT_EQ(shapes.size(), 5u);

  // Byte 2 is the single pixel of a 1 by 1 record.
  EXPECT_EQ(game::streamerchar1[2], 255);
  EXPECT_EQ(game::streamerchar2[2], 61);
  EXPECT_EQ(game::streamerspace[2], 16);
}

TEST(Palette, ListedEntriesAndLayout) {
  const struct {
    int index, r, g, b;
  } listed[] = {{0, 0, 0, 0},     {1, 42, 0, 0},    {2, 0, 42, 0},    {11, 50, 50, 51},
                {12, 34, 34, 34}, {15, 63, 63, 63}, {16, 0, 0, 0},    {24, 28, 28, 28},
                {41, 58, 53, 16}, {46, 47, 1, 54},  {55, 31, 17, 6},  {61, 48, 0, 0},
                {63, 8, 6, 48},   {64, 15, 12, 63}, {65, 34, 29, 63}, {69, 2, 2, 39},
                {78, 26, 11, 0},  {87, 26, 6, 0},   {140, 0, 31, 0},  {223, 8, 10, 16},
                {255, 63, 63, 63}};
  for (const auto& e : listed) {
    // Three bytes per entry, red first: entry 41 starts at byte 123.
    EXPECT_EQ(paly[e.index * 3], e.r) << e.index;
    EXPECT_EQ(paly[e.index * 3 + 1], e.g) << e.index;
    EXPECT_EQ(paly[e.index * 3 + 2], e.b) << e.index;
  }
  // The VGA palette registers take six bits per colour, so 63 is full brightness.
  for (int i = 0; i < 768; ++i) EXPECT_LE(paly[i], 63) << "entry " << i / 3;

  const int greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  // Entries 16 to 31 are pure greys, all three parts equal: entry 24 has greys[8] = 28, which
  // agrees with the list above.
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(paly[(16 + i) * 3 + c], greys[i]) << 16 + i;
  // A dark range: no part may exceed 16. Entry 223, the slate behind the life icon, lies in it and
  // reaches that limit in blue.
  for (int i = 176; i <= 247; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_LE(paly[i * 3 + c], 16) << i;
  for (int i = 248; i <= 252; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(paly[i * 3 + c], 0) << i;
  for (int i : {253, 254}) {
    EXPECT_EQ(paly[i * 3], 14);
    EXPECT_EQ(paly[i * 3 + 1], 8);
    EXPECT_EQ(paly[i * 3 + 2], 16);
  }
}

}  // namespace
