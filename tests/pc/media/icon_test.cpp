#include "pc/media/icon.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "pc/media/png.h"

namespace pc {
namespace {

// A 2 x 3 sprite: colour 1 in the corners, 0 (transparent) elsewhere, 2 in the middle.
constexpr std::array<std::uint8_t, 8> kSprite = {2, 3, 1, 0, 0, 2, 0, 1};

std::array<std::uint8_t, 768> palette() {
  std::array<std::uint8_t, 768> dac{};
  dac[3] = 63;                   // 1: red
  dac[7] = 21;                   // 2: dark green
  dac[0] = dac[1] = dac[2] = 9;  // 0 is never shown
  return dac;
}

struct Rgba {
  int r, g, b, a;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

Rgba at(const std::vector<std::uint8_t>& px, int size, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * size + x) * 4;
  return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

TEST(Icon, WholeStepsCentredAndSharp) {
  const auto dac = palette();
  const SpriteIcon icon{kSprite.data(), dac.data()};
  // 16 / 3 = 5 steps: 10 x 15 pixels at (3, 0).
  const auto px = icon_rgba(icon, 16);
  ASSERT_EQ(px.size(), 16u * 16 * 4);
  const Rgba clear{0, 0, 0, 0}, red{255, 0, 0, 255}, green{0, 85, 0, 255};
  EXPECT_EQ(at(px, 16, 2, 0), clear);
  EXPECT_EQ(at(px, 16, 3, 0), red);
  EXPECT_EQ(at(px, 16, 7, 4), red);  // the corner block's far pixel, no blending
  EXPECT_EQ(at(px, 16, 8, 0), clear);
  EXPECT_EQ(at(px, 16, 8, 5), green);
  EXPECT_EQ(at(px, 16, 12, 9), green);
  EXPECT_EQ(at(px, 16, 13, 9), clear);
  EXPECT_EQ(at(px, 16, 12, 14), red);
  EXPECT_EQ(at(px, 16, 12, 15), clear);
  int opaque = 0;
  for (std::size_t i = 3; i < px.size(); i += 4) opaque += px[i] == 255;
  EXPECT_EQ(opaque, 3 * 25);

  // Smaller than the sprite: one step, centred as well as it can be (cut at the edges).
  const auto tiny = icon_rgba(icon, 2);
  ASSERT_EQ(tiny.size(), 2u * 2 * 4);
  EXPECT_EQ(at(tiny, 2, 0, 0), red);
  EXPECT_EQ(at(tiny, 2, 1, 0), clear);
}

TEST(Icon, SvgHasEachColourAsRunsOfSquaresCentred) {
  const auto dac = palette();
  // 3 x 2: a square of 3, the rows at 0 (as icon_rgba centres them, rounding down).
  constexpr std::array<std::uint8_t, 8> kWide = {3, 2, 1, 1, 0, 2, 1, 1};
  EXPECT_EQ(icon_svg(SpriteIcon{kWide.data(), dac.data()}),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 3 3\" "
            "shape-rendering=\"crispEdges\">"
            "<path fill=\"#ff0000\" d=\"M0 0h2v1h-2zM1 1h2v1h-2z\"/>"
            "<path fill=\"#005500\" d=\"M0 1h1v1h-1z\"/></svg>\n");
  // 1 x 3: moved right by one, the transparent pixel left out.
  constexpr std::array<std::uint8_t, 5> kTall = {1, 3, 1, 0, 2};
  EXPECT_EQ(icon_svg(SpriteIcon{kTall.data(), dac.data()}),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 3 3\" "
            "shape-rendering=\"crispEdges\">"
            "<path fill=\"#ff0000\" d=\"M1 0h1v1h-1z\"/>"
            "<path fill=\"#005500\" d=\"M1 2h1v1h-1z\"/></svg>\n");
}

TEST(Icon, NothingToMake) {
  const auto dac = palette();
  EXPECT_TRUE(icon_rgba(SpriteIcon{}, 16).empty());
  EXPECT_TRUE(icon_rgba(SpriteIcon{kSprite.data(), dac.data()}, 0).empty());
  const std::uint8_t empty[2] = {0, 4};
  EXPECT_TRUE(icon_rgba(SpriteIcon{empty, dac.data()}, 16).empty());
  EXPECT_TRUE(icon_svg(SpriteIcon{}).empty());
  EXPECT_TRUE(icon_svg(SpriteIcon{empty, dac.data()}).empty());
}

unsigned le(const std::string& s, std::size_t at, int bytes) {
  unsigned v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v * 256 + static_cast<unsigned char>(s.at(at + i));
  return v;
}

TEST(Icon, IcoFileHoldsEachSizeAsPng) {
  const auto dac = palette();
  const SpriteIcon icon{kSprite.data(), dac.data()};
  const std::vector<int> sizes = {16, 48, 256};
  const std::string ico = ico_file(icon, sizes);
  ASSERT_GE(ico.size(), 6u + 16 * 3);
  EXPECT_EQ(le(ico, 0, 2), 0u);
  EXPECT_EQ(le(ico, 2, 2), 1u);  // an icon
  EXPECT_EQ(le(ico, 4, 2), 3u);
  std::size_t next = 6 + 16 * 3;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    const std::size_t e = 6 + 16 * i;
    const unsigned side = sizes[i] == 256 ? 0 : sizes[i];
    EXPECT_EQ(le(ico, e, 1), side);
    EXPECT_EQ(le(ico, e + 1, 1), side);
    EXPECT_EQ(le(ico, e + 6, 2), 32u);
    const unsigned length = le(ico, e + 8, 4), offset = le(ico, e + 12, 4);
    // The images follow each other with no gap, each the PNG of that size's pixels.
    EXPECT_EQ(offset, next);
    const auto rgba = icon_rgba(icon, sizes[i]);
    EXPECT_EQ(ico.substr(offset, length), encode_rgba_png(rgba.data(), sizes[i], sizes[i]));
    next = offset + length;
  }
  EXPECT_EQ(next, ico.size());
}

TEST(Icon, NoIcoFileOutOfRange) {
  const auto dac = palette();
  const SpriteIcon icon{kSprite.data(), dac.data()};
  EXPECT_TRUE(ico_file(icon, {}).empty());
  EXPECT_TRUE(ico_file(icon, {16, 257}).empty());
  EXPECT_TRUE(ico_file(icon, {0}).empty());
  EXPECT_TRUE(ico_file(SpriteIcon{}, {16}).empty());
}

}  // namespace
}  // namespace pc
