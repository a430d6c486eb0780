// The input services over a machine whose host never delivers anything by itself.
#include "mousey/mousey.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "tests/support/test_host.h"

namespace {

class Mousey : public ::testing::Test, protected zxtest::TestMachine {};

TEST_F(Mousey, InitReportsADriverAndClearsTheCounters) {
  m.add_mouse_motion(30, -4);
  EXPECT_EQ(mousey::initmouse(), 0xFFFF);
  std::int16_t x = 99, y = 99;
  mousey::relpos(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(Mousey, RelposHandsOverTheWholeTravelOnce) {
  mousey::initmouse();
  std::int16_t x = 99, y = 99;
  mousey::relpos(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  m.add_mouse_motion(120, -7);
  m.add_mouse_motion(-20, -300);
  mousey::relpos(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, -307);
  mousey::relpos(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(Mousey, ButtonBits) {
  for (int bits : {0, 1, 2, 3, 4, 7}) {
    m.set_buttons(bits);
    EXPECT_EQ(mousey::readmbutton(), bits);
  }
}

TEST_F(Mousey, ScankeyNeverWaitsAndTakesTheKey) {
  EXPECT_EQ(mousey::scankey(), 0);
  EXPECT_EQ(m.wait_count(), 0u);
  m.push_key(pc::kEscapeKey);
  EXPECT_EQ(mousey::scankey(), 1);
  EXPECT_FALSE(m.key_waiting());
  EXPECT_EQ(mousey::scankey(), 0);
  m.push_key({0, 0x48});  // an extended key: the scan code, not the zero character
  m.push_key({'a', 0x1E});
  EXPECT_EQ(mousey::scankey(), 0x48);
  EXPECT_EQ(mousey::scankey(), 0x1E);
  EXPECT_EQ(m.wait_count(), 0u);
}

TEST_F(Mousey, NothingOnTheGamePort) {
  // The port reads as released buttons and axis timers that never run.
  EXPECT_EQ(mousey::readstick(0x01), 1);
  EXPECT_EQ(mousey::readstick(0x0F), 1);
  EXPECT_EQ(mousey::readjbutton(0xF0), 0);
  EXPECT_EQ(mousey::readjbutton(0xFFF0), 0);
}

TEST(Countaxis, CountsReadsUntilTheSelectedBitsClear) {
  struct Case {
    int mask;
    std::vector<std::uint8_t> port;  // the values read in turn; the last one repeats
    int result;
  };
  const Case cases[] = {
      {0x01, {0x00}, 1},                    // never set
      {0x01, {0xFF}, 0},                    // never clearing
      {0x01, {0x01, 0x01, 0x01, 0x00}, 4},  // clears on the fourth read
      {0x03, {0x03, 0x02, 0x02, 0x00}, 4},  // waits for both axes
      {0x02, {0x01}, 1},                    // unselected bits do not count
      {0x100, {0xFF}, 1},                   // only the low byte selects
      {0x00, {0xFF}, 1},
  };
  for (const Case& c : cases) {
    std::size_t i = 0;
    const int n = mousey::countaxis(c.mask, [&] {
      const std::uint8_t v = c.port[std::min(i, c.port.size() - 1)];
      ++i;
      return v;
    });
    EXPECT_EQ(n, c.result) << "mask " << c.mask;
    EXPECT_LE(i, std::size_t{65536});
  }
}

TEST(Countaxis, TheLimitIs65535Reads) {
  int reads = 0;
  EXPECT_EQ(mousey::countaxis(1, [&] { return ++reads < 65535 ? 1 : 0; }), 65535);
  reads = 0;
  EXPECT_EQ(mousey::countaxis(1, [&] { return ++reads < 65536 ? 1 : 0; }), 0);
  EXPECT_EQ(reads, 65536);
}

}  // namespace
