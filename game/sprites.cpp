// The game's pictures and palette, built at compile time. Pictures are drawn as text, one
// line per row, with a key from letters to colours ('.' is colour 0); erase twins are made
// from their pictures so the two can never disagree.
#include "game/sprites.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace game {
namespace {

using u8 = std::uint8_t;

struct Key {
  char mark;
  u8 colour;
};

// A sprite set being filled record by record. Any mistake in the art (wrong row length,
// wrong row count, unknown letter, overflow) stops the compilation.
template <std::size_t N>
struct Set {
  std::array<u8, N> b{};
  std::size_t used = 0;

  constexpr void put(u8 v) {
    if (used >= N) throw "sprite set overflows its array";
    b[used++] = v;
  }

  constexpr void header(int w, int h) {
    put(static_cast<u8>(w));
    put(static_cast<u8>(h));
  }

  constexpr void add(int w, int h, std::string_view art, std::initializer_list<Key> keys) {
    header(w, h);
    int rows = 0, col = 0;
    for (char ch : art) {
      if (ch == '\n') {
        if (col == 0) continue;  // blank line
        if (col != w) throw "picture row has the wrong width";
        ++rows;
        col = 0;
        continue;
      }
      u8 colour = 0;
      if (ch != '.') {
        bool found = false;
        for (const Key& k : keys) {
          if (k.mark == ch) {
            colour = k.colour;
            found = true;
          }
        }
        if (!found) throw "picture letter without a colour";
      }
      put(colour);
      ++col;
    }
    if (col != 0) throw "picture must end with a new line";
    if (rows != h) throw "picture has the wrong number of rows";
  }

  constexpr std::array<u8, N> done() const {
    if (used != N) throw "sprite set does not fill its array";
    return b;
  }
};

// The erase twin of a set: same headers, colour 16 wherever the picture has ink.
template <std::size_t N>
constexpr std::array<u8, N> twin(const std::array<u8, N>& pic) {
  std::array<u8, N> out{};
  std::size_t i = 0;
  while (i < N) {
    if (i + 2 > N) throw "broken record header";
    const std::size_t w = pic[i], h = pic[i + 1];
    if (i + 2 + w * h > N) throw "record runs past its array";
    out[i] = pic[i];
    out[i + 1] = pic[i + 1];
    for (std::size_t p = i + 2; p < i + 2 + w * h; ++p) out[p] = pic[p] != 0 ? 16 : 0;
    i += 2 + w * h;
  }
  return out;
}

// Fills every pixel of the record at offset with one colour.
template <std::size_t N>
constexpr void fillrecord(std::array<u8, N>& set, std::size_t offset, u8 colour) {
  const std::size_t n = std::size_t{set[offset]} * set[offset + 1];
  for (std::size_t p = offset + 2; p < offset + 2 + n; ++p) set[p] = colour;
}

// An 8 x 8 tile of colour(x, y).
template <typename F>
constexpr std::array<u8, 66> tile(F colour) {
  std::array<u8, 66> t{8, 8};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) t[2 + y * 8 + x] = colour(x, y);
  return t;
}

constexpr std::array<u8, 66> plaintile(u8 colour) {
  return tile([colour](int, int) { return colour; });
}

// ---- Ship -------------------------------------------------------------------------------

constexpr std::string_view kShipArt = R"(
...hh...
.hhcchh.
hhhcchhh
whwcchwh
wwwhhwww
wwwhhwww
.wwhhww.
wwwwwwww
.wwhhww.
.hhcchh.
hhhcchhh
whwcchwh
)";

constexpr std::array<u8, 98> kShip = [] {
  Set<98> s;
  s.add(8, 12, kShipArt, {{'h', 24}, {'c', 15}, {'w', 64}});
  return s.done();
}();

// Spare-life icon: the ship's front half on the slate row, closed by a bar with two wing
// pixels in the middle.
constexpr std::array<u8, 66> kShip2 = tile([](int x, int y) -> u8 {
  if (y == 7) return (x == 3 || x == 4) ? 64 : 223;
  const u8 p = kShip[2 + y * 8 + x];
  return p != 0 ? p : 223;
});

// ---- Aliens -----------------------------------------------------------------------------

constexpr std::string_view kAlienArmsUp = R"(
b...bbbbb....b
.b..bebeb...b.
..b.bbbbb..b..
..bbbeeebbbb..
..bbbbbbbbbb..
..bbbbbbbbbb..
...bb....bb...
...bb.........
)";

constexpr std::string_view kAlienArmsOut = R"(
....bbbbb.....
....bebeb.....
....bbbbb.....
bbbbbeeebbbbbb
b.bbbbbbbbbb.b
..bbbbbbbbbb..
...bb....bb...
.........bb...
)";

struct Kind {
  u8 body, eyes;
};
// yellow, green, red, blue, bouncer
constexpr Kind kKinds[5] = {{41, 61}, {140, 61}, {61, 41}, {63, 61}, {46, 61}};

constexpr std::array<u8, 1140> kAliens = [] {
  Set<1140> s;
  for (std::string_view pose : {kAlienArmsUp, kAlienArmsOut})
    for (const Kind& k : kKinds) s.add(14, 8, pose, {{'b', k.body}, {'e', k.eyes}});
  return s.done();
}();

// Green aliens blacken their whole rectangle when erased.
constexpr std::array<u8, 1140> kAlienSpace = [] {
  std::array<u8, 1140> t = twin(kAliens);
  fillrecord(t, 114, 16);
  fillrecord(t, 684, 16);
  return t;
}();

// ---- Bomb -------------------------------------------------------------------------------

constexpr std::string_view kBombArt = R"(
.dddd.
dddddd
dddddd
dddddd
dddddd
.dddd.
)";

constexpr std::array<u8, 38> kBombDisc = [] {
  Set<38> s;
  s.add(6, 6, kBombArt, {{'d', 61}});
  return s.done();
}();

// The running pixel, clockwise round the inner ring, one step per frame (column, row).
constexpr int kBombSpark[8][2] = {{1, 2}, {2, 1}, {3, 1}, {4, 2}, {4, 3}, {3, 4}, {2, 4}, {1, 3}};

constexpr std::array<u8, 304> kBombs = [] {
  std::array<u8, 304> t{};
  for (int f = 0; f < 8; ++f) {
    for (int i = 0; i < 38; ++i) t[f * 38 + i] = kBombDisc[i];
    t[f * 38 + 2 + kBombSpark[f][1] * 6 + kBombSpark[f][0]] = 41;
  }
  return t;
}();

// ---- Shots ------------------------------------------------------------------------------
// Shaft 's', tip 't', cross-bar 's' one pixel behind the tip.

constexpr std::array<u8, 232> kShots = [] {
  Set<232> s;
  const std::initializer_list<Key> keys = {{'s', 11}, {'t', 12}};
  s.add(6, 3, R"(
....s.
ssssst
....s.
)",
        keys);  // right
  s.add(6, 3, R"(
.s....
tsssss
.s....
)",
        keys);  // left
  s.add(3, 6, R"(
.t.
sss
.s.
.s.
.s.
.s.
)",
        keys);  // up
  s.add(3, 6, R"(
.s.
.s.
.s.
.s.
sss
.t.
)",
        keys);  // down
  s.add(6, 6, R"(
...s.t
....s.
...s.s
..s...
.s....
s.....
)",
        keys);  // up-right
  s.add(6, 6, R"(
s.....
.s....
..s...
...s.s
....s.
...s.t
)",
        keys);  // down-right
  s.add(6, 6, R"(
.....s
....s.
...s..
s.s...
.s....
t.s...
)",
        keys);  // down-left
  s.add(6, 6, R"(
t.s...
.s....
s.s...
...s..
....s.
.....s
)",
        keys);  // up-left
  return s.done();
}();

// ---- Hostages ---------------------------------------------------------------------------

constexpr std::array<u8, 174> kHumans = [] {
  Set<174> s;
  s.add(7, 8, R"(
..hhh..
..fff..
...b...
aaabaaa
...b...
..b.b..
..b.b..
.aa.aa.
)",
        {{'h', 55}, {'f', 78}, {'b', 65}, {'a', 87}});  // ordinary hostage
  s.add(7, 8, R"(
..rrr..
.rrwrr.
..rrr..
rrrrrrr
rrrwrrr
.rrrrr.
.rr.rr.
rrr.rrr
)",
        {{'r', 1}, {'w', 15}});  // red hostage
  s.add(7, 8, R"(
..www..
.wwwww.
.wewew.
.wwwww.
..wew..
ww...ww
..www..
ww...ww
)",
        {{'w', 15}, {'e', 61}});  // converted hostage
  return s.done();
}();

// ---- Rescue digits ----------------------------------------------------------------------
// 3 x 5 digits set into columns 2..4, rows 3..7 of a 7 x 8 cell.

constexpr std::string_view kDigits[5] = {
    ".#.##..#..#.###",  // 1
    "###..#####..###",  // 2
    "###..#.##..####",  // 3
    "#.##.####..#..#",  // 4
    "####..###..####",  // 5
};

constexpr std::array<u8, 290> kRescue = [] {
  Set<290> s;
  for (std::string_view d : kDigits) {
    if (d.size() != 15) throw "digit must be 3 x 5";
    s.header(7, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 7; ++x) {
        const bool in = x >= 2 && x <= 4 && y >= 3;
        s.put(in && d[(y - 3) * 3 + (x - 2)] == '#' ? 61 : 0);
      }
  }
  return s.done();
}();

// ---- Tiles ------------------------------------------------------------------------------

// Electric obstacle: white on the even squares, red and green alternating on the odd ones.
constexpr std::array<u8, 66> kWhitespace = tile([](int x, int y) -> u8 {
  const int d = x + y;
  if (d % 2 == 0) return 63;
  return (d / 2) % 2 == 0 ? 1 : 2;
});

constexpr std::array<u8, 66> kUnderline = tile([](int x, int y) -> u8 {
  if (y < 7) return 69;
  return (x == 0 || x == 7) ? 11 : 12;
});

// ---- Palette ----------------------------------------------------------------------------

struct Rgb {
  u8 r, g, b;
};

struct Pal {
  std::array<u8, 768> p{};

  constexpr void set(int i, Rgb c) {
    if (c.r > 63 || c.g > 63 || c.b > 63) throw "palette value above 63";
    p[i * 3] = c.r;
    p[i * 3 + 1] = c.g;
    p[i * 3 + 2] = c.b;
  }

  // n entries from `from` to `to`, evenly spaced, rounded.
  constexpr void ramp(int first, int n, Rgb from, Rgb to) {
    auto mix = [n](int a, int b, int i) {
      return static_cast<u8>((a * (n - 1 - i) + b * i + (n - 1) / 2) / (n - 1));
    };
    for (int i = 0; i < n; ++i)
      set(first + i, {mix(from.r, to.r, i), mix(from.g, to.g, i), mix(from.b, to.b, i)});
  }

  // n entries going once round the colour wheel between components lo and hi.
  constexpr void hues(int first, int n, int lo, int hi) {
    for (int i = 0; i < n; ++i) {
      const int t = i * 6 * 64 / n;
      const int f = t % 64;
      const int up = lo + (hi - lo) * f / 64;
      const int down = hi - (hi - lo) * f / 64;
      int r = 0, g = 0, b = 0;
      switch (t / 64) {
        case 0:
          r = hi, g = up, b = lo;
          break;
        case 1:
          r = down, g = hi, b = lo;
          break;
        case 2:
          r = lo, g = hi, b = up;
          break;
        case 3:
          r = lo, g = down, b = hi;
          break;
        case 4:
          r = up, g = lo, b = hi;
          break;
        default:
          r = hi, g = lo, b = down;
          break;
      }
      set(first + i, {static_cast<u8>(r), static_cast<u8>(g), static_cast<u8>(b)});
    }
  }
};

constexpr std::array<u8, 768> kPaly = [] {
  Pal q;
  // Basic colours.
  constexpr Rgb basic[16] = {{0, 0, 0},    {42, 0, 0},   {0, 42, 0},   {0, 0, 42},
                             {0, 42, 42},  {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                             {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {50, 50, 51},
                             {34, 34, 34}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) q.set(i, basic[i]);
  // Grey ramp.
  constexpr u8 greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) q.set(16 + i, {greys[i], greys[i], greys[i]});
  // Short ramps.
  q.ramp(32, 7, {12, 14, 20}, {44, 48, 56});  // blue-greys
  q.ramp(39, 7, {63, 60, 24}, {30, 20, 4});   // yellows to browns
  q.ramp(46, 7, {47, 1, 54}, {14, 0, 18});    // purples
  q.ramp(53, 5, {50, 30, 12}, {14, 7, 2});    // browns
  q.ramp(58, 5, {63, 24, 24}, {32, 0, 0});    // reds
  q.ramp(63, 7, {8, 6, 48}, {2, 2, 39});      // blues
  q.ramp(70, 5, {24, 63, 24}, {0, 20, 0});    // greens
  q.ramp(75, 5, {50, 28, 8}, {20, 8, 0});     // dark oranges
  q.ramp(80, 8, {63, 44, 12}, {26, 6, 0});    // oranges
  constexpr Rgb pastels[8] = {{63, 48, 48}, {63, 60, 46}, {48, 63, 48}, {46, 60, 63},
                              {48, 48, 63}, {60, 48, 63}, {56, 56, 56}, {63, 54, 40}};
  for (int i = 0; i < 8; ++i) q.set(88 + i, pastels[i]);
  q.hues(96, 80, 14, 42);  // muted hues
  q.hues(176, 72, 0, 16);  // dark hues
  for (int i = 248; i <= 252; ++i) q.set(i, {0, 0, 0});
  q.set(253, {14, 8, 16});
  q.set(254, {14, 8, 16});
  // The colours the pictures and the font are drawn in.
  q.set(41, {58, 53, 16});
  q.set(46, {47, 1, 54});
  q.set(55, {31, 17, 6});
  q.set(61, {48, 0, 0});
  q.set(63, {8, 6, 48});
  q.set(64, {15, 12, 63});
  q.set(65, {34, 29, 63});
  q.set(69, {2, 2, 39});
  q.set(78, {26, 11, 0});
  q.set(87, {26, 6, 0});
  q.set(140, {0, 31, 0});
  q.set(223, {8, 10, 16});
  q.set(255, {63, 63, 63});
  return q.p;
}();

constexpr std::array<u8, 3> kStreamerHead = {1, 1, 255};
constexpr std::array<u8, 3> kStreamerBody = {1, 1, 61};

// Erase twins and plain tiles.
constexpr auto kStreamerSpace = twin(kStreamerHead);
constexpr auto kBombSpace = twin(kBombDisc);
constexpr auto kFireSpace = twin(kShots);
constexpr auto kRescueSpace = twin(kRescue);
constexpr auto kHumanSpace = twin(kHumans);
constexpr auto kShipSpace = twin(kShip);
constexpr auto kSpace = plaintile(0);
constexpr auto kGreenspace = plaintile(61);
constexpr auto kGrayspace = plaintile(223);
constexpr auto kRedspace = plaintile(61);
constexpr auto kBluespace = plaintile(69);

template <std::size_t N>
constexpr bool same(const u8 (&a)[N], const std::array<u8, N>& b) {
  for (std::size_t i = 0; i < N; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

// The arrays themselves. Their definitions list every element: the ZX_E<n>(a, i) macros
// expand to a[i], ..., a[i + n - 1], and each definition is checked against its source.
#define ZX_E1(a, i) a[i]
#define ZX_E2(a, i) ZX_E1(a, i), ZX_E1(a, (i) + 1)
#define ZX_E4(a, i) ZX_E2(a, i), ZX_E2(a, (i) + 2)
#define ZX_E8(a, i) ZX_E4(a, i), ZX_E4(a, (i) + 4)
#define ZX_E16(a, i) ZX_E8(a, i), ZX_E8(a, (i) + 8)
#define ZX_E32(a, i) ZX_E16(a, i), ZX_E16(a, (i) + 16)
#define ZX_E64(a, i) ZX_E32(a, i), ZX_E32(a, (i) + 32)
#define ZX_E128(a, i) ZX_E64(a, i), ZX_E64(a, (i) + 64)
#define ZX_E256(a, i) ZX_E128(a, i), ZX_E128(a, (i) + 128)
#define ZX_E512(a, i) ZX_E256(a, i), ZX_E256(a, (i) + 256)
#define ZX_E1024(a, i) ZX_E512(a, i), ZX_E512(a, (i) + 512)

#define ZX_A3(a) ZX_E2(a, 0), ZX_E1(a, 2)
#define ZX_A38(a) ZX_E32(a, 0), ZX_E4(a, 32), ZX_E2(a, 36)
#define ZX_A66(a) ZX_E64(a, 0), ZX_E2(a, 64)
#define ZX_A98(a) ZX_E64(a, 0), ZX_E32(a, 64), ZX_E2(a, 96)
#define ZX_A174(a) ZX_E128(a, 0), ZX_E32(a, 128), ZX_E8(a, 160), ZX_E4(a, 168), ZX_E2(a, 172)
#define ZX_A232(a) ZX_E128(a, 0), ZX_E64(a, 128), ZX_E32(a, 192), ZX_E8(a, 224)
#define ZX_A290(a) ZX_E256(a, 0), ZX_E32(a, 256), ZX_E2(a, 288)
#define ZX_A304(a) ZX_E256(a, 0), ZX_E32(a, 256), ZX_E16(a, 288)
#define ZX_A768(a) ZX_E512(a, 0), ZX_E256(a, 512)
#define ZX_A1140(a) \
  ZX_E1024(a, 0), ZX_E64(a, 1024), ZX_E32(a, 1088), ZX_E16(a, 1120), ZX_E4(a, 1136)

#define ZX_DEFINE(name, n, src)                    \
  constexpr std::uint8_t name[n] = {ZX_A##n(src)}; \
  static_assert(same(name, src), #name " differs from its source")

ZX_DEFINE(streamerchar1, 3, kStreamerHead);
ZX_DEFINE(streamerchar2, 3, kStreamerBody);
ZX_DEFINE(streamerspace, 3, kStreamerSpace);
ZX_DEFINE(bombchar, 304, kBombs);
ZX_DEFINE(bombspace, 38, kBombSpace);
ZX_DEFINE(firechar, 232, kShots);
ZX_DEFINE(firespace, 232, kFireSpace);
ZX_DEFINE(alienchars, 1140, kAliens);
ZX_DEFINE(alienspace, 1140, kAlienSpace);
ZX_DEFINE(rescuechar, 290, kRescue);
ZX_DEFINE(rescuespace, 290, kRescueSpace);
ZX_DEFINE(humanchar, 174, kHumans);
ZX_DEFINE(humanspace, 174, kHumanSpace);
ZX_DEFINE(ship, 98, kShip);
ZX_DEFINE(ship2, 66, kShip2);
ZX_DEFINE(shipspace, 98, kShipSpace);
ZX_DEFINE(space, 66, kSpace);
ZX_DEFINE(greenspace, 66, kGreenspace);
ZX_DEFINE(whitespace, 66, kWhitespace);
ZX_DEFINE(grayspace, 66, kGrayspace);
ZX_DEFINE(redspace, 66, kRedspace);
ZX_DEFINE(bluespace, 66, kBluespace);
ZX_DEFINE(underline, 66, kUnderline);
ZX_DEFINE(paly, 768, kPaly);

// The one picture that is not constant; all colour 0.
constinit std::uint8_t pallspace[66] = {8, 8};

}  // namespace game
