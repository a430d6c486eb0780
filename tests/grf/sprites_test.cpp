// The blitters, capture and double-size draw.
#include <string>
#include <vector>

#include "grf/grf.h"
#include "tests/grf/screen.h"

namespace {

// Builds sprite records in memory, a width byte and a height byte followed by the pixels row by
// row, and draws them on guarded Screen buffers. The Blitter tests run once for sprxy and once for
// super_sprxy, which share position and clipping rules but differ on colour 0. The Makesprite
// tests go the other way, from screen to record, and one feeds its record back to super_sprxy. The
// Enlarge tests cover the double-size draw with its colour offset.
constexpr std::uint8_t kBg = 7;

// A record whose pixel (c, r) is first + r * w + c (mod 256), or fill when given.
std::vector<std::uint8_t> record(int w, int h, int first = 1) {
  std::vector<std::uint8_t> r{static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(h)};
  // Values wrap after 255, so a large record also contains zeros, which sprxy does not draw.
  for (int i = 0; i < w * h; ++i) r.push_back(static_cast<std::uint8_t>(first + i));
  return r;
}

std::vector<std::uint8_t> solid(int w, int h, std::uint8_t colour) {
  // Two header bytes come before the pixels; they start out as colour and are overwritten below.
  std::vector<std::uint8_t> r(2 + static_cast<std::size_t>(w * h), colour);
  r[0] = static_cast<std::uint8_t>(w);
  r[1] = static_cast<std::uint8_t>(h);
  return r;
}

using Blit = void (*)(std::int16_t, std::int16_t, const std::uint8_t*, std::uint8_t*);

// Both functions have the same signature, so one pointer type carries either through the shared
// tests.
struct BlitCase {
  std::string name;
  Blit blit;
  friend void PrintTo(const BlitCase& c, std::ostream* os) { *os << c.name; }
};

class Blitter : public ::testing::TestWithParam<BlitCase> {};

// The start must lie within columns 0 to 312 and rows 0 to 192, or nothing is drawn, not even the
// part that would be visible. The limit does not follow the record's width: ClipsTheFarEdges draws
// a 14 wide record at column 312.
TEST_P(Blitter, CornerTestIsAllOrNothing) {
  const auto tile = solid(8, 8, 9);
  Screen s(kBg);
  GetParam().blit(312, 192, tile.data(), s.mem());
  EXPECT_TRUE(onlyrect(s, 312, 192, 319, 199, 9, kBg));
  for (auto [x, y] : {std::pair{313, 0}, {-1, 0}, {0, 193}, {0, -1}, {-32768, 5}, {5, 32767}}) {
    Screen t(kBg);
    GetParam().blit(x, y, tile.data(), t.mem());
    EXPECT_TRUE(onlyrect(t, 0, 0, -1, -1, 0, kBg)) << x << "," << y;
  }
}

TEST_P(Blitter, DrawsRowByRow) {
  // The pixels run from 20 to 34, clear of 0, which sprxy would skip, and of 7, which countnot
  // would miss.
  const auto rec = record(5, 3, 20);
  Screen s(kBg);
  GetParam().blit(100, 50, rec.data(), s.mem());
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(s.at(100 + c, 50 + r), 20 + r * 5 + c);
  EXPECT_EQ(s.countnot(kBg), 15);
}

// Records whose corner passes the test but whose far edge would leave the buffer are cut
// at the edge; the visible pixels are the record's own, column for column.
TEST_P(Blitter, ClipsTheFarEdges) {
  struct Case {
    int w, h, x, y;
  };
  // A 14 wide record at column 312 shows its first 8 columns; the 200 x 40 one at (200, 180) shows
  // 120 columns and 20 rows.
  for (const Case& c : {Case{14, 8, 312, 192}, Case{8, 255, 0, 192}, Case{255, 255, 312, 0},
                        Case{255, 255, 0, 0}, Case{200, 40, 200, 180}}) {
    const auto rec = record(c.w, c.h, 1);
    Screen s(kBg);
    GetParam().blit(c.x, c.y, rec.data(), s.mem());
    ASSERT_TRUE(s.guardsintact()) << c.w << "x" << c.h;
    int drawn = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const int rc = x - c.x, rr = y - c.y;
        if (rc >= 0 && rc < c.w && rr >= 0 && rr < c.h) {
          // The row step is the record's full width, even when only part of the row is visible.
          const auto want = rec[2 + rr * c.w + rc];
          // The masked blitter leaves these pixels alone, so there is no drawn value to compare.
          if (want == 0 && GetParam().blit == grf::sprxy) continue;
          ASSERT_EQ(s.at(x, y), want) << c.w << "x" << c.h << " at " << x << "," << y;
          ++drawn;
        } else {
          ASSERT_EQ(s.at(x, y), kBg) << c.w << "x" << c.h << " at " << x << "," << y;
        }
      }
    // Guards against a case that passes because no record pixel was compared at all.
    EXPECT_GT(drawn, 0);
  }
}

TEST_P(Blitter, EmptyRecordsDrawNothing) {
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {0, 0}}) {
    // Only the header: reading a pixel would be caught by the address sanitizer.
    const std::vector<std::uint8_t> rec{static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(h)};
    Screen s(kBg);
    GetParam().blit(10, 10, rec.data(), s.mem());
    EXPECT_TRUE(onlyrect(s, 0, 0, -1, -1, 0, kBg));
  }
}

INSTANTIATE_TEST_SUITE_P(Grf, Blitter,
                         ::testing::Values(BlitCase{"sprxy", grf::sprxy},
                                           BlitCase{"super_sprxy", grf::super_sprxy}),
                         [](const auto& info) { return info.param.name; });

TEST(Sprxy, ColourZeroIsTransparentOnlyForTheMaskedBlitter) {
  // Two rows of two pixels, with colour 0 at the top left and bottom right.
  const std::vector<std::uint8_t> rec{2, 2, 0, 5, 6, 0};
  Screen s(kBg);
  grf::sprxy(10, 10, rec.data(), s.mem());
  EXPECT_EQ(s.at(10, 10), kBg);
  EXPECT_EQ(s.at(11, 10), 5);
  EXPECT_EQ(s.at(10, 11), 6);
  EXPECT_EQ(s.at(11, 11), kBg);
  Screen t(kBg);
  grf::super_sprxy(10, 10, rec.data(), t.mem());
  EXPECT_EQ(t.at(10, 10), 0);
  EXPECT_EQ(t.at(11, 11), 0);
}

// The twin has zeros exactly where the picture has them, so the second draw covers every ink pixel
// with 16 and touches no other; pixels under the zeros keep their old values through both draws.
TEST(Sprxy, EraseTwinRestoresTheBackground) {
  Screen s;
  for (int i = 0; i < Screen::kBytes; ++i) s.mem()[i] = static_cast<std::uint8_t>(i * 7);
  const auto before = s.pixels();
  const std::vector<std::uint8_t> pic{3, 2, 0, 40, 41, 42, 0, 43};
  const std::vector<std::uint8_t> twin{3, 2, 0, 16, 16, 16, 0, 16};
  grf::sprxy(100, 60, pic.data(), s.mem());
  grf::sprxy(100, 60, twin.data(), s.mem());
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int rc = x - 100, rr = y - 60;
      const bool ink = rc >= 0 && rc < 3 && rr >= 0 && rr < 2 && pic[2 + rr * 3 + rc] != 0;
      ASSERT_EQ(s.at(x, y), ink ? 16 : before[y * 320 + x]) << x << "," << y;
    }
}

TEST(Sprxy, FramesOfASetAreAddressedByByteOffset) {
  std::vector<std::uint8_t> set;
  for (int f = 0; f < 8; ++f) {
    const auto frame = solid(6, 6, static_cast<std::uint8_t>(50 + f));
    set.insert(set.end(), frame.begin(), frame.end());
  }
  Screen s(kBg);
  // A 6 x 6 frame takes 2 + 36 = 38 bytes, so frame 3 starts at byte 114 and has colour 50 + 3.
  grf::sprxy(0, 0, set.data() + 3 * 38, s.mem());
  EXPECT_TRUE(onlyrect(s, 0, 0, 5, 5, 53, kBg));
}

TEST(Makesprite, CapturesTheRectangle) {
  Screen s;
  // 320 is not a multiple of 251, so the pattern shifts from row to row and a wrong row step shows
  // up.
  for (int i = 0; i < Screen::kBytes; ++i) s.mem()[i] = static_cast<std::uint8_t>(i % 251);
  std::vector<std::uint8_t> out(80, 0xEE);
  grf::makesprite(0, 0, 7, 7, s.mem(), out.data());
  EXPECT_EQ(out[0], 8);
  EXPECT_EQ(out[1], 8);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_EQ(out[2 + r * 8 + c], s.at(c, r));
  EXPECT_EQ(out[66], 0xEE);  // 66 bytes, no more
}

TEST(Makesprite, RoundTripsThroughTheOpaqueBlitter) {
  Screen s;
  for (int i = 0; i < Screen::kBytes; ++i) s.mem()[i] = static_cast<std::uint8_t>(i % 253);
  // Both corners are inclusive: 319 - 300 + 1 = 20 columns and 199 - 191 + 1 = 9 rows.
  std::vector<std::uint8_t> rec(2 + 20 * 9);
  grf::makesprite(300, 191, 319, 199, s.mem(), rec.data());
  ASSERT_EQ(rec[0], 20);
  ASSERT_EQ(rec[1], 9);
  Screen t(kBg);
  // The opaque blitter is needed because the captured pixels may include 0, which sprxy would
  // leave as background.
  grf::super_sprxy(3, 4, rec.data(), t.mem());
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 20; ++c) EXPECT_EQ(t.at(3 + c, 4 + r), s.at(300 + c, 191 + r));
}

TEST(Makesprite, WidthAbove255KeepsItsLowByteButCopiesEveryPixel) {
  Screen s;
  for (int x = 0; x < 320; ++x) s.set(x, 3, static_cast<std::uint8_t>(x));
  std::vector<std::uint8_t> rec(2 + 300 + 1, 0xEE);
  grf::makesprite(10, 3, 309, 3, s.mem(), rec.data());
  // The header holds 44, though 300 pixels follow. The buffer must be sized from the rectangle,
  // not from the width byte.
  EXPECT_EQ(rec[0], 300 - 256);
  EXPECT_EQ(rec[1], 1);
  EXPECT_EQ(rec[2], 10);
  EXPECT_EQ(rec[301], static_cast<std::uint8_t>(309));
  EXPECT_EQ(rec[302], 0xEE);
}

// A rectangle that leaves the buffer is skipped whole, not clipped, and even the header stays
// unwritten. The last case is 65536 columns wide, which 16 bits would turn into 0.
TEST(Makesprite, SkipsEmptyAndOutOfBufferRectangles) {
  struct Case {
    int x1, y1, x2, y2;
  };
  Screen s(kBg);
  for (const Case& c : {Case{5, 0, 4, 3}, Case{0, 5, 3, 4}, Case{-1, 0, 3, 3}, Case{0, -1, 3, 3},
                        Case{310, 0, 320, 3}, Case{0, 190, 3, 200}, Case{-32768, 0, 32767, 0}}) {
    std::vector<std::uint8_t> rec(16, 0xEE);
    grf::makesprite(c.x1, c.y1, c.x2, c.y2, s.mem(), rec.data());
    EXPECT_EQ(rec, std::vector<std::uint8_t>(16, 0xEE))
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

// Only 96 to 102 take the offset, both ends included; 95 and 103 stay as they are. The sum is
// stored as a byte: 96 - 100 = -4 becomes 252, and 102 + 127 = 229.
TEST(Enlarge, ShiftsColours96To102) {
  struct Case {
    std::uint8_t pixel;
    std::int8_t offset;
    std::uint8_t drawn;
  };
  for (const Case& c :
       {Case{100, 3, 103}, Case{103, 3, 103}, Case{102, -60, 42}, Case{96, 1, 97}, Case{95, 1, 95},
        Case{102, 127, 229}, Case{96, -100, 252}, Case{255, 5, 255}}) {
    const std::vector<std::uint8_t> rec{1, 1, c.pixel};
    Screen s(kBg);
    grf::enlargexy(40, 30, rec.data(), c.offset, s.mem());
    EXPECT_TRUE(onlyrect(s, 40, 30, 41, 31, c.drawn, kBg)) << int(c.pixel) << "+" << int(c.offset);
  }
}

TEST(Enlarge, DoublesEachPixelAndSkipsColourZero) {
  const std::vector<std::uint8_t> rec{3, 2, 1, 0, 2, 3, 4, 0};
  Screen s(kBg);
  grf::enlargexy(10, 20, rec.data(), 0, s.mem());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      const auto p = rec[2 + r * 3 + c];
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          EXPECT_EQ(s.at(10 + 2 * c + dx, 20 + 2 * r + dy), p ? p : kBg);
    }
  // Four of the six pixels are not 0, and each fills a 2 x 2 block.
  EXPECT_EQ(s.countnot(kBg), 4 * 4);
}

TEST(Enlarge, ClipsEveryBlockAndHandlesWideRecords) {
  const auto block = solid(3, 3, 9);
  Screen s(kBg);
  grf::enlargexy(318, 198, block.data(), 0, s.mem());
  EXPECT_TRUE(onlyrect(s, 318, 198, 319, 199, 9, kBg));
  Screen t(kBg);
  grf::enlargexy(-3, -3, block.data(), 0, t.mem());
  // The 3 x 3 record doubles to 6 x 6, covering -3 to 2. Its middle column spans -1 and 0, so
  // clipping must cut through a block and not drop it whole.
  EXPECT_TRUE(onlyrect(t, 0, 0, 2, 2, 9, kBg));
  Screen u(kBg);  // wider than the 8-bit column counter of the original could step
  const auto wide = solid(200, 1, 9);
  grf::enlargexy(0, 198, wide.data(), 0, u.mem());
  // 200 pixels double to 400 columns, of which 320 fit.
  EXPECT_TRUE(onlyrect(u, 0, 198, 319, 199, 9, kBg));
}

}  // namespace
