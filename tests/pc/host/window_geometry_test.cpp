/*
 * Pins down the arithmetic that places the picture in a window and picks its scales. One group of
 * tests covers the centred 4:3 rectangle and the whole-number enlargement made before the final
 * fit; the other covers the window scale chosen from the desktop's size. The functions depend only
 * on their arguments, so each test is a table of sizes and exact results, with empty and negative
 * sizes among them.
 */
#include "pc/host/window_geometry.h"

#include <gtest/gtest.h>

namespace pc::sdl {
namespace {

TEST(Geometry, OutputRectIsCentred4By3) {
  struct Case {
    int w, h;
    Rect want;
  };
  // The tighter side decides and the other is rounded to nearest: 641 x 479 gives 479 * 4 / 3 =
  // 638.67, so 639 wide, at x = (641 - 639) / 2 = 1.
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1920, 1080, {240, 0, 1440, 1080}},
      {1000, 1000, {0, 125, 1000, 750}},
      {641, 479, {1, 0, 639, 479}},
      {333, 777, {0, 263, 333, 250}},
      {1, 1, {0, 0, 1, 1}},
      {3440, 1440, {760, 0, 1920, 1440}},
      {0, 480, {}},
      {640, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const Rect r = output_rect(c.w, c.h);
    EXPECT_EQ(r, c.want);
    // Rounding up must not push the picture past the window; a negative size counts as 0, to suit
    // the empty rectangle.
    EXPECT_LE(r.x + r.w, std::max(c.w, 0));
    EXPECT_LE(r.y + r.h, std::max(c.h, 0));
  }
}

TEST(Geometry, PrescaleIsTheSmallestIntegerCover) {
  struct Case {
    Rect rect;
    int max_w, max_h;
    Prescale want;
  };
  // Each axis is rounded up on its own from 320 x 200: 1440 / 320 = 4.5 gives 5, and 1080 / 200 =
  // 5.4 gives 6. A maximum of 0 sets no limit; 2048 allows only 2048 / 320 = 6 and 2048 / 200 =
  // 10. The result stays within 1 and kMaxPrescale.
  const Case cases[] = {
      {{0, 0, 320, 240}, 0, 0, {1, 2}},
      {{0, 0, 300, 225}, 0, 0, {1, 2}},
      {{0, 0, 640, 480}, 0, 0, {2, 3}},
      {{240, 0, 1440, 1080}, 0, 0, {5, 6}},
      {{0, 0, 1280, 1000}, 0, 0, {4, 5}},
      {{0, 0, 2880, 2160}, 4096, 4096, {9, 11}},
      {{0, 0, 2880, 2160}, 2048, 2048, {6, 10}},  // the renderer's texture limit wins
      {{0, 0, 20000, 15000}, 0, 0, {kMaxPrescale, kMaxPrescale}},
      {{0, 0, 640, 480}, 100, 100, {1, 1}},
      {{0, 0, 0, 0}, 0, 0, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.w << " x " << c.rect.h << " max " << c.max_w);
    const Prescale p = prescale_for(c.rect, c.max_w, c.max_h);
    EXPECT_EQ(p, c.want);
  }
}

TEST(Geometry, StartScaleFitsNinetyPercentOfTheDesktop) {
  struct Case {
    int w, h, want;
  };
  // Steps are 320 x 240, the tighter axis wins and the result is at least 1. For the width, 90 %
  // of 1423 is 1280, four steps; of 1422 it is 1279, only three.
  const Case cases[] = {
      {1920, 1040, 3},
      {1920, 1200, 4},
      {1024, 768, 2},
      {800, 600, 2},
      {640, 480, 1},
      {320, 200, 1},
      {0, 0, 1},
      {3840, 2160, 8},
      {2560, 1440, 5},
      {1366, 728, 2},
      // 90 % of 1067 rows is 960, four windows' height; of 1066, one row short of it.
      {3000, 1067, 4},
      {3000, 1066, 3},
      {1423, 3000, 4},
      {1422, 3000, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const int n = start_scale(c.w, c.h);
    EXPECT_EQ(n, c.want);
  }
}

TEST(Geometry, LargestScaleFitsTheWholeDesktop) {
  struct Case {
    int w, h, want;
  };
  // Without the 10 % margin 1920 x 1200 reaches 1200 / 240 = 5, where start_scale stops at 4. A
  // desktop too small for one step still gets 1.
  const Case cases[] = {
      {1280, 960, 4},  {1279, 960, 3},  {1280, 959, 3},  // exactly four, and one pixel short
      {1920, 1080, 4}, {1920, 1200, 5}, {3840, 2160, 9}, {1000, 4000, 3}, {4000, 500, 2},
      {320, 240, 1},   {319, 240, 1},   {0, 0, 1},       {-5, 900, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    EXPECT_EQ(largest_scale(c.w, c.h), c.want);
    EXPECT_GE(largest_scale(c.w, c.h), start_scale(c.w, c.h));  // the start size always fits
  }
}

}  // namespace
}  // namespace pc::sdl
