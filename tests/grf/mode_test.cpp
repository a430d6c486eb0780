// Mode, palette and the copy to video memory, through a machine with a quiet host.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "grf/grf.h"
#include "pc/machine.h"
#include "tests/support/test_host.h"

namespace {

// GoogleTest builds a new fixture for each test, so m and host are not shared between tests. The
// grf calls take no machine and act on m.
class Mode : public ::testing::Test, protected zxtest::TestMachine {};

TEST_F(Mode, SetVgaClearsTheScreenAndSetTxtLeaves) {
  // Dirty the memory first, or the check for zeros could pass without any clearing.
  std::fill(m.vram(), m.vram() + pc::kScreenBytes, 5);
  grf::g_SetVGA();
  EXPECT_TRUE(m.graphics());
  EXPECT_TRUE(std::all_of(m.screen().begin(), m.screen().end(), [](auto b) { return b == 0; }));
  grf::g_SetTxt();
  EXPECT_FALSE(m.graphics());
  EXPECT_EQ(host.modes, (std::vector<bool>{true, false}));
}

TEST_F(Mode, PaletteLoadsAll256Colours) {
  std::array<std::uint8_t, 768> p{};
  // Values stay within 0 to 63, the range of a VGA colour component, and neighbours differ, so a
  // shifted load would show.
  for (int i = 0; i < 768; ++i) p[i] = static_cast<std::uint8_t>((i * 5) % 64);
  grf::g_SetVGA();
  grf::setvgapalette(p.data());
  EXPECT_EQ(m.dac(), p);
}

TEST_F(Mode, WindowToVidCopiesRowsInclusiveColumnsExclusive) {
  grf::g_SetVGA();
  std::vector<std::uint8_t> b(pc::kScreenBytes);
  // Never 0, which is what a cleared screen holds. The pattern repeats every 255 bytes, not every
  // 320, so a copy from the row above or below shows too.
  for (int i = 0; i < pc::kScreenBytes; ++i) b[i] = static_cast<std::uint8_t>(1 + i % 255);

  // Left and right are equal, so no column is copied although row 0 is included.
  grf::windowtovid(5, 0, 5, 0, b.data());
  EXPECT_TRUE(std::all_of(m.screen().begin(), m.screen().end(), [](auto v) { return v == 0; }));

  grf::windowtovid(10, 20, 15, 22, b.data());
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool in = x >= 10 && x < 15 && y >= 20 && y <= 22;
      ASSERT_EQ(m.screen()[y * 320 + x], in ? b[y * 320 + x] : 0) << x << "," << y;
    }

  grf::windowtovid(0, 0, 320, 199, b.data());
  EXPECT_TRUE(std::equal(b.begin(), b.end(), m.screen().begin()));
}

TEST_F(Mode, WindowToVidClipsOversizedWindows) {
  grf::g_SetVGA();
  // A buffer of exactly 64,000 bytes: the sanitizer catches any read past it.
  std::vector<std::uint8_t> b(pc::kScreenBytes, 9);
  grf::windowtovid(-100, -100, 1000, 1000, b.data());
  EXPECT_TRUE(std::all_of(m.screen().begin(), m.screen().end(), [](auto v) { return v == 9; }));
  grf::g_SetVGA();
  // Three windows with nothing to copy: right of the screen, below it, and one whose right edge
  // lies left of its left edge.
  grf::windowtovid(320, 0, 400, 199, b.data());
  grf::windowtovid(0, 200, 320, 300, b.data());
  grf::windowtovid(10, 5, 2, 8, b.data());
  EXPECT_TRUE(std::all_of(m.screen().begin(), m.screen().end(), [](auto v) { return v == 0; }));
}

}  // namespace
