#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "grf/grf.h"
#include "pc/host/sdl/sdl_host_impl.h"
#include "pc/host/sdl/sdl_shot.h"
#include "pc/platform.h"
#include "pc/script/player.h"
#include "pc/script/reader.h"
#include "tests/pc/host/driven_time.h"
#include "tests/support/picture.h"
#include "tests/support/test_host.h"

namespace pc::sdl {
namespace {

namespace fs = std::filesystem;

class SdlHostTest : public testing::Test {
 protected:
  void SetUp() override {
    // Never a real window or sound card, even when run by hand.
    pc::platform::set_environment("SDL_VIDEODRIVER", "dummy", false);
    pc::platform::set_environment("SDL_AUDIODRIVER", "dummy", false);
    dir_ =
        fs::temp_directory_path() / ("zx-sdl-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A host on the test's own clock (time_); on the system's with real_time.
  std::unique_ptr<SdlHost> open(SdlOptions options = {}, ScriptPlayer* player = nullptr,
                                bool real_time = false) {
    std::string error;
    auto host = SdlHost::open(options, player, &error, real_time ? nullptr : &time_);
    EXPECT_TRUE(host) << error;
    if (host) host->set_screenshot_dir(dir_.string());
    return host;
  }

  // The options of a host without sound, for the tests that need no speaker.
  static SdlOptions muted() {
    SdlOptions options;
    options.mute = true;
    return options;
  }

  static void push(const SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&e)), 1); }
  static void push_key(SDL_Scancode sc, Uint16 mod = 0, bool repeat = false,
                       SDL_Keycode sym = SDLK_UNKNOWN) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    push(e);
  }
  static void push_key_up(SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.scancode = sc;
    push(e);
  }
  static void push_window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    push(e);
  }
  static void push_motion(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    push(e);
  }
  static void push_button(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(e);
  }
  static std::vector<KeyCode> drain(Machine& m) {
    std::vector<KeyCode> keys;
    while (m.key_waiting()) keys.push_back(m.pop_key());
    return keys;
  }

  // How long since t on the test's clock.
  Clock::duration since(Clock::time_point t) const { return time_.now() - t; }

  zxtest::DrivenTime time_;
  fs::path dir_;
};

using std::chrono::milliseconds;

TEST_F(SdlHostTest, RunsAProgramAndEndsWhenTheWindowCloses) {
  auto host = open();
  ASSERT_TRUE(host);
  Machine m(*host);
  m.set_mode(0x13);
  std::uint8_t grey[3] = {32, 32, 32};
  m.set_dac(7, 1, grey);
  for (int i = 0; i < 320 * 100; ++i) m.vram()[i] = 7;
  for (int i = 0; i < 3; ++i) m.wait(WaitKind::Delay, 5);
  EXPECT_GE(host->presents(), 1u);
  m.set_tone(440);
  m.wait(WaitKind::Delay, 0);
  m.set_tone(0);
  m.wait(WaitKind::Poll, 0);

  // An unchanged picture is never shown again, however long the game waits.
  const auto shown = host->presents();
  m.wait(WaitKind::Delay, 40);
  m.wait(WaitKind::Delay, 40);
  EXPECT_EQ(host->presents(), shown);
  // A changed pixel is shown, once, within a few waits longer than a refresh (a few, not one:
  // a loaded machine may make a present too slow to fit in the first).
  const auto shown_after = [&](decltype(shown) want) {
    for (int i = 0; i < 50 && host->presents() < want; ++i) m.wait(WaitKind::Delay, 40);
    m.wait(WaitKind::Delay, 40);
    return host->presents();
  };
  m.vram()[12345] = 3;
  EXPECT_EQ(shown_after(shown + 1), shown + 1);
  // So is a palette change, and the switch to text mode (shown black).
  m.set_dac(7, 1, grey);
  EXPECT_EQ(shown_after(shown + 2), shown + 2);
  m.set_mode(0x03);
  EXPECT_EQ(shown_after(shown + 3), shown + 3);
}

TEST_F(SdlHostTest, ARunOfShortDelaysWakesOnlyToShowOrRead) {
  auto host = open(muted());
  ASSERT_TRUE(host);
  Machine m(*host);
  m.set_mode(0x13);
  m.wait(WaitKind::Delay, 12);  // the chain begins, the first picture is shown
  const Clock::time_point start = *host->timeline();
  const std::uint64_t clock = m.clock_ms();
  const auto sleeps = host->sleeps();
  const auto presents = host->presents();
  constexpr int kRun = 300, kKeyAt = 100;
  int key_seen = -1;
  for (int i = 0; i < kRun; ++i) {
    m.vram()[i] = static_cast<std::uint8_t>(1 + i % 200);  // a wipe: a new picture each delay
    if (i == kKeyAt) push_key(SDL_SCANCODE_A);
    const Clock::time_point drawn = *host->timeline();
    const auto before = host->presents();
    m.wait(WaitKind::Delay, 1);
    // What is shown is the picture the game held at that moment of its timeline.
    if (host->presents() != before) {
      EXPECT_GE(host->presented_at(), drawn) << "delay " << i;
    }
    if (key_seen < 0 && m.key_waiting()) key_seen = i;
  }
  // The timeline is the chain of the delays, exactly.
  EXPECT_EQ(*host->timeline(), start + std::chrono::milliseconds(kRun));
  EXPECT_EQ(m.clock_ms(), clock + kRun);
  // The picture was shown along the way; input was read within a pump's interval of
  // game time; the host slept for the presents and pumps, not once a delay.
  EXPECT_GE(host->presents() - presents, 5u);
  EXPECT_GE(key_seen, kKeyAt);
  EXPECT_LE(key_seen, kKeyAt + 21);
  EXPECT_LT(host->sleeps() - sleeps, static_cast<unsigned long>(kRun / 4));
  // A longer delay shows the game's picture at its own moment, not at the delay's end.
  m.wait(WaitKind::Delay, 40);  // nothing new: the next present is due at once
  m.vram()[0] = 0;
  const Clock::time_point drawn = *host->timeline();
  const auto before = host->presents();
  m.wait(WaitKind::Delay, 100);
  EXPECT_EQ(host->presents(), before + 1);
  EXPECT_GE(host->presented_at(), drawn);
  EXPECT_LT(host->presented_at(), drawn + std::chrono::milliseconds(50));
  // Any other wait lets real time catch up with the game first.
  m.vram()[0] = 1;
  m.wait(WaitKind::Delay, 1);
  m.wait(WaitKind::Poll, 0);
  EXPECT_GE(time_.now(), *host->timeline());
}

TEST_F(SdlHostTest, ClosingTheWindowEndsTheRunFromAnyWait) {
  for (WaitKind kind : {WaitKind::Delay, WaitKind::Poll, WaitKind::Key}) {
    for (bool quit : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " quit " << quit);
      auto host = open(muted());
      ASSERT_TRUE(host);
      Machine m(*host);
      SDL_Event e{};
      if (quit) {
        e.type = SDL_QUIT;
        push(e);
      } else {
        push_window(SDL_WINDOWEVENT_CLOSE);
      }
      push_key(SDL_SCANCODE_A);  // a key behind the close does not keep the run going
      try {
        m.wait(kind, 10);
        ADD_FAILURE() << "closing the window did not end the run";
      } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 0);
      }
      EXPECT_THROW(m.wait(WaitKind::Poll, 0), ProgramExit);  // and it stays ended
    }
  }
}

TEST_F(SdlHostTest, WindowStartsAtTheChosenMultiple) {
  {
    SdlOptions options;
    options.scale = 1;
    options.mute = true;
    auto host = open(options);
    ASSERT_TRUE(host);
    int w = 0, h = 0;
    SDL_GetWindowSize(host->video().window(), &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
  }
  {
    auto host = open();  // the dummy desktop is 1024 x 768: twice fits, three times does not
    ASSERT_TRUE(host);
    int w = 0, h = 0;
    SDL_GetWindowSize(host->video().window(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
  }
  // Asked for more than the desktop shows: the largest whole fit, and one line saying so.
  struct Case {
    int asked, want;
    const char* said;
  };
  const Case cases[] = {
      {3, 3, ""},
      {4, 3, "zorvanix: --scale 4 does not fit the desktop's 1024 x 768: using 3\n"},
      {16, 3, "zorvanix: --scale 16 does not fit the desktop's 1024 x 768: using 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    SdlOptions options;
    options.scale = c.asked;
    options.mute = true;
    testing::internal::CaptureStderr();
    auto host = open(options);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(host);
    int w = 0, h = 0;
    SDL_GetWindowSize(host->video().window(), &w, &h);
    EXPECT_EQ(w, 320 * c.want);
    EXPECT_EQ(h, 240 * c.want);
    EXPECT_EQ(said, c.said);
  }
}

TEST_F(SdlHostTest, KeysReachTheBufferButHostKeysDoNot) {
  auto host = open();
  ASSERT_TRUE(host);
  Machine m(*host);
  m.set_mode(0x13);
  push_key(SDL_SCANCODE_A, KMOD_LSHIFT);
  push_key(SDL_SCANCODE_PRINTSCREEN);
  push_key(SDL_SCANCODE_RETURN, KMOD_LALT);
  push_key(SDL_SCANCODE_F10, KMOD_LCTRL);
  push_key(SDL_SCANCODE_KP_8, KMOD_NUM);
  push_key(SDL_SCANCODE_KP_8, KMOD_NUM, true);  // the desktop's repeat: the host makes its own
  push_key(SDL_SCANCODE_PRINTSCREEN, 0, true);  // a held PrintScreen takes one picture
  push_key(SDL_SCANCODE_LSHIFT);
  push_key(SDL_SCANCODE_UP);
  m.wait(WaitKind::Poll, 0);
  const std::vector<KeyCode> want = {{'A', 30}, {'8', 72}, {0, 72}};
  EXPECT_EQ(drain(m), want);
  EXPECT_TRUE(fs::exists(dir_ / "zorvanix-0001.png"));
  EXPECT_FALSE(fs::exists(dir_ / "zorvanix-0002.png"));
  EXPECT_TRUE(SDL_GetWindowFlags(host->video().window()) & SDL_WINDOW_FULLSCREEN);

  // A blocking key read returns once a key has come.
  push_key(SDL_SCANCODE_ESCAPE);
  m.wait(WaitKind::Key, 0);
  EXPECT_EQ(drain(m), (std::vector<KeyCode>{{27, 1}}));
}

// Repeats of a held key (none yet after `ms` of holding), on the PC's schedule.
int pc_repeats(long long ms) {
  return ms < 500 ? 0 : static_cast<int>((ms - 500) / 91 + 1);
}

TEST_F(SdlHostTest, HeldKeysRepeatAtThePcRateWhateverTheDesktopSends) {
  auto host = open(muted());
  ASSERT_TRUE(host);
  Machine m(*host);
  push_key(SDL_SCANCODE_UP);
  m.wait(WaitKind::Poll, 0);
  // The desktop repeats far faster; none of that reaches the game.
  for (int i = 0; i < 30; ++i) push_key(SDL_SCANCODE_UP, 0, true);
  m.wait(WaitKind::Delay, 1000);
  const std::vector<KeyCode> keys = drain(m);
  EXPECT_TRUE(std::all_of(keys.begin(), keys.end(), [](KeyCode k) { return k == KeyCode{0, 72}; }));
  // The press, and the repeats of the second it was held.
  EXPECT_EQ(static_cast<int>(keys.size()), 1 + pc_repeats(1000));

  // Let go: no more.
  push_key_up(SDL_SCANCODE_UP);
  m.wait(WaitKind::Delay, 300);
  drain(m);
  m.wait(WaitKind::Delay, 300);
  EXPECT_TRUE(drain(m).empty());

  // A blocking key read wakes for a repeat: held Enter, then the game waits for keys.
  push_key(SDL_SCANCODE_RETURN);
  m.wait(WaitKind::Key, 0);
  EXPECT_EQ(drain(m), (std::vector<KeyCode>{{13, 28}}));
  const auto t3 = time_.now();
  m.wait(WaitKind::Key, 0);
  EXPECT_EQ(since(t3), milliseconds(500));  // the repeat, half a second after the press
  EXPECT_EQ(drain(m), (std::vector<KeyCode>{{13, 28}}));
  // Losing the focus ends the repeat: the keys held belong to another window now. (The
  // focus comes back in the same batch of events, so the game does not pause.)
  push_window(SDL_WINDOWEVENT_FOCUS_LOST);
  push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
  m.wait(WaitKind::Delay, 700);
  EXPECT_TRUE(drain(m).empty());
}

TEST_F(SdlHostTest, PrintableKeysTakeTheLayoutsCharacter) {
  auto host = open(muted());
  ASSERT_TRUE(host);
  Machine m(*host);
  // A French layout: A, Z and M where a US keyboard has Q, W and the semicolon.
  push_key(SDL_SCANCODE_Q, KMOD_LSHIFT, false, SDLK_a);
  push_key(SDL_SCANCODE_W, KMOD_LSHIFT, false, SDLK_z);
  push_key(SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, false, SDLK_m);
  push_key(SDL_SCANCODE_1, 0, false, SDLK_AMPERSAND);  // no glyph for '&': the US '1'
  m.wait(WaitKind::Poll, 0);
  EXPECT_EQ(drain(m), (std::vector<KeyCode>{{'A', 16}, {'Z', 17}, {'M', 39}, {'1', 2}}));
}

TEST_F(SdlHostTest, MouseIsHeldWhileFocusedAndLetGoByTheChord) {
  auto host = open();
  ASSERT_TRUE(host);
  Machine m(*host);
  push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
  m.take_motion();            // the game reads the mouse: play is on
  m.wait(WaitKind::Poll, 0);  // taking the mouse drops motion still queued from before
  push_motion(5, -3);
  push_motion(2, 1);
  push_button(SDL_BUTTON_LEFT, true);
  push_button(SDL_BUTTON_RIGHT, true);
  m.wait(WaitKind::Delay, 10);  // long enough to be woken for: it reads the window
  EXPECT_TRUE(host->mouse_captured());
  EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{7, -2}));
  EXPECT_EQ(m.buttons(), 3);
  push_button(SDL_BUTTON_LEFT, false);
  push_button(SDL_BUTTON_MIDDLE, true);
  m.wait(WaitKind::Poll, 0);
  EXPECT_EQ(m.buttons(), 6);

  // Released: buttons let go, motion no longer counts.
  push_key(SDL_SCANCODE_F10, KMOD_LCTRL);
  push_motion(9, 9);
  m.wait(WaitKind::Poll, 0);
  EXPECT_FALSE(host->mouse_captured());
  EXPECT_EQ(m.buttons(), 0);
  EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{0, 0}));
  EXPECT_FALSE(m.key_waiting());

  // A click takes the mouse back without reaching the game.
  push_button(SDL_BUTTON_LEFT, true);
  push_button(SDL_BUTTON_LEFT, false);
  m.wait(WaitKind::Poll, 0);
  push_motion(1, 0);
  m.wait(WaitKind::Poll, 0);
  EXPECT_TRUE(host->mouse_captured());
  EXPECT_EQ(m.buttons(), 0);
  EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{1, 0}));

  // Focus lost: the buttons held are let go (and the mouse is taken back with the focus).
  push_button(SDL_BUTTON_RIGHT, true);
  m.wait(WaitKind::Poll, 0);
  EXPECT_EQ(m.buttons(), 2);
  push_window(SDL_WINDOWEVENT_FOCUS_LOST);
  push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
  m.wait(WaitKind::Poll, 0);
  EXPECT_TRUE(host->mouse_captured());
  EXPECT_EQ(m.buttons(), 0);
}

TEST_F(SdlHostTest, MouseIsLetGoWhileTheGameBlocksForAKey) {
  auto host = open(muted());
  ASSERT_TRUE(host);
  Machine m(*host);
  push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
  // The title screen: the game draws (delays) and then blocks for a key; it never reads the
  // mouse, so the mouse is not taken, not even by a click.
  m.wait(WaitKind::Delay, 1);
  EXPECT_FALSE(host->mouse_captured());
  push_key(SDL_SCANCODE_F1);
  m.wait(WaitKind::Key, 0);
  drain(m);
  push_button(SDL_BUTTON_LEFT, true);
  push_motion(3, 3);
  m.wait(WaitKind::Delay, 1);
  EXPECT_FALSE(host->mouse_captured());
  EXPECT_EQ(m.buttons(), 0);
  push_button(SDL_BUTTON_LEFT, false);

  // Play starts: the game asks for the motion, and at its next wait the mouse is held.
  EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{0, 0}));
  m.wait(WaitKind::Delay, 1);
  EXPECT_TRUE(host->mouse_captured());
  push_motion(4, 0);
  m.wait(WaitKind::Poll, 0);
  EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{4, 0}));

  // The end screen blocks for a key again: let go at once, even with a key already there.
  push_key(SDL_SCANCODE_RETURN);
  m.wait(WaitKind::Key, 0);
  EXPECT_FALSE(host->mouse_captured());
  EXPECT_EQ(drain(m), (std::vector<KeyCode>{{13, 28}}));
  m.wait(WaitKind::Delay, 1);  // the screen is drawn again: still let go
  EXPECT_FALSE(host->mouse_captured());
}

TEST_F(SdlHostTest, AwayFromTheWindowTimeStandsStillInsideTheWait) {
  auto host = open(muted());
  ASSERT_TRUE(host);
  Machine m(*host);
  push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
  m.take_motion();
  m.wait(WaitKind::Delay, 1);
  ASSERT_TRUE(host->mouse_captured());
  m.set_tone(440);

  struct Case {
    Uint8 away, back;
  };
  const Case cases[] = {
      {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
      {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
      {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.away));
    const std::uint64_t clock = m.clock_ms();
    bool silent = false, released = true;
    std::string title;
    push_window(c.away);
    const auto start = time_.now();
    time_.after(milliseconds(250), [&] {
      // The host sits in its event wait now.
      silent = host->speaker_paused();
      released = SDL_GetRelativeMouseMode() == SDL_FALSE;
      title = SDL_GetWindowTitle(host->video().window());
      push_key(SDL_SCANCODE_A);  // nothing that comes while away reaches the game
      push_motion(5, 5);
      push_window(c.back);
      if (c.back != SDL_WINDOWEVENT_FOCUS_GAINED) push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    m.wait(WaitKind::Delay, 60);
    // The 60 ms are still waited after the pause, and no more.
    EXPECT_EQ(since(start), milliseconds(250 + 60));
    EXPECT_EQ(m.clock_ms(), clock + 60);
    EXPECT_TRUE(silent);
    EXPECT_TRUE(released);
    EXPECT_EQ(title, "Zorvanix - paused");
    EXPECT_FALSE(m.key_waiting());
    EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{0, 0}));
    // Back: the tone the game holds sounds again, the mouse is held, the title is plain.
    EXPECT_FALSE(host->speaker_paused());
    EXPECT_TRUE(host->mouse_captured());
    EXPECT_STREQ(SDL_GetWindowTitle(host->video().window()), "Zorvanix");
  }
}

TEST_F(SdlHostTest, AfterAPausePlayGoesOnAtItsOwnPace) {
  // Each way of pausing, short (within the delay chain's bound, where the chain would
  // otherwise catch up) and long; an arrow key held all the while.
  struct Way {
    const char* name;
    std::function<void()> away, back;
  };
  const Way ways[] = {
      {"focus", [] { push_window(SDL_WINDOWEVENT_FOCUS_LOST); },
       [] { push_window(SDL_WINDOWEVENT_FOCUS_GAINED); }},
      {"minimised", [] { push_window(SDL_WINDOWEVENT_MINIMIZED); },
       [] { push_window(SDL_WINDOWEVENT_RESTORED); }},
      {"Pause key", [] { push_key(SDL_SCANCODE_PAUSE); }, [] { push_key(SDL_SCANCODE_X); }},
  };
  constexpr unsigned kFrame = 60;
  for (const Way& way : ways) {
    for (int pause_ms : {30, 250}) {
      SCOPED_TRACE(testing::Message() << way.name << ", " << pause_ms << " ms");
      auto host = open(muted());
      ASSERT_TRUE(host);
      Machine m(*host);
      push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
      m.take_motion();
      push_key(SDL_SCANCODE_UP);
      for (int i = 0; i < 10; ++i) m.wait(WaitKind::Delay, kFrame);
      ASSERT_GE(drain(m).size(), 2u);  // pressed, and repeating by now

      way.away();
      time_.after(milliseconds(pause_ms), way.back);
      auto start = time_.now();
      m.wait(WaitKind::Delay, kFrame);
      EXPECT_EQ(since(start), milliseconds(pause_ms + kFrame));
      // Every frame after it takes its whole length: none is hurried to make up the pause.
      for (int i = 0; i < 10; ++i) {
        start = time_.now();
        m.wait(WaitKind::Delay, kFrame);
        EXPECT_EQ(since(start), milliseconds(kFrame)) << "frame " << i;
      }
      // The key held through the pause does not repeat after it.
      EXPECT_TRUE(drain(m).empty());
      push_key_up(SDL_SCANCODE_UP);
      m.wait(WaitKind::Delay, kFrame);
      EXPECT_TRUE(drain(m).empty());
    }
  }
}

TEST_F(SdlHostTest, PauseKeyStopsTheGameUntilTheNextKeyWhichIsDropped) {
  auto host = open(muted());
  ASSERT_TRUE(host);
  Machine m(*host);
  m.set_tone(880);
  push_key(SDL_SCANCODE_PAUSE);
  std::string title;
  bool silent = false;
  time_.after(milliseconds(250), [&] {
    title = SDL_GetWindowTitle(host->video().window());
    silent = host->speaker_paused();
    push_key(SDL_SCANCODE_LSHIFT);       // a modifier does not end it
    push_key(SDL_SCANCODE_PRINTSCREEN);  // nor does a key the host keeps
    push_key(SDL_SCANCODE_X);            // this one does, and goes no further
    push_key(SDL_SCANCODE_Y);
  });
  const auto start = time_.now();
  m.wait(WaitKind::Poll, 0);
  EXPECT_EQ(since(start), milliseconds(250));
  EXPECT_EQ(title, "Zorvanix - paused (press a key)");
  EXPECT_TRUE(silent);
  EXPECT_FALSE(host->speaker_paused());
  EXPECT_EQ(drain(m), (std::vector<KeyCode>{{'y', 21}}));
  EXPECT_EQ(m.clock_ms(), 0u);

  // Pause pressed again is the key that ends the pause.
  push_key(SDL_SCANCODE_PAUSE);
  time_.after(milliseconds(100), [] { push_key(SDL_SCANCODE_PAUSE); });
  const auto second = time_.now();
  m.wait(WaitKind::Delay, 10);
  EXPECT_EQ(since(second), milliseconds(100 + 10));
  EXPECT_TRUE(drain(m).empty());

  // The key that ends a pause does not repeat either, however long it is held.
  push_key(SDL_SCANCODE_PAUSE);
  time_.after(milliseconds(100), [] { push_key(SDL_SCANCODE_X); });
  m.wait(WaitKind::Delay, 700);
  EXPECT_TRUE(drain(m).empty());

  // Closing the window while paused still ends the run.
  push_key(SDL_SCANCODE_PAUSE);
  time_.after(milliseconds(50), [] { push_window(SDL_WINDOWEVENT_CLOSE); });
  EXPECT_THROW(m.wait(WaitKind::Delay, 10), ProgramExit);
}

// The host on the system's clock: its delays take real time, whatever the machine's speed
// (a stall only makes them longer).
TEST_F(SdlHostTest, DelaysTakeRealTime) {
  auto host = open(muted(), nullptr, true);
  ASSERT_TRUE(host);
  Machine m(*host);
  m.set_mode(0x13);
  m.wait(WaitKind::Delay, 1);  // the chain begins
  // From the chain's end of that delay: a late wake-up from it is made up by the next ones.
  const auto start = *host->timeline();
  for (int i = 0; i < 10; ++i) {
    m.vram()[i] = 5;
    m.wait(WaitKind::Delay, 30);
  }
  m.wait(WaitKind::Poll, 0);
  EXPECT_GE(Clock::now() - start, milliseconds(10 * 30));
  EXPECT_GE(host->presents(), 1u);
}

TEST_F(SdlHostTest, ScriptDrivesTheGameAndDeviceInputIsIgnored) {
  ScriptError error;
  auto script = parse_script("at 20\nkey x\nwaitkey\nkey F1\n", "t.zxs", &error);
  ASSERT_TRUE(script) << error.message();
  ScriptPlayer player(std::move(*script), dir_.string());
  auto host = open({}, &player);
  ASSERT_TRUE(host);
  Machine m(*host);
  m.set_mode(0x13);
  push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
  push_key(SDL_SCANCODE_Q);
  push_motion(4, 4);
  push_button(SDL_BUTTON_LEFT, true);
  m.wait(WaitKind::Delay, 5);
  EXPECT_FALSE(m.key_waiting());
  EXPECT_FALSE(host->mouse_captured());
  EXPECT_EQ(m.buttons(), 0);
  EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{0, 0}));

  // The game blocks for a key before the script's time: the host waits, then the key comes.
  m.wait(WaitKind::Key, 0);
  EXPECT_EQ(drain(m), (std::vector<KeyCode>{{'x', 45}}));
  m.wait(WaitKind::Key, 0);
  EXPECT_EQ(drain(m), (std::vector<KeyCode>{{0, 59}}));
  // Used up: the next key wait ends the run.
  EXPECT_THROW(m.wait(WaitKind::Key, 0), ProgramExit);
}

TEST_F(SdlHostTest, NoSoundDeviceIsOneLineAndSilentPlay) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = old ? old : "";
  pc::platform::set_environment("SDL_AUDIODRIVER", "no-such-driver", true);
  testing::internal::CaptureStderr();
  {
    auto host = open();
    ASSERT_TRUE(host);
    Machine m(*host);
    m.set_tone(880);
    m.wait(WaitKind::Delay, 1);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  if (old)
    pc::platform::set_environment("SDL_AUDIODRIVER", saved.c_str(), true);
  else
    pc::platform::unset_environment("SDL_AUDIODRIVER");
  EXPECT_EQ(err.rfind("zorvanix: no sound: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);

  // Muted: no device is tried, so nothing is said.
  pc::platform::set_environment("SDL_AUDIODRIVER", "no-such-driver", true);
  testing::internal::CaptureStderr();
  {
    auto host = open(muted());
    ASSERT_TRUE(host);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  if (old)
    pc::platform::set_environment("SDL_AUDIODRIVER", saved.c_str(), true);
  else
    pc::platform::unset_environment("SDL_AUDIODRIVER");
}

// The window's pixels as last presented (the dummy driver's window surface, drawn on the
// CPU).
std::vector<std::uint32_t> window_pixels(const SdlHost& host) {
  SDL_Surface* s = SDL_GetWindowSurface(host.video().window());
  std::vector<std::uint32_t> px;
  if (!s) return px;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
    px.insert(px.end(), row, row + s->w);
  }
  return px;
}

// Where two window pictures differ: the rows of the first and last pixel that does, and
// how many white pixels the second has there.
struct Difference {
  int count = 0, first_row = -1, last_row = -1, white = 0;
};
Difference difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                      int width) {
  Difference d;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] == b[i]) continue;
    const int row = static_cast<int>(i) / width;
    if (d.count++ == 0) d.first_row = row;
    d.last_row = row;
    d.white += (b[i] & 0xFFFFFFu) == 0xFFFFFFu;
  }
  return d;
}

// A note is the window's alone: it shows over the picture, is presented when it comes and
// when it goes though the game's picture stays the same, and is in neither the
// screenshot nor video memory. On the CPU and through SDL's renderer (its software one
// here, which draws into the same window surface).
class NotesTest : public SdlHostTest, public testing::WithParamInterface<PresentPath> {
 protected:
  void SetUp() override {
    SdlHostTest::SetUp();
    if (const char* p = std::getenv("ZX_PRESENT")) saved_ = p;
    pc::platform::set_environment("ZX_PRESENT", GetParam() == PresentPath::Cpu ? "cpu" : "gpu",
                                  true);
    pc::platform::set_environment("SDL_RENDER_DRIVER", "software", false);
  }
  void TearDown() override {
    if (saved_)
      pc::platform::set_environment("ZX_PRESENT", saved_->c_str(), true);
    else
      pc::platform::unset_environment("ZX_PRESENT");
    SdlHostTest::TearDown();
  }
  std::optional<std::string> saved_;
};

INSTANTIATE_TEST_SUITE_P(Paths, NotesTest, testing::Values(PresentPath::Cpu, PresentPath::Renderer),
                         [](const auto& info) {
                           return std::string(info.param == PresentPath::Cpu ? "Cpu" : "Renderer");
                         });

TEST_P(NotesTest, ShowOverThePictureButNotInTheScreenshotOrVideoMemory) {
  SdlOptions options = muted();
  options.scale = 2;
  options.note_font = grf::letters;
  auto host = open(options);
  ASSERT_TRUE(host);
  Machine m(*host);
  m.set_mode(0x13);
  const std::uint8_t grey[3] = {32, 32, 32};
  m.set_dac(7, 1, grey);
  for (int i = 0; i < kScreenBytes; ++i)
    m.vram()[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 7 : 0);
  m.wait(WaitKind::Delay, 20);
  ASSERT_EQ(host->video().path(), GetParam());
  const std::vector<std::uint32_t> plain = window_pixels(*host);
  const int width = SDL_GetWindowSurface(host->video().window())->w;
  ASSERT_EQ(width, 640);
  const std::vector<std::uint8_t> vram(m.screen().begin(), m.screen().end());

  push_key(SDL_SCANCODE_F12);
  const auto presents = host->presents();
  testing::internal::CaptureStdout();
  m.wait(WaitKind::Delay, 20);
  testing::internal::GetCapturedStdout();
  EXPECT_GT(host->presents(), presents);  // the picture is the same; the note is new
  const Difference noted = difference(plain, window_pixels(*host), width);
  // Its box near the picture's foot (picture rows 184 to 195, 2.4 window rows each), with
  // white letters in it.
  EXPECT_GT(noted.count, 1000);
  EXPECT_GT(noted.white, 100);
  EXPECT_GE(noted.first_row, 184 * 12 / 5);
  EXPECT_LE(noted.last_row, 196 * 12 / 5);
  EXPECT_STREQ(SDL_GetWindowTitle(host->video().window()), "Zorvanix - saved zorvanix-0001.png");
  // The screenshot and video memory hold the game's picture alone.
  const zxtest::Picture shot = zxtest::readpng(dir_ / "zorvanix-0001.png");
  ASSERT_EQ(shot.w, 320);
  EXPECT_EQ(shot.pixels, vram);
  EXPECT_TRUE(std::equal(vram.begin(), vram.end(), m.screen().begin()));
  // Changes under the note redraw the picture there and the note over it: the same window
  // as a redraw of the whole.
  for (int x = 100; x < 220; ++x) m.vram()[190 * 320 + x] = 7;
  m.wait(WaitKind::Delay, 20);
  const std::vector<std::uint32_t> changed = window_pixels(*host);
  push_window(SDL_WINDOWEVENT_EXPOSED);
  m.wait(WaitKind::Delay, 20);
  EXPECT_EQ(difference(changed, window_pixels(*host), width).count, 0);
  for (int x = 100; x < 220; ++x) m.vram()[190 * 320 + x] = vram[190 * 320 + x];
  m.wait(WaitKind::Delay, 20);

  // Two seconds on, the note goes and the plain picture is shown again.
  const auto before_end = host->presents();
  for (int i = 0; i < 25; ++i) m.wait(WaitKind::Delay, 100);
  EXPECT_GT(host->presents(), before_end);
  EXPECT_EQ(difference(plain, window_pixels(*host), width).count, 0);
  EXPECT_STREQ(SDL_GetWindowTitle(host->video().window()), "Zorvanix");

  // While the window is away, "paused" is over the picture (and in the title).
  Difference paused;
  push_window(SDL_WINDOWEVENT_FOCUS_LOST);
  time_.after(milliseconds(250), [&] {
    paused = difference(plain, window_pixels(*host), width);
    push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
  });
  m.wait(WaitKind::Delay, 20);
  EXPECT_GT(paused.white, 50);
  EXPECT_GE(paused.first_row, 184 * 12 / 5);
  m.wait(WaitKind::Delay, 20);
  EXPECT_EQ(difference(plain, window_pixels(*host), width).count, 0);
}

// A run that cannot save says so over the picture when the window opens, for longer than
// a screenshot's name.
TEST_F(SdlHostTest, TheStartNoteShowsForAFewSeconds) {
  SdlOptions options = muted();
  options.note_font = grf::letters;
  options.start_note = "playing without saving";
  auto host = open(options);
  ASSERT_TRUE(host);
  Machine m(*host);
  m.set_mode(0x13);
  const auto start = time_.now();
  m.wait(WaitKind::Delay, 20);
  EXPECT_STREQ(SDL_GetWindowTitle(host->video().window()), "Zorvanix - playing without saving");
  const std::vector<std::uint32_t> noted = window_pixels(*host);
  EXPECT_NE(std::count(noted.begin(), noted.end(), noted[0]), static_cast<long>(noted.size()));
  while (since(start) < SdlHost::kStartNoteTime - milliseconds(100)) m.wait(WaitKind::Delay, 50);
  EXPECT_EQ(window_pixels(*host), noted);
  for (int i = 0; i < 4; ++i) m.wait(WaitKind::Delay, 50);
  const std::vector<std::uint32_t> plain = window_pixels(*host);
  EXPECT_EQ(std::count(plain.begin(), plain.end(), plain[0]), static_cast<long>(plain.size()));
  EXPECT_STREQ(SDL_GetWindowTitle(host->video().window()), "Zorvanix");
}

// With nowhere to write, the screenshot key says why: a demo's playback writes only into
// --out; a run with no folder plays without saving.
TEST_F(SdlHostTest, AScreenshotWithNowhereToGoSaysWhy) {
  const std::string script_text = "seed 1\n";
  ScriptError error;
  auto script = parse_script(script_text, "s.txt", &error);
  ASSERT_TRUE(script) << error.message();
  ScriptPlayer player(std::move(*script), "");
  for (ScriptPlayer* p : {static_cast<ScriptPlayer*>(nullptr), &player}) {
    auto host = open(muted(), p);
    ASSERT_TRUE(host);
    host->set_screenshot_dir("");
    Machine m(*host);
    m.set_mode(0x13);
    push_key(SDL_SCANCODE_F12);
    testing::internal::CaptureStderr();
    m.wait(WaitKind::Poll, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              p ? "zorvanix: no screenshot: a demo being played writes only into --out\n"
                : "zorvanix: no screenshot: playing without saving, as the game's folder could "
                  "not be made\n");
  }
}

TEST_F(SdlHostTest, ScreenshotsTakeTheFirstFreeNameAndOverwriteNothing) {
  zxtest::TestHost silent;
  Machine m(silent);
  m.set_mode(0x13);
  m.vram()[0] = 5;
  { std::ofstream(dir_ / "zorvanix-0001.png") << "mine"; }
  const auto first = save_screenshot(m, dir_.string());
  ASSERT_TRUE(first);
  EXPECT_EQ(fs::path(*first).filename(), "zorvanix-0002.png");
  const auto second = save_screenshot(m, dir_.string());
  ASSERT_TRUE(second);
  EXPECT_EQ(fs::path(*second).filename(), "zorvanix-0003.png");
  std::ifstream mine(dir_ / "zorvanix-0001.png");
  std::string text;
  mine >> text;
  EXPECT_EQ(text, "mine");
  std::ifstream png(*first, std::ios::binary);
  char sig[8] = {};
  png.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");

  testing::internal::CaptureStderr();
  EXPECT_FALSE(save_screenshot(m, (dir_ / "missing").string()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("zorvanix: cannot write"),
            std::string::npos);
}

}  // namespace
}  // namespace pc::sdl
