// The script player through the headless host: when each group reaches the game.
#include "pc/script/player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/host/headless.h"
#include "pc/script/reader.h"

namespace pc {
namespace {

// A machine on the headless host, fed by a script.
struct Played {
  explicit Played(const std::string& text, std::string shot_dir = "")
      : player(parsed(text), std::move(shot_dir)), host(make_headless_host(&player)), m(*host) {}

  static Script parsed(const std::string& text) {
    ScriptError error;
    auto s = parse_script(text, "t", &error);
    EXPECT_TRUE(s.has_value()) << error.message();
    return s ? *s : Script{};
  }

  // Keys in the buffer, emptied.
  std::vector<KeyCode> take_keys() {
    std::vector<KeyCode> keys;
    while (m.key_waiting()) keys.push_back(m.pop_key());
    return keys;
  }

  // A blocking key read as the game does it; the character of the key.
  int getkey() {
    while (!m.key_waiting()) m.wait(WaitKind::Key, 0);
    return m.pop_key().ch;
  }

  ScriptPlayer player;
  std::unique_ptr<Host> host;
  Machine m;
};

TEST(ScriptPlayer, TimedGroupsReachTheGameAtTheFirstWaitEndingAtOrAfterTheirTime) {
  Played r("key a\nat 25\nkey b\nat 30\nkey c\nat 31\nkey d\n");
  r.m.wait(WaitKind::Poll, 0);  // at 0: the very first wait, of any kind
  EXPECT_EQ(r.take_keys(), (std::vector<KeyCode>{{'a', 30}}));
  r.m.wait(WaitKind::Delay, 10);
  r.m.wait(WaitKind::Delay, 10);
  EXPECT_TRUE(r.take_keys().empty());
  EXPECT_EQ(*r.player.next_time(), 25u);
  r.m.wait(WaitKind::Delay, 10);  // 20..30 covers 25 and 30, not 31
  EXPECT_EQ(r.take_keys(), (std::vector<KeyCode>{{'b', 48}, {'c', 46}}));
  r.m.wait(WaitKind::Poll, 0);  // a poll ends at the clock: 30
  EXPECT_TRUE(r.take_keys().empty());
  r.m.wait(WaitKind::Delay, 0);
  EXPECT_TRUE(r.take_keys().empty());
  r.m.wait(WaitKind::Delay, 1);
  EXPECT_EQ(r.take_keys().size(), 1u);
  EXPECT_TRUE(r.player.used_up());
  EXPECT_THROW(r.m.wait(WaitKind::Key, 0), ProgramExit);  // nothing left to press
}

TEST(ScriptPlayer, WaitkeyGroupsWaitForTheGameToBlockOneAtATime) {
  Played r("waitkey\nkey F1\nwaitkey\nmouse 1 1\nwaitkey\nkey x\nafter 300\nkey y\n");
  for (int i = 0; i < 5; ++i) r.m.wait(WaitKind::Delay, 100);
  r.m.wait(WaitKind::Poll, 0);
  EXPECT_FALSE(r.m.key_waiting());
  EXPECT_EQ(r.take_keys(), (std::vector<KeyCode>{}));
  r.m.wait(WaitKind::Key, 0);
  EXPECT_EQ(r.take_keys(), (std::vector<KeyCode>{{0, 59}}));  // F1: the first waitkey only
  // The next block takes the mouse group, finds no key, and goes on to the key x group.
  EXPECT_EQ(r.getkey(), 'x');
  EXPECT_EQ(r.m.take_motion(), (std::pair<std::int16_t, std::int16_t>{1, 1}));
  // `after` a waitkey counts from when that group was delivered: clock 500.
  EXPECT_EQ(r.m.clock_ms(), 500u);
  EXPECT_EQ(*r.player.next_time(), 800u);
  r.m.wait(WaitKind::Delay, 299);
  EXPECT_FALSE(r.m.key_waiting());
  r.m.wait(WaitKind::Delay, 1);
  EXPECT_EQ(r.take_keys(), (std::vector<KeyCode>{{'y', 21}}));
}

TEST(ScriptPlayer, WaitNumberGroupsComeAtThatWaitOrAtOnceWhenPassed) {
  Played r("wait 3\nkey a\nwait 3\nkey b\nwait 5\nkey c\n");
  r.m.wait(WaitKind::Delay, 10);
  r.m.wait(WaitKind::Poll, 0);
  EXPECT_FALSE(r.m.key_waiting());
  r.m.wait(WaitKind::Delay, 10);  // wait 3
  EXPECT_EQ(r.take_keys(), (std::vector<KeyCode>{{'a', 30}, {'b', 48}}));
  r.m.wait(WaitKind::Delay, 10);
  EXPECT_FALSE(r.m.key_waiting());

  Played late("wait 2\nkey a\n");
  for (int i = 0; i < 4; ++i) late.m.wait(WaitKind::Delay, 1);
  EXPECT_EQ(late.take_keys().size(), 1u);

  // A game blocked before the recorded wait gets the group at once rather than hanging.
  Played blocked("wait 50\nkey z\n");
  EXPECT_EQ(blocked.getkey(), 'z');
}

TEST(ScriptPlayer, AKeyWaitJumpsTheClockToTheNextTimedGroup) {
  Played r("at 100\nmouse 5 0\nat 5000\nkey Enter\n");
  r.m.wait(WaitKind::Delay, 20);
  EXPECT_EQ(r.getkey(), 13);
  EXPECT_EQ(r.m.clock_ms(), 5000u);
  EXPECT_EQ(r.m.take_motion().first, 5);  // the earlier group came on the way
}

TEST(ScriptPlayer, EndStopsTheRunWhereItStands) {
  Played r("at 10\nkey a\nend\n");
  r.m.wait(WaitKind::Delay, 5);
  try {
    r.m.wait(WaitKind::Delay, 5);
    FAIL() << "no exit at end";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_TRUE(r.player.used_up());

  Played empty("");
  empty.m.wait(WaitKind::Delay, 1000);  // delays just pass
  EXPECT_THROW(empty.m.wait(WaitKind::Key, 0), ProgramExit);

  auto bare = make_headless_host(nullptr);
  Machine m(*bare);
  m.wait(WaitKind::Delay, 10);
  EXPECT_EQ(m.clock_ms(), 10u);
  EXPECT_THROW(m.wait(WaitKind::Key, 0), ProgramExit);
}

TEST(ScriptPlayer, AHeldKeyRepeatsLikeAPcKeyboard) {
  Played r("at 1\ndown a\nat 700\nup a\n");
  std::vector<std::uint64_t> times;  // game time at which each key became visible
  for (int i = 0; i < 1000; ++i) {
    r.m.wait(WaitKind::Delay, 1);
    for (auto k : r.take_keys()) {
      EXPECT_EQ(k, (KeyCode{'a', 30}));
      times.push_back(r.m.clock_ms());
    }
  }
  EXPECT_EQ(times, (std::vector<std::uint64_t>{1, 501, 592, 683}));
}

TEST(ScriptPlayer, RepeatsOverALongWaitFillTheBufferAndStopThere) {
  Played r("down Up\nat 100000000000\nup Up\n");
  r.m.wait(WaitKind::Delay, 0);
  r.m.wait(WaitKind::Delay, 4000000000u);  // a long pause must not cost a loop per repeat
  EXPECT_EQ(r.take_keys().size(), static_cast<std::size_t>(kKeyBufferSize));
  r.m.wait(WaitKind::Delay, 90);  // the schedule kept its pace: one repeat in 91 ms
  r.m.wait(WaitKind::Delay, 1);
  EXPECT_EQ(r.take_keys().size(), 1u);
  // Blocked with the key held: the next repeat comes, the clock moves on to it.
  std::uint64_t before = r.m.clock_ms();
  EXPECT_EQ(r.getkey(), 0);
  EXPECT_GT(r.m.clock_ms(), before);
  EXPECT_LE(r.m.clock_ms(), before + 91);
}

TEST(ScriptPlayer, ALongTypeOverflowsTheFifteenKeyBuffer) {
  Played r("type abcdefghijklmnopqrst\n");
  r.m.wait(WaitKind::Delay, 1);
  std::string got;
  for (auto k : r.take_keys()) got += static_cast<char>(k.ch);
  EXPECT_EQ(got, "abcdefghijklmno");
}

TEST(ScriptPlayer, ButtonsAndMotionReachTheMouseDriver) {
  Played r(
      "mouse 3 -4\nmouse 30000 0\nmouse 30000 0\npress left\npress right\nrelease left\nat "
      "10\npress middle\n");
  r.m.wait(WaitKind::Delay, 5);
  EXPECT_EQ(r.m.buttons(), 2);
  auto [dx, dy] = r.m.take_motion();
  EXPECT_EQ(dx, 32767);  // the driver's counter saturates
  EXPECT_EQ(dy, -4);
  r.m.wait(WaitKind::Delay, 5);
  EXPECT_EQ(r.m.buttons(), 6);
}

}  // namespace
}  // namespace pc
