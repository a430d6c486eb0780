// The input core on a clock the test drives: every time below is the caller's milliseconds.
#include "pc/host/input_core.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/test_host.h"

namespace pc {
namespace {

using Paused = InputCore::Paused;

constexpr int kPad = 7;
constexpr KeyCode kFireUp{'8', scan::kUp}, kFireDown{'2', scan::kDown};

KeyCode k(int ch, int scan) {
  return KeyCode{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(scan)};
}

class InputCoreTest : public testing::Test {
 protected:
  // The game reads the mouse and waits a frame: play is on.
  void play() {
    m.take_motion();
    in.wait_begins(m, WaitKind::Delay);
  }
  // The game blocks for a key on a screen of its own.
  void screen() { in.wait_begins(m, WaitKind::Key); }
  HostKey key(int place, KeyModifiers mods = {}, std::uint64_t at = 0, char layout = 0) {
    return in.key_down(m, place, mods, layout, at);
  }
  void pad(PadButton b, bool down, std::uint64_t at = 0) { in.pad_button(m, kPad, b, down, at); }
  void tap(PadButton b, std::uint64_t at = 0) {
    pad(b, true, at);
    pad(b, false, at);
  }
  std::vector<KeyCode> drain() {
    std::vector<KeyCode> keys;
    while (m.key_waiting()) keys.push_back(m.pop_key());
    return keys;
  }
  // The keys that came between two moments of the clock, updating every millisecond.
  std::vector<KeyCode> run(std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t t = from; t <= to; ++t) in.update(m, t);
    return drain();
  }

  zxtest::TestHost host;
  Machine m{host};
  InputCore in;
};

TEST_F(InputCoreTest, KeysGoToTheBufferAndTheHostKeysToTheHost) {
  KeyModifiers shift, ctrl, alt, num;
  shift.shift = true;
  ctrl.ctrl = true;
  alt.alt = true;
  num.num = true;
  struct Case {
    int place;
    KeyModifiers mods;
    char layout;
    HostKey own;
    std::vector<KeyCode> buffered;
  };
  const Case cases[] = {
      {usage::kA, {}, 0, HostKey::None, {k('a', 30)}},
      {usage::kA, shift, 0, HostKey::None, {k('A', 30)}},
      {usage::kA + 16, {}, 'z', HostKey::None, {k('z', 16)}},  // Q's place, a French Z
      {usage::kKp1 + 7, num, 0, HostKey::None, {kFireUp}},
      {usage::kLeftCtrl + 1, shift, 0, HostKey::None, {}},  // a modifier alone
      {kModeSwitchKey, {}, 0, HostKey::None, {}},
      {usage::kF12, {}, 0, HostKey::Screenshot, {}},
      {usage::kPrintScreen, {}, 0, HostKey::Screenshot, {}},
      {usage::kEnter, alt, 0, HostKey::ToggleFullscreen, {}},
      {usage::kF10, ctrl, 0, HostKey::ReleaseMouse, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    EXPECT_EQ(key(c.place, c.mods, 0, c.layout), c.own);
    in.key_up(c.place);
    EXPECT_EQ(drain(), c.buffered);
  }
}

// A held key repeats on the PC's schedule, whatever the caller's rate of updates: 500 ms,
// then every 91; let go, another key pressed, the focus lost or a pause, it stops.
TEST_F(InputCoreTest, AHeldKeyRepeatsAtThePcRateUntilSomethingEndsIt) {
  const std::vector<KeyCode> one = {k('w', 17)};
  key(usage::kA + 22, {}, 1000);
  EXPECT_EQ(drain(), one);
  EXPECT_TRUE(run(1000, 1499).empty());
  EXPECT_EQ(in.next_due(), 1500u);
  EXPECT_EQ(run(1500, 1500), one);
  EXPECT_TRUE(run(1501, 1590).empty());
  EXPECT_EQ(run(1591, 1591), one);
  in.update(m, 1591 + 91 * 3);  // late: the beats it missed come at once
  EXPECT_EQ(drain().size(), 3u);

  struct Case {
    const char* what;
    std::function<void(std::uint64_t at)> end;
  };
  const Case ends[] = {
      {"let go", [&](std::uint64_t) { in.key_up(usage::kA + 22); }},
      {"another key", [&](std::uint64_t at) { key(usage::kLeftCtrl, {}, at); }},
      {"the focus lost", [&](std::uint64_t) { in.focus(false); }},
      {"a pause", [&](std::uint64_t) { in.pause_begins(m); }},
  };
  for (const Case& c : ends) {
    SCOPED_TRACE(c.what);
    in.focus(true);
    key(usage::kA + 22, {}, 10000);
    EXPECT_EQ(run(10000, 10500), std::vector<KeyCode>(2, one[0]));
    c.end(10600);
    EXPECT_FALSE(in.next_due());
    EXPECT_TRUE(run(10601, 12000).empty());  // also after a pause: it does not go on
    in.key_up(usage::kA + 22);
  }
}

TEST_F(InputCoreTest, ThePauseKeyHoldsUntilTheNextKeyWhichGoesNoFurther) {
  play();
  EXPECT_EQ(key(usage::kPause), HostKey::Pause);
  EXPECT_EQ(in.paused(), Paused::Key);
  EXPECT_FALSE(in.wants_pointer());
  key(usage::kLeftCtrl + 2);  // Alt (of Alt+Tab) does not end it
  EXPECT_EQ(in.paused(), Paused::Key);
  key(usage::kA);
  EXPECT_EQ(in.paused(), Paused::No);
  EXPECT_TRUE(drain().empty());
  key(usage::kPause);
  EXPECT_EQ(key(usage::kPause), HostKey::Pause);  // pressed again, it ends the pause
  EXPECT_EQ(in.paused(), Paused::No);
  EXPECT_TRUE(drain().empty());

  // A pad's Start in play is the Pause key; the next button ends it and goes no further.
  in.pad_added(kPad);
  tap(PadButton::Start);
  EXPECT_EQ(in.paused(), Paused::Key);
  tap(PadButton::A);
  EXPECT_EQ(in.paused(), Paused::No);
  EXPECT_TRUE(drain().empty());
  tap(PadButton::A);
  EXPECT_EQ(drain(), std::vector<KeyCode>{kFireDown});
  // A pause lets go the fire the pad holds: nothing falls due while it lasts.
  in.pad_axis(kPad, PadAxis::RightX, 30000);
  in.update(m, 0);
  EXPECT_EQ(in.next_due(), kRepeatDelayMs);
  in.pause_begins(m);
  EXPECT_FALSE(in.next_due());
}

// The focus and the window's being shown, as a table of what came in order and what holds
// after it. A window opened without the focus is not paused but does not take the pointer.
TEST_F(InputCoreTest, TheFocusAndTheWindowDecideThePauseAndThePointer) {
  struct Step {
    const char* what;
    std::function<void()> act;
    Paused paused;
    bool pointer;
  };
  const Step steps[] = {
      {"opened without the focus", [&] { in.start_focused(false); }, Paused::No, false},
      {"play begins", [&] { play(); }, Paused::No, false},
      {"the focus comes", [&] { in.focus(true); }, Paused::No, true},
      {"Ctrl+F10",
       [&] {
         key(usage::kF10, KeyModifiers{false, true});
       },
       Paused::No, false},
      {"a click", [&] { in.button(m, kLeftButton, true); }, Paused::No, true},
      {"the focus goes", [&] { in.focus(false); }, Paused::Away, false},
      {"it comes back", [&] { in.focus(true); }, Paused::No, true},
      {"minimised", [&] { in.visible(false); }, Paused::Away, false},
      {"shown", [&] { in.visible(true); }, Paused::No, true},
      {"a screen of the game's", [&] { screen(); }, Paused::No, false},
      {"play again", [&] { play(); }, Paused::No, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(in.paused(), s.paused);
    EXPECT_EQ(in.wants_pointer(), s.pointer);
    in.pointer_held(m, in.wants_pointer());  // the host does as it is asked
  }
  InputCore opened_focused;
  opened_focused.start_focused(true);
  m.take_motion();
  opened_focused.wait_begins(m, WaitKind::Delay);
  EXPECT_TRUE(opened_focused.wants_pointer());
  // A script's run never takes it.
  InputCore scripted(true);
  scripted.start_focused(true);
  scripted.wait_begins(m, WaitKind::Delay);
  EXPECT_FALSE(scripted.wants_pointer());
}

TEST_F(InputCoreTest, TheHeldPointerMovesAndPressesForTheGame) {
  in.start_focused(true);
  play();
  in.motion(m, 5, 5);  // not held yet
  in.button(m, kLeftButton, true);
  EXPECT_EQ(m.buttons(), 0);
  in.button(m, kLeftButton, false);
  in.pointer_held(m, true);
  in.motion(m, 5, -3);
  in.motion(m, 2, 1);
  in.button(m, kLeftButton, true);
  in.button(m, kRightButton, true);
  EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{7, -2}));
  EXPECT_EQ(m.buttons(), 3);
  // Let go by the host: the buttons it held are let go.
  in.pointer_held(m, false);
  EXPECT_EQ(m.buttons(), 0);
  // Ctrl+F10, then the click that takes the pointer back reaches no game, down nor up.
  in.pointer_held(m, true);
  key(usage::kF10, KeyModifiers{false, true});
  in.pointer_held(m, in.wants_pointer());
  in.button(m, kRightButton, true);
  in.pointer_held(m, in.wants_pointer());
  EXPECT_TRUE(in.pointer());
  in.button(m, kRightButton, false);
  EXPECT_EQ(m.buttons(), 0);
  in.button(m, kRightButton, true);
  EXPECT_EQ(m.buttons(), 2);
  // On the game's screens and in a pause, motion does not count.
  screen();
  in.motion(m, 9, 9);
  EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{0, 0}));
  play();
  key(usage::kPause);
  in.motion(m, 9, 9);
  EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{0, 0}));
  key(usage::kPause);
  in.motion(m, 1, 2);
  EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{1, 2}));
}

// The right stick fires in the nearest of eight directions, with the ship's own boundaries:
// |100 y / x| (whole numbers) up to 41 is along x, up to 240 diagonal, beyond it along y.
TEST_F(InputCoreTest, TheRightStickFiresTheEightWaysToTheirBoundaries) {
  in.pad_added(kPad);
  play();
  struct Case {
    int x, y;
    KeyCode key;
  };
  const KeyCode right{'6', scan::kRight}, left{'4', scan::kLeft}, up_right{'9', scan::kPgUp},
      down_right{'3', scan::kPgDn}, down_left{'1', scan::kEnd}, up_left{'7', scan::kHome};
  const Case cases[] = {
      {20000, 8399, right},       {20000, 8400, down_right},  // 41.99 and 42
      {-20000, -8399, left},      {-20000, -8400, up_left},
      {20000, -8399, right},      {20000, -8400, up_right},
      {-20000, 8399, left},       {-20000, 8400, down_left},
      {12449, 30000, down_right}, {12448, 30000, kFireDown},  // 240.98 and 241.003
      {-12449, -30000, up_left},  {-12448, -30000, kFireUp},
      {12449, -30000, up_right},  {-12448, 30000, kFireDown},
      {0, 16001, kFireDown},      {16001, 0, right},  // just past the threshold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    in.pad_axis(kPad, PadAxis::RightX, c.x);
    in.pad_axis(kPad, PadAxis::RightY, c.y);
    in.update(m, 0);
    EXPECT_EQ(drain(), std::vector<KeyCode>{c.key});
    in.pad_axis(kPad, PadAxis::RightX, 0);
    in.pad_axis(kPad, PadAxis::RightY, 0);
    in.update(m, 0);
  }
  for (const auto& [x, y] : {std::pair{16000, 0}, std::pair{0, -16000}, std::pair{11313, 11313}}) {
    in.pad_axis(kPad, PadAxis::RightX, x);  // at the threshold: no fire
    in.pad_axis(kPad, PadAxis::RightY, y);
    in.update(m, 0);
    EXPECT_TRUE(drain().empty()) << x << ", " << y;
  }
}

// The left stick and the d-pad steer: one stick's worth of motion for each read of the game.
TEST_F(InputCoreTest, TheLeftStickSteersOnceForEachReadOfTheMouse) {
  in.pad_added(kPad);
  play();
  struct Case {
    int x, y;
    int mx, my;
  };
  const Case cases[] = {
      {32767, 0, 255, 0},  {-32768, 0, -256, 0},
      {8001, 0, 62, 0},    {8000, 0, 0, 0},         // inside the dead zone
      {5656, -5656, 0, 0}, {-5657, 5657, -44, 44},  // either side of the zone's edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    in.pad_axis(kPad, PadAxis::LeftX, c.x);
    in.pad_axis(kPad, PadAxis::LeftY, c.y);
    m.take_motion();
    for (int i = 0; i < 3; ++i) in.update(m, 0);
    EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>(c.mx, c.my)));
  }
  pad(PadButton::Up, true);  // the d-pad wins over the stick
  pad(PadButton::Left, true);
  in.update(m, 0);
  EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>(-256, -256)));
}

// Pulled out while its fire repeats, a pad holds nothing: no more repeats, no buttons.
TEST_F(InputCoreTest, APadPulledOutWhileItsFireRepeatsStopsIt) {
  for (bool stick : {false, true}) {
    SCOPED_TRACE(stick);
    in.pad_added(kPad);
    play();
    if (stick) {
      in.pad_axis(kPad, PadAxis::RightY, -30000);
      in.update(m, 1000);
    } else {
      pad(PadButton::Y, true, 1000);
    }
    in.pad_axis(kPad, PadAxis::RightTrigger, 30000);
    EXPECT_EQ(run(1000, 1600), std::vector<KeyCode>(3, kFireUp));  // 1000, 1500, 1591
    EXPECT_EQ(m.buttons(), 1);
    in.pad_removed(kPad);
    EXPECT_EQ(in.pads(), 0);
    EXPECT_FALSE(in.next_due());
    EXPECT_TRUE(run(1601, 3000).empty());
    EXPECT_EQ(m.buttons(), 0);
    // The button's release from a pad gone changes nothing.
    pad(PadButton::Y, false, 3000);
    EXPECT_TRUE(run(3000, 3100).empty());
  }
}

// Back held a second is Escape: due exactly then, once a press, in play and on a screen;
// let go a moment sooner, nothing.
TEST_F(InputCoreTest, BackHeldExactlyASecondIsEscape) {
  in.pad_added(kPad);
  for (bool on_screen : {false, true}) {
    SCOPED_TRACE(on_screen);
    if (on_screen)
      screen();
    else
      play();
    pad(PadButton::Back, true, 5000);
    EXPECT_EQ(in.take_note(), "hold Back to quit");
    EXPECT_EQ(in.next_due(), 6000u);
    EXPECT_TRUE(run(5000, 5999).empty());
    EXPECT_EQ(run(6000, 6000), std::vector<KeyCode>{kEscapeKey});
    EXPECT_FALSE(in.next_due());
    EXPECT_TRUE(run(6001, 9000).empty());
    pad(PadButton::Back, false, 9000);

    pad(PadButton::Back, true, 10000);
    EXPECT_TRUE(run(10000, 10999).empty());
    pad(PadButton::Back, false, 10999);
    EXPECT_FALSE(in.next_due());
    EXPECT_TRUE(run(10999, 13000).empty());
  }
}

// On the game's own screens the buttons type the menu's keys and the initials, and press
// no mouse button; in play the same buttons fire and hold the mouse's.
TEST_F(InputCoreTest, OnTheGamesScreensTheButtonsTypeAndPressNoMouseButton) {
  in.pad_added(kPad);
  const KeyCode f5 = extended(scan::kF5);
  struct Case {
    PadButton b;
    std::vector<KeyCode> on_screen, in_play;
  };
  const Case cases[] = {
      {PadButton::X, {extended(scan::function_key(1))}, {{'4', scan::kLeft}}},
      {PadButton::Y, {extended(scan::function_key(2))}, {kFireUp}},
      {PadButton::B, {extended(scan::function_key(3))}, {{'6', scan::kRight}}},
      {PadButton::A, {extended(scan::function_key(4))}, {kFireDown}},
      {PadButton::LeftShoulder, {f5}, {}},
      {PadButton::RightShoulder, {f5}, {}},
      {PadButton::Start, {kEnterKey}, {}},
      {PadButton::Right, {k('A', 30)}, {}},
      {PadButton::Left, {kSpaceKey}, {}},
      {PadButton::Guide, {}, {}},
      {PadButton::Other, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.b));
    screen();
    tap(c.b);
    in.update(m, 0);
    EXPECT_EQ(drain(), c.on_screen);
    play();
    tap(c.b);
    if (c.b == PadButton::Start) tap(PadButton::Start);  // it paused; this ends it
    in.update(m, 0);
    EXPECT_EQ(drain(), c.in_play);
  }
  // The letter chooser: up and down, named in a note, typed with right.
  screen();
  tap(PadButton::Up);
  tap(PadButton::Up);
  EXPECT_EQ(in.take_note(), "letter C");
  tap(PadButton::Right);
  for (int i = 0; i < 3; ++i) tap(PadButton::Down);
  EXPECT_EQ(in.take_note(), "letter Z");
  tap(PadButton::Right);
  EXPECT_EQ(drain(), (std::vector<KeyCode>{k('C', 46), k('Z', 44)}));

  // LB, LT and RT press the mouse's buttons in play only; the sticks fire nothing there.
  pad(PadButton::LeftShoulder, true);
  EXPECT_EQ(drain(), std::vector<KeyCode>{f5});
  in.pad_axis(kPad, PadAxis::RightTrigger, 30000);
  in.pad_axis(kPad, PadAxis::RightX, 30000);
  in.update(m, 0);
  EXPECT_EQ(m.buttons(), 0);
  EXPECT_TRUE(drain().empty());
  play();
  in.update(m, 0);
  EXPECT_EQ(m.buttons(), 3);
  pad(PadButton::LeftShoulder, false);
  in.pad_axis(kPad, PadAxis::RightTrigger, 8000);  // at the threshold: not held
  in.pad_axis(kPad, PadAxis::LeftTrigger, 8001);
  in.update(m, 0);
  EXPECT_EQ(m.buttons(), 2);
  screen();
  in.update(m, 0);
  EXPECT_EQ(m.buttons(), 0);
}

}  // namespace
}  // namespace pc
