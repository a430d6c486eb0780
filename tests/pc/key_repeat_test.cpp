#include "pc/key_repeat.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

constexpr KeyCode kA{'a', 30};
constexpr KeyCode kUp{0, 72};

// Polls every `step` ms from `from` to `to` and lists the times at which repeats came out.
std::vector<std::uint64_t> repeat_times(KeyRepeat& r, std::uint64_t from, std::uint64_t to,
                                        std::uint64_t step, KeyCode want) {
  std::vector<std::uint64_t> times;
  for (std::uint64_t t = from; t <= to; t += step) {
    const KeyRepeats due = r.take_due(t);
    EXPECT_TRUE(due.count == 0 || due.code == want);
    for (int i = 0; i < due.count; ++i) times.push_back(t);
  }
  return times;
}

TEST(KeyRepeat, HalfASecondThenEveryNinetyOneMilliseconds) {
  KeyRepeat r;
  r.press(1, kA, 1000);
  EXPECT_EQ(r.next_due(), 1500u);
  const std::vector<std::uint64_t> want = {1500, 1591, 1682, 1773, 1864, 1955};
  EXPECT_EQ(repeat_times(r, 1000, 2000, 1, kA), want);
  // A caller that looks in late gets every beat it missed, and the schedule keeps its phase.
  const KeyRepeats late = r.take_due(2046 + 3 * 91 + 50);
  EXPECT_EQ(late.code, kA);
  EXPECT_EQ(late.count, 4);
  EXPECT_EQ(r.next_due(), 2046u + 4 * 91);
  // A long gap gives no more than a full buffer.
  EXPECT_EQ(r.take_due(1'000'000).count, kKeyBufferSize);
  EXPECT_EQ(r.take_due(1'000'000).count, 0);
}

TEST(KeyRepeat, OnlyTheLastKeyPressedRepeats) {
  KeyRepeat r;
  r.press(1, kA, 0);
  r.press(2, kUp, 300);  // the second key takes over, with its own delay
  EXPECT_EQ(repeat_times(r, 0, 800, 1, kUp), (std::vector<std::uint64_t>{800}));
  r.release(1);  // letting go of the first changes nothing
  EXPECT_EQ(r.take_due(891).count, 1);
  r.release(2);
  EXPECT_EQ(r.next_due(), std::nullopt);
  EXPECT_EQ(r.take_due(5000).count, 0);

  // A key that gives no code (Shift) still ends the repeat, and repeats nothing itself.
  r.press(1, kA, 6000);
  r.press(3, std::nullopt, 6100);
  EXPECT_EQ(r.next_due(), std::nullopt);
  EXPECT_EQ(r.take_due(9000).count, 0);
  // Held again after the other key went up: it does not come back by itself.
  r.release(3);
  EXPECT_EQ(r.take_due(9500).count, 0);

  r.press(1, kA, 10000);
  r.stop();
  EXPECT_EQ(r.take_due(20000).count, 0);
}

}  // namespace
}  // namespace pc
