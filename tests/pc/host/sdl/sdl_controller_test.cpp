#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "game/game.h"
#include "pc/host/sdl/sdl_host_impl.h"
#include "pc/media/png.h"
#include "pc/platform.h"
#include "pc/script/recorder.h"
#include "tests/pc/host/driven_time.h"
#include "tests/pc/host/virtual_pad.h"
#include "tests/support/files.h"
#include "tests/support/program.h"

namespace pc::sdl {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using zxtest::VirtualPad;

class ControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    pc::platform::set_environment("SDL_VIDEODRIVER", "dummy", false);
    pc::platform::set_environment("SDL_AUDIODRIVER", "dummy", false);
  }

  // A host on the test's own clock (time_); on the system's with real_time.
  std::unique_ptr<SdlHost> open(SdlOptions options = {}, bool real_time = false) {
    options.mute = true;
    std::string error;
    auto host = SdlHost::open(options, nullptr, &error, real_time ? nullptr : &time_);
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

  zxtest::DrivenTime time_;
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

TEST_F(ControllerTest, RightStickAndFaceButtonsFireTheEightKeys) {
  auto host = open();
  ASSERT_TRUE(host);
  Machine m(*host);
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << pad.error;
  m.take_motion();  // the game reads the mouse: play is on
  m.wait(WaitKind::Delay, 0);

  struct Case {
    int x, y;
    KeyCode key;
  };
  const Case stick[] = {
      {30000, 0, {'6', scan::kRight}},      {30000, 30000, {'3', scan::kPgDn}},
      {0, 30000, {'2', scan::kDown}},       {-30000, 30000, {'1', scan::kEnd}},
      {-30000, 0, {'4', scan::kLeft}},      {-30000, -30000, {'7', scan::kHome}},
      {0, -30000, {'8', scan::kUp}},        {30000, -30000, {'9', scan::kPgUp}},
      {30000, -11000, {'6', scan::kRight}},  // nearest of the eight
      {-12000, 32000, {'2', scan::kDown}},
  };
  for (const Case& c : stick) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    pad.stick(false, c.x, c.y);
    settle(m);
    EXPECT_EQ(drain(m), std::vector<KeyCode>{c.key});
    pad.stick(false, 0, 0);
    settle(m);
    EXPECT_TRUE(drain(m).empty());
  }
  pad.stick(false, 14000, 0);  // short of the threshold
  settle(m);
  EXPECT_TRUE(drain(m).empty());
  pad.stick(false, 0, 0);

  const std::pair<SDL_GameControllerButton, KeyCode> face[] = {
      {SDL_CONTROLLER_BUTTON_A, {'2', scan::kDown}},
      {SDL_CONTROLLER_BUTTON_B, {'6', scan::kRight}},
      {SDL_CONTROLLER_BUTTON_X, {'4', scan::kLeft}},
      {SDL_CONTROLLER_BUTTON_Y, {'8', scan::kUp}},
  };
  for (const auto& [button, key] : face) {
    SCOPED_TRACE(static_cast<int>(button));
    pad.button(button, true);
    settle(m);
    pad.button(button, false);
    settle(m);
    EXPECT_EQ(drain(m), std::vector<KeyCode>{key});
  }
}

TEST_F(ControllerTest, HeldStickRepeatsAtThePcRate) {
  auto host = open();
  ASSERT_TRUE(host);
  Machine m(*host);
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << pad.error;
  m.take_motion();
  const auto start = time_.now();
  pad.stick(false, 0, -30000);
  settle(m);
  std::vector<KeyCode> keys = drain(m);
  EXPECT_EQ(keys.size(), 1u);
  // Held 1.5 s: the first repeat at 0.5 s, then one each 91 ms: the press and 11 repeats.
  while (time_.now() - start < milliseconds(1500)) {
    m.wait(WaitKind::Delay, 10);
    for (const KeyCode& k : drain(m)) keys.push_back(k);
  }
  for (const KeyCode& k : keys) EXPECT_EQ(k, (KeyCode{'8', scan::kUp}));
  EXPECT_EQ(keys.size(), 1u + 1 + (1500 - 500) / 91);
  // Let go, it stops.
  pad.stick(false, 0, 0);
  settle(m);
  drain(m);
  for (int i = 0; i < 20; ++i) m.wait(WaitKind::Delay, 10);
  EXPECT_TRUE(drain(m).empty());
}

TEST_F(ControllerTest, ButtonsHoldTheMouseButtons) {
  auto host = open();
  ASSERT_TRUE(host);
  Machine m(*host);
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << pad.error;
  m.take_motion();
  settle(m);
  pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  settle(m);
  EXPECT_EQ(m.buttons(), 2);  // stop the ship
  pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  settle(m);
  EXPECT_EQ(m.buttons(), 3);  // and hold the fire
  pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
  settle(m);
  EXPECT_EQ(m.buttons(), 1);
  pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 5000);  // a light touch is no press
  pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000);
  settle(m);
  EXPECT_EQ(m.buttons(), 2);
  // A controller pulled out holds nothing.
  pad.unplug();
  settle(m);
  EXPECT_EQ(host->controllers().count(), 0);
  EXPECT_EQ(m.buttons(), 0);
}

TEST_F(ControllerTest, ScreensGetTheMenuKeysAndTheInitials) {
  auto host = open();
  ASSERT_TRUE(host);
  Machine m(*host);
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << pad.error;
  settle(m);
  const auto tap = [&](SDL_GameControllerButton b) {
    pad.button(b, true);
    // The game blocks for a key on its screens; a press that gives none is let through by
    // a short delay instead.
    m.wait(WaitKind::Delay, 20);
    pad.button(b, false);
    m.wait(WaitKind::Delay, 20);
    return drain(m);
  };
  const auto keys = [](std::initializer_list<KeyCode> k) { return std::vector<KeyCode>(k); };
  m.push_key(kSpaceKey);
  m.wait(WaitKind::Key, 0);  // the game waits for a key on a screen of its own
  drain(m);
  EXPECT_EQ(tap(SDL_CONTROLLER_BUTTON_X), keys({extended(scan::function_key(1))}));
  EXPECT_EQ(tap(SDL_CONTROLLER_BUTTON_Y), keys({extended(scan::function_key(2))}));
  EXPECT_EQ(tap(SDL_CONTROLLER_BUTTON_B), keys({extended(scan::function_key(3))}));
  EXPECT_EQ(tap(SDL_CONTROLLER_BUTTON_A), keys({extended(scan::function_key(4))}));
  EXPECT_EQ(tap(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), keys({extended(scan::kF5)}));
  EXPECT_EQ(tap(SDL_CONTROLLER_BUTTON_START), keys({kEnterKey}));
  // Initials: the letter is chosen with the d-pad, named in the title, typed to the right.
  EXPECT_EQ(tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), keys({{'A', 30}}));
  EXPECT_TRUE(tap(SDL_CONTROLLER_BUTTON_DPAD_UP).empty());
  EXPECT_TRUE(tap(SDL_CONTROLLER_BUTTON_DPAD_UP).empty());
  EXPECT_NE(std::string(SDL_GetWindowTitle(host->video().window())).find(" - letter C"),
            std::string::npos);
  EXPECT_EQ(tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), keys({{'C', 46}}));
  EXPECT_TRUE(tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN).empty());
  EXPECT_TRUE(tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN).empty());
  EXPECT_TRUE(tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN).empty());
  EXPECT_EQ(tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), keys({{'Z', 44}}));
  EXPECT_EQ(tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT), keys({kSpaceKey}));
  // The sticks fire nothing there.
  pad.stick(false, 30000, 0);
  m.wait(WaitKind::Delay, 20);
  EXPECT_TRUE(drain(m).empty());
}

TEST_F(ControllerTest, EscapeNeedsALongPressOfBack) {
  auto host = open();
  ASSERT_TRUE(host);
  Machine m(*host);
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << pad.error;
  m.take_motion();
  settle(m);
  // A short press: nothing, however long the game goes on afterwards.
  pad.button(SDL_CONTROLLER_BUTTON_BACK, true);
  m.wait(WaitKind::Poll, 0);
  pad.button(SDL_CONTROLLER_BUTTON_BACK, false);
  m.wait(WaitKind::Poll, 0);
  m.wait(WaitKind::Delay, 1200);
  EXPECT_TRUE(drain(m).empty());
  // Held: one Escape after a second, also while the game blocks for a key, and only one.
  for (WaitKind kind : {WaitKind::Delay, WaitKind::Key}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const auto start = time_.now();
    pad.button(SDL_CONTROLLER_BUTTON_BACK, true);
    if (kind == WaitKind::Key) {
      m.wait(WaitKind::Key, 0);
    } else {
      while (!m.key_waiting() && time_.now() - start < std::chrono::seconds(20))
        m.wait(WaitKind::Delay, 20);
    }
    EXPECT_GE(time_.now() - start, milliseconds(kEscapeHoldMs));
    EXPECT_EQ(drain(m), std::vector<KeyCode>{kEscapeKey});
    m.wait(WaitKind::Delay, 1200);
    EXPECT_TRUE(drain(m).empty());
    pad.button(SDL_CONTROLLER_BUTTON_BACK, false);
    m.wait(WaitKind::Delay, 0);
  }
}

// Start in play pauses as the Pause key does; the next button ends the pause and goes no
// further.
TEST_F(ControllerTest, StartPausesUntilTheNextButton) {
  auto host = open();
  ASSERT_TRUE(host);
  Machine m(*host);
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << pad.error;
  m.take_motion();
  settle(m);
  const auto start = time_.now();
  pad.button(SDL_CONTROLLER_BUTTON_START, true);
  time_.after(milliseconds(300), [&] { pad.button(SDL_CONTROLLER_BUTTON_START, false); });
  time_.after(milliseconds(400), [&] {
    pad.button(SDL_CONTROLLER_BUTTON_A, true);  // fires, but only ends the pause here
  });
  m.wait(WaitKind::Poll, 0);  // held until the A
  EXPECT_GE(time_.now() - start, milliseconds(400));
  EXPECT_FALSE(host->speaker_paused());
  settle(m);
  EXPECT_TRUE(drain(m).empty());
  // Play goes on: the next press of A fires.
  pad.button(SDL_CONTROLLER_BUTTON_A, false);
  settle(m);
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  settle(m);
  EXPECT_EQ(drain(m), std::vector<KeyCode>{KeyCode({'2', scan::kDown})});
}

// A controller plugged in while the game blocks for a key works at once.
TEST_F(ControllerTest, PluggedInDuringAWait) {
  auto host = open();
  ASSERT_TRUE(host);
  Machine m(*host);
  EXPECT_EQ(host->controllers().count(), 0);
  std::unique_ptr<VirtualPad> pad;
  time_.after(milliseconds(100), [&] { pad = std::make_unique<VirtualPad>(); });
  time_.after(milliseconds(200), [&] { pad->button(SDL_CONTROLLER_BUTTON_START, true); });
  // Should the press never give a key, nothing more is planned and the test's clock closes
  // the window, which ends the wait below.
  try {
    m.wait(WaitKind::Key, 0);
  } catch (const ProgramExit&) {
    ADD_FAILURE() << "the controller plugged in never gave a key";
  }
  ASSERT_TRUE(pad);
  EXPECT_EQ(host->controllers().count(), 1);
  EXPECT_EQ(drain(m), std::vector<KeyCode>{kEnterKey});
  // Pulled out, it is gone; plugged in again, it works again.
  pad->unplug();
  settle(m);
  EXPECT_EQ(host->controllers().count(), 0);
  VirtualPad again;
  m.take_motion();
  again.stick(true, 30000, 0);
  settle(m);
  EXPECT_EQ(host->controllers().count(), 1);
  EXPECT_EQ(m.take_motion().first, 234);
}

TEST_F(ControllerTest, RumblesWhenALifeIsLostUnlessTurnedOff) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    SdlOptions options;
    options.rumble = on;
    auto host = open(options);
    ASSERT_TRUE(host);
    Machine m(*host);
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << pad.error;
    settle(m);
    m.wait(WaitKind::Delay, 999);
    m.wait(WaitKind::Delay, 1001);
    EXPECT_EQ(pad.rumbles, 0);
    m.wait(WaitKind::Delay, 1000);  // the game's pause after a lost life
    EXPECT_EQ(pad.rumbles, on ? 1 : 0);
  }
}

// The mappings of the environment and of the file beside the settings make a joystick SDL
// does not know a controller.
TEST_F(ControllerTest, MappingsFromTheEnvironmentAndTheFile) {
  const fs::path dir = fs::temp_directory_path() / ("zx-pad-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (bool from_file : {true, false}) {
    SCOPED_TRACE(from_file);
    std::unique_ptr<SdlHost> host;
    // SDL reads the environment's mappings when its joystick support starts, and only
    // knows the pad's GUID once it is there: the GUID is made the same way each time.
    const std::string fields =
        ",plain stick,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,"
        "rightstick:b8,leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,"
        "dpright:b14,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,";
    std::string guid;
    {
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
      VirtualPad probe("plain stick", SDL_JOYSTICK_TYPE_UNKNOWN);
      guid = probe.guid_text();
      EXPECT_FALSE(SDL_IsGameController(SDL_NumJoysticks() - 1));  // not without a mapping
      probe.unplug();
      SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    SdlOptions options;
    options.controller_mappings = (dir / "gamecontrollerdb.txt").string();
    if (from_file)  // SDL's file format: each line for its platform
      std::ofstream(options.controller_mappings) << "# mine\n"
                                                 << guid << fields << "platform:Linux,\n";
    else
      pc::platform::set_environment("SDL_GAMECONTROLLERCONFIG", (guid + fields).c_str(), true);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    auto pad = std::make_unique<VirtualPad>("plain stick", SDL_JOYSTICK_TYPE_UNKNOWN);
    ASSERT_TRUE(pad->ok()) << pad->error;
    ASSERT_EQ(pad->guid_text(), guid);
    host = open(options);
    pc::platform::unset_environment("SDL_GAMECONTROLLERCONFIG");
    fs::remove(options.controller_mappings);
    ASSERT_TRUE(host);
    Machine m(*host);
    EXPECT_EQ(host->controllers().count(), 1);
    m.take_motion();
    pad->stick(true, 0, -32768);
    settle(m);
    EXPECT_EQ(m.take_motion(), std::make_pair(std::int16_t{0}, std::int16_t{-256}));
  }
  // A file that cannot be read: one line, and the game goes on without it.
  {
    SdlOptions options;
    options.controller_mappings = dir.string();  // a folder
    testing::internal::CaptureStderr();
    auto host = open(options);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(host);
    EXPECT_EQ(
        said.rfind("zorvanix: cannot read the controller mappings in " + dir.string() + ": ", 0),
        0u)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  fs::remove_all(dir);
}

// A mapping file is read with a cap on its size, and the lines SDL cannot take, in the file
// or in the environment, are named: the first few, then their count. A good line among them
// still makes the joystick a controller.
TEST_F(ControllerTest, MappingsTooLargeOrBadAreNamed) {
  zxtest::TempDir dir;
  std::string guid;
  {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    VirtualPad probe("plain stick", SDL_JOYSTICK_TYPE_UNKNOWN);
    guid = probe.guid_text();
    probe.unplug();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  const std::string good = guid + ",plain stick,a:b0,leftx:a0,lefty:a1,platform:Linux,\n";
  const std::string other_platform = "03000000deadbeef0000000000000000,x,a:b0,platform:Windows,\n";
  struct Case {
    const char* name;
    std::string file;               // the mapping file's contents
    const char* env;                // SDL_GAMECONTROLLERCONFIG, or none
    bool controller;                // the pad is a controller
    int lines;                      // lines on standard error
    std::vector<std::string> said;  // parts of them
  };
  std::string bad_lines = good;
  for (int i = 0; i < 7; ++i) bad_lines += "nonsense\x1b[2J\n";
  std::string at_cap = good;
  at_cap += "#" + std::string(kMaxMappingBytes - at_cap.size() - 2, 'x') + "\n";
  const Case cases[] = {
      {"good, another platform's line left out",
       "# mine\n" + other_platform + good,
       nullptr,
       true,
       0,
       {}},
      {"exactly the largest", at_cap, nullptr, true, 0, {}},
      {"one byte larger", at_cap + "\n", nullptr, false, 1, {"file too large"}},
      {"bad lines",
       bad_lines,
       nullptr,
       true,
       6,
       {":2: not a controller mapping", "'nonsense\\x1b[2J'", ":6: not a controller mapping",
        ": 2 more lines that are not controller mappings"}},
      {"garbage in the environment",
       "",
       "garbage",
       false,
       1,
       {"SDL_GAMECONTROLLERCONFIG:1: not a controller mapping"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SdlOptions options;
    options.controller_mappings = (dir.path / "gamecontrollerdb.txt").string();
    if (!c.file.empty()) std::ofstream(options.controller_mappings, std::ios::binary) << c.file;
    if (c.env) pc::platform::set_environment("SDL_GAMECONTROLLERCONFIG", c.env, true);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    auto pad = std::make_unique<VirtualPad>("plain stick", SDL_JOYSTICK_TYPE_UNKNOWN);
    ASSERT_TRUE(pad->ok()) << pad->error;
    testing::internal::CaptureStderr();
    auto host = open(options);
    const std::string said = testing::internal::GetCapturedStderr();
    pc::platform::unset_environment("SDL_GAMECONTROLLERCONFIG");
    fs::remove(options.controller_mappings);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->controllers().count(), c.controller ? 1 : 0) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.lines) << said;
    for (const std::string& part : c.said) EXPECT_NE(said.find(part), std::string::npos) << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    host.reset();
    pad.reset();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
}

// Plays a whole game with a controller alone, looking at the play as a person looks at the
// screen: the instructions, then the easy mission; in play it steers at the nearest enemy
// and fires at it; at the end it types its initials and leaves with a long press of Back.
class PadPlayer final : public Host {
 public:
  PadPlayer(SdlHost& inner, VirtualPad& pad) : inner_(inner), pad_(pad) {}
  void video_mode_changed(Machine& m, bool graphics) override {
    inner_.video_mode_changed(m, graphics);
  }
  void speaker_changed(Machine& m, unsigned hz) override { inner_.speaker_changed(m, hz); }
  void wait(Machine& m, WaitKind kind, unsigned ms) override {
    if (game::mission != 0 && game::lives < lives_) deaths += lives_ - game::lives;
    lives_ = game::lives;
    if (kind == WaitKind::Key) {
      on_screen(m);
      return;
    }
    play();
    inner_.wait(m, kind, ms);
  }

  int deaths = 0;
  std::vector<std::string> done;  // the screens' steps taken

 private:
  struct Step {
    SDL_GameControllerButton button;
    bool down;
    bool gives_key;  // the press types a key (else the game goes on blocking)
  };
  // The screen's plan, step by step, until a step gives the key the game waits for; a step
  // that gives none is let through by a short delay. (A wait for a key ends only with a
  // key, as in the host itself: a demo knows no other kind.)
  void on_screen(Machine& m) {
    pad_.stick(true, 0, 0);
    pad_.stick(false, 0, 0);
    for (;;) {
      if (plan_.empty()) plan_ = game::lives != 0 ? title_plan() : end_plan();
      const Step step = plan_.front();
      plan_.erase(plan_.begin());
      pad_.button(step.button, step.down);
      done.push_back(std::string(SDL_GameControllerGetStringForButton(step.button)) +
                     (step.down ? " down" : " up"));
      if (step.gives_key) {
        inner_.wait(m, WaitKind::Key, 0);
        return;
      }
      inner_.wait(m, WaitKind::Delay, 20);
    }
  }
  static std::vector<Step> title_plan() {
    return {
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true, true},  // F5
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false, false},
        {SDL_CONTROLLER_BUTTON_START, true, true},  // any key leaves them
        {SDL_CONTROLLER_BUTTON_START, false, false},
        {SDL_CONTROLLER_BUTTON_X, true, true},  // F1
        {SDL_CONTROLLER_BUTTON_X, false, false},
    };
  }
  static std::vector<Step> end_plan() {
    std::vector<Step> plan;
    for (int letter = 0; letter < 3; ++letter) {
      if (letter > 0) {
        plan.push_back({SDL_CONTROLLER_BUTTON_DPAD_UP, true, false});
        plan.push_back({SDL_CONTROLLER_BUTTON_DPAD_UP, false, false});
      }
      plan.push_back({SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, true});
      plan.push_back({SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false, false});
    }
    plan.push_back({SDL_CONTROLLER_BUTTON_BACK, true, true});  // Escape, a second later
    return plan;
  }
  void play() {
    if (game::mission == 0 || game::lives == 0) {
      pad_.stick(true, 0, 0);
      pad_.stick(false, 0, 0);
      return;
    }
    const int sx = game::shipx + 4, sy = game::shipy + 6;
    int best = -1;
    long long nearest = 0;
    for (int z = 1; z <= game::maxaliens + game::maxbounce; ++z) {
      if (game::a[z].x == 0) continue;
      const long long dx = game::a[z].x + 7 - sx, dy = game::a[z].y + 4 - sy;
      if (best < 0 || dx * dx + dy * dy < nearest) {
        best = z;
        nearest = dx * dx + dy * dy;
      }
    }
    if (best < 0) return;
    const double dx = game::a[best].x + 7 - sx, dy = game::a[best].y + 4 - sy;
    const double len = std::max(1.0, std::sqrt(dx * dx + dy * dy));
    const int x = static_cast<int>(30000 * dx / len), y = static_cast<int>(30000 * dy / len);
    pad_.stick(true, x, y);
    pad_.stick(false, x, y);
  }

  SdlHost& inner_;
  VirtualPad& pad_;
  std::vector<Step> plan_;
  int lives_ = 3;
};

TEST_F(ControllerTest, AWholeGameWithAControllerAloneReplaysHeadless) {
  zxtest::TempDir live("zx-pad-live"), replay("zx-pad-replay");
  constexpr std::uint32_t kSeed = 4242;
  std::string error;
  auto recorder = DemoRecorder::create((live.path / "demo.txt").string(), kSeed, &error);
  ASSERT_TRUE(recorder) << error;
  // In real time, as a player plays (SDL ends each rumble on its own clock).
  auto host = open({}, true);
  ASSERT_TRUE(host);
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << pad.error;
  PadPlayer player(*host, pad);
  Machine m(player);
  m.set_run_seed(kSeed);
  m.files().set_directory(live.path.string());
  m.set_observer(recorder.get());
  set_machine(&m);
  // Should the game get stuck on a screen, the window closes after a few minutes.
  std::mutex mutex;
  std::condition_variable ended;
  bool over = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (ended.wait_for(lock, std::chrono::minutes(4), [&] { return over; })) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  int status = -1;
  try {
    game::gamemain();
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex);
    over = true;
  }
  ended.notify_one();
  watchdog.join();
  m.set_observer(nullptr);
  recorder->finish_at(m.wait_count() + 1);  // the game ended the run
  ASSERT_TRUE(write_indexed_png((live.path / "last.png").string(), m.screen().data(), kScreenWidth,
                                kScreenHeight, m.dac().data()));
  set_machine(nullptr);

  std::string steps;
  for (const auto& s : player.done) steps += s + ", ";
  SCOPED_TRACE(steps);
  EXPECT_EQ(status, 0);  // left by Escape, not by the watchdog's close
  EXPECT_EQ(player.deaths, 3);
  EXPECT_EQ(pad.rumbles, 3);
  const std::string table = zxtest::slurp(live.path / "zorvanix.sco");
  EXPECT_NE(table.find("ABC\r\n"), std::string::npos) << table;

  // The demo replays headless to the same end.
  fs::copy_file(live.path / "demo.txt", replay.path / "demo.txt");
  fs::create_directories(replay.path / "out");
  std::string err;
  ASSERT_EQ(zxtest::run_program(replay.path, "", ZX_GAME,
                                "--headless --play demo.txt --out out --screenshot last.png", &err),
            0)
      << err;
  EXPECT_EQ(zxtest::slurp(replay.path / "last.png"), zxtest::slurp(live.path / "last.png"));
  EXPECT_EQ(zxtest::slurp(replay.path / "out" / "zorvanix.sco"), table);
}
}  // namespace
}  // namespace pc::sdl
