#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "game/game.h"
#include "pc/host/sdl_host_impl.h"
#include "tests/pc/host/virtual_pad.h"

namespace pc::sdl {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using zxtest::VirtualPad;

class ControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }

  std::unique_ptr<SdlHost> open(SdlOptions options = {}) {
    options.mute = true;
    std::string error;
    auto host = SdlHost::open(options, nullptr, &error);
    EXPECT_TRUE(host) << error;
    return host;
  }
  // A few pumps, so what the pad did has reached the host.
  static void settle(Machine& m) {
    for (int i = 0; i < 3; ++i) m.wait(WaitKind::Poll, 0);
  }
  static std::vector<KeyCode> drain(Machine& m) {
    std::vector<KeyCode> keys;
    while (m.key_waiting()) keys.push_back(m.pop_key());
    return keys;
  }
};

TEST_F(ControllerTest, LeftStickSteersTheShipAsTheMouseDoes) {
  auto host = open();
  ASSERT_TRUE(host);
  Machine m(*host);
  set_machine(&m);
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << pad.error;
  settle(m);
  ASSERT_EQ(host->controllers().count(), 1);

  struct Case {
    int x, y;                    // the left stick
    bool up, down, left, right;  // the d-pad
    int mx, my;                  // the motion counts the game reads
    int xinc, yinc;              // the ship's course
  };
  const Case cases[] = {
      {32767, 0, 0, 0, 0, 0, 255, 0, 1, 0},
      {-32768, 0, 0, 0, 0, 0, -256, 0, -1, 0},
      {0, -32768, 0, 0, 0, 0, 0, -256, 0, -1},
      {0, 32767, 0, 0, 0, 0, 0, 255, 0, 1},
      {23170, 23170, 0, 0, 0, 0, 181, 181, 1, 1},
      {-23170, 23170, 0, 0, 0, 0, -181, 181, -1, 1},
      {-23170, -23170, 0, 0, 0, 0, -181, -181, -1, -1},
      {23170, -23170, 0, 0, 0, 0, 181, -181, 1, -1},
      {30000, 11000, 0, 0, 0, 0, 234, 85, 1, 0},     // 20 degrees: still right
      {30000, 13000, 0, 0, 0, 0, 234, 101, 1, 1},    // 23.4 degrees: down-right
      {11000, -30000, 0, 0, 0, 0, 85, -234, 0, -1},  // 20 degrees off the vertical
      {0, 9000, 0, 0, 0, 0, 0, 70, 0, 1},            // just past the dead zone
      {5000, -5000, 0, 0, 0, 0, 0, 0, 0, 1},         // inside it: the course stays
      {0, 0, 1, 0, 1, 0, -256, -256, -1, -1},        // the d-pad
      {0, 0, 0, 1, 0, 0, 0, 256, 0, 1},
      {-32768, 0, 0, 0, 0, 1, 256, 0, 1, 0},  // the d-pad wins over the stick
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    pad.stick(true, c.x, c.y);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, c.up);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, c.down);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, c.left);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, c.right);
    settle(m);
    game::lookmouse();  // reads (and drops) what came before the change
    // One stick's worth for each read, however often the host pumps in between.
    settle(m);
    EXPECT_EQ(m.take_motion(),
              std::make_pair(static_cast<std::int16_t>(c.mx), static_cast<std::int16_t>(c.my)));
    settle(m);
    game::mb = 0;
    game::lookmouse();
    EXPECT_EQ(game::shipxinc, c.xinc);
    EXPECT_EQ(game::shipyinc, c.yinc);
  }
  set_machine(nullptr);
}

}  // namespace
}  // namespace pc::sdl
