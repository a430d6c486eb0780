// The masked blitter against a plain per-pixel reference, on random records and screens.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "grf/grf.h"

namespace {

void reference(int x, int y, const std::vector<std::uint8_t>& rec, std::vector<std::uint8_t>& scr) {
  if (x < 0 || x > 312 || y < 0 || y > 192) return;
  const int w = rec[0], h = rec[1];
  for (int r = 0; r < h && y + r < 200; ++r)
    for (int c = 0; c < w && x + c < 320; ++c)
      if (rec[2 + r * w + c] != 0) scr[(y + r) * 320 + x + c] = rec[2 + r * w + c];
}

TEST(Masked, MatchesThePerPixelRule) {
  std::mt19937 rng(7);
  std::vector<std::uint8_t> background(64000);
  for (auto& p : background) p = static_cast<std::uint8_t>(rng());
  for (int round = 0; round < 2000; ++round) {
    const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 12);
    std::vector<std::uint8_t> rec{static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(h)};
    const unsigned holes = rng() % 4;  // from no transparency to mostly transparent
    for (int i = 0; i < w * h; ++i)
      rec.push_back(rng() % 4 < holes ? 0 : static_cast<std::uint8_t>(1 + rng() % 255));
    std::vector<std::uint8_t> scr = background, want = background;
    // Mostly near the right and bottom edges, where records are cut.
    const int x = round % 2 ? 280 + static_cast<int>(rng() % 40) : static_cast<int>(rng() % 320);
    const int y = round % 3 ? 185 + static_cast<int>(rng() % 15) : static_cast<int>(rng() % 200);
    grf::sprxy(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), rec.data(), scr.data());
    reference(x, y, rec, want);
    ASSERT_EQ(scr, want) << "w " << w << " h " << h << " at " << x << "," << y;
  }
}

}  // namespace
