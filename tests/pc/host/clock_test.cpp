#include "pc/host/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace pc::sdl {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

const Clock::time_point t0{};

// Runs `frames` delays of ms, each wake-up late by late(i) and told to the chain; returns every
// deadline.
template <typename Late>
std::vector<Clock::time_point> run_chain(DelayChain& chain, int frames, unsigned ms, Late late) {
  std::vector<Clock::time_point> deadlines;
  Clock::time_point now = t0;
  for (int i = 0; i < frames; ++i) {
    const Clock::time_point d = chain.next(now, ms);
    deadlines.push_back(d);
    now = std::max(d, now) + late(i);
    chain.woke(now);
  }
  return deadlines;
}

TEST(DelayChain, OnTimeDeadlinesFollowOneAnother) {
  DelayChain chain;
  EXPECT_EQ(chain.next(t0, 10), t0 + milliseconds(10));
  // Woke a little late, or the frame took a while: still on the chain.
  chain.woke(t0 + milliseconds(10) + microseconds(700));
  EXPECT_EQ(chain.next(t0 + milliseconds(10) + microseconds(700), 10), t0 + milliseconds(20));
  chain.woke(t0 + milliseconds(20) + microseconds(100));
  EXPECT_EQ(chain.next(t0 + milliseconds(23), 10), t0 + milliseconds(30));
  EXPECT_EQ(chain.next(t0 + milliseconds(30), 0), t0 + milliseconds(30));
  EXPECT_EQ(chain.timeline(), t0 + milliseconds(30));
  EXPECT_EQ(chain.restarts(), 0u);
}

TEST(DelayChain, LateWakeUpsWithinTheBoundAreMadeUpWithoutABurst) {
  DelayChain chain;
  // Every 25th wake-up late by 1..50 ms, the others by a little.
  const auto late = [](int i) {
    return i % 25 == 24 ? milliseconds(1 + (i * 7) % 50) : microseconds(50 + (i % 3) * 100);
  };
  const auto deadlines = run_chain(chain, 2000, 11, late);
  // Mean period exact: the last deadline is where 2000 delays of 11 ms end.
  EXPECT_EQ(deadlines.back(), t0 + milliseconds(2000 * 11));
  EXPECT_EQ(chain.restarts(), 0u);
  // Catching up, no delay ends sooner than three quarters of its length after the wake
  // before it (the previous deadline, or later when that wake-up was late).
  Clock::time_point woke = t0;
  for (int i = 0; i < static_cast<int>(deadlines.size()); ++i) {
    EXPECT_GE(deadlines[i] - woke, microseconds(8250)) << "delay " << i;
    woke = deadlines[i] + late(i);
  }
}

TEST(DelayChain, AStallBeyondTheBoundStartsAgainFromNow) {
  DelayChain chain(milliseconds(60));
  EXPECT_EQ(chain.next(t0, 10), t0 + milliseconds(10));
  // 59 ms late: made up, this delay three quarters long.
  chain.woke(t0 + milliseconds(69));
  EXPECT_EQ(chain.next(t0 + milliseconds(69), 10), t0 + milliseconds(69) + microseconds(7500));
  EXPECT_EQ(chain.timeline(), t0 + milliseconds(20));
  // Now 2 s late (the process was stopped): the chain starts again.
  const Clock::time_point later = t0 + milliseconds(2000);
  EXPECT_EQ(chain.next(later, 10), later + milliseconds(10));
  EXPECT_EQ(chain.restarts(), 1u);
  EXPECT_EQ(chain.next(later + milliseconds(11), 10), later + milliseconds(20));
}

TEST(DelayChain, BehindByExactlyTheBoundIsMadeUpAndOneNanosecondMoreStartsAgain) {
  struct Case {
    Clock::duration behind;  // how far the next delay begins after the timeline
    bool restarts;
  };
  const Case cases[] = {
      {milliseconds(60), false},
      {milliseconds(60) + std::chrono::nanoseconds(1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.restarts);
    DelayChain chain;  // the default bound
    chain.next(t0, 10);
    const Clock::time_point now = t0 + milliseconds(10) + c.behind;
    chain.woke(now);
    const Clock::time_point deadline = chain.next(now, 10);
    EXPECT_EQ(chain.restarts(), c.restarts ? 1u : 0u);
    if (c.restarts) {
      EXPECT_EQ(deadline, now + milliseconds(10));
      EXPECT_EQ(chain.timeline(), now + milliseconds(10));
    } else {
      EXPECT_EQ(deadline, now + microseconds(7500));  // catching up
      EXPECT_EQ(chain.timeline(), t0 + milliseconds(20));
    }
  }
}

TEST(DelayChain, KeyWaitsRestartAndPausesShiftTheTimeline) {
  DelayChain chain;
  EXPECT_FALSE(chain.timeline());
  chain.next(t0, 10);
  chain.shift(milliseconds(500));  // a pause inside the delay
  EXPECT_EQ(chain.timeline(), t0 + milliseconds(510));
  EXPECT_EQ(chain.next(t0 + milliseconds(511), 10), t0 + milliseconds(520));
  chain.restart_at(t0 + milliseconds(5000));  // a key came
  EXPECT_EQ(chain.next(t0 + milliseconds(5001), 10), t0 + milliseconds(5010));
  EXPECT_EQ(chain.restarts(), 0u);
  chain.reset();
  EXPECT_EQ(chain.next(t0 + milliseconds(6000), 5), t0 + milliseconds(6005));
}

// Presents taken only at a game's own wake-ups, every `frame`, on a display of hz.
std::vector<Clock::time_point> presents(milliseconds frame, int hz, int seconds) {
  PresentPacer pacer;
  std::vector<Clock::time_point> at;
  for (Clock::time_point now = t0 + milliseconds(1); now < t0 + std::chrono::seconds(seconds);
       now += frame) {
    if (!pacer.due(now)) continue;
    pacer.presented(now, hz);
    at.push_back(now);
  }
  return at;
}

TEST(PresentPacer, OncePerRefreshOnAverageAtTheGamesWakeUps) {
  struct Case {
    int frame_ms, hz;
    std::size_t least, most;  // presents in 10 s
  };
  const Case cases[] = {
      {11, 60, 595, 601},    // faster than the display: one a refresh
      {11, 0, 595, 601},     // unknown rate: 60
      {30, 60, 334, 334},    // slower: every frame
      {5, 144, 1425, 1441},  // a fast display
      {16, 60, 598, 601},    // a little faster than the display
  };
  for (const Case& c : cases) {
    const auto at = presents(milliseconds(c.frame_ms), c.hz, 10);
    EXPECT_GE(at.size(), c.least) << c.frame_ms << " ms at " << c.hz << " Hz";
    EXPECT_LE(at.size(), c.most) << c.frame_ms << " ms at " << c.hz << " Hz";
    const int hz = c.hz > 0 ? c.hz : 60;
    for (std::size_t i = 1; i < at.size(); ++i)
      ASSERT_GE(at[i] - at[i - 1], microseconds(500'000 / hz)) << "present " << i;
  }
}

TEST(PresentPacer, NextPresentOnTheGridOrHalfARefreshAfterTheLast) {
  // 100 Hz: a refresh is 10 ms.
  const auto ms = [](int n) { return t0 + milliseconds(n); };
  const auto ns = std::chrono::nanoseconds(1);
  struct Case {
    const char* what;
    std::vector<Clock::time_point> presents;
    Clock::time_point due_at;
  };
  const Case cases[] = {
      {"the first: half a refresh after it", {ms(10)}, ms(15)},
      {"then on the grid", {ms(10), ms(15)}, ms(20)},
      {"half a refresh after a late one, past the grid", {ms(10), ms(15), ms(29)}, ms(34)},
      {"exactly one refresh late: still the grid", {ms(10), ms(15), ms(30)}, ms(35)},
      {"later: the grid starts again", {ms(10), ms(15), ms(30) + ns}, ms(40) + ns},
      {"far behind", {ms(10), ms(15), ms(50)}, ms(60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PresentPacer pacer;
    for (const Clock::time_point at : c.presents) {
      ASSERT_TRUE(pacer.due(at));
      pacer.presented(at, 100);
    }
    EXPECT_EQ(pacer.due_at(), c.due_at);
    // Half a millisecond early is due; a nanosecond more is not.
    EXPECT_EQ(pacer.due_from(), c.due_at - microseconds(500));
    EXPECT_TRUE(pacer.due(c.due_at - microseconds(500)));
    EXPECT_FALSE(pacer.due(c.due_at - microseconds(500) - ns));
  }
}

TEST(PlanDelay, ShortDelaysRunAheadUntilSomethingFallsDueAndRealTimeThenCatchesUp) {
  const auto at = [](int ms) { return t0 + milliseconds(ms); };
  struct Case {
    const char* name;
    int now, drawn, end;
    bool short_delay;
    int due;  // the next moment; -1: it must not be asked
    DelayPlan want;
  };
  const Case cases[] = {
      {"a frame in step", 100, 100, 140, false, -1, DelayPlan::Wait},
      {"a frame behind real time", 105, 100, 140, false, -1, DelayPlan::Wait},
      {"short, nothing due before its end", 100, 100, 101, true, 120, DelayPlan::RunAhead},
      {"short, due exactly at its end", 100, 100, 101, true, 101, DelayPlan::Wait},
      {"short, due at once", 100, 100, 101, true, 100, DelayPlan::Wait},
      {"short and ahead, nothing due", 100, 110, 111, true, 120, DelayPlan::RunAhead},
      {"short and ahead, due by the drawn moment", 100, 110, 111, true, 110, DelayPlan::CatchUp},
      {"short and ahead, due just after it", 100, 110, 111, true, 111, DelayPlan::Wait},
      {"a frame ahead, due before the drawn moment", 100, 110, 150, false, 105, DelayPlan::CatchUp},
      {"a frame ahead, nothing due by then", 100, 110, 150, false, 130, DelayPlan::Wait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool asked = false;
    Clock::time_point until{};
    const DelayStart d{at(c.now), at(c.drawn), at(c.end), c.short_delay};
    const DelayPlan got = plan_delay(d, [&](Clock::time_point u) {
      asked = true;
      until = u;
      return at(c.due);
    });
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(asked, c.due >= 0);
    // Asked up to the latest of the three moments: exact wherever it can decide.
    if (asked) {
      EXPECT_EQ(until, at(std::max({c.now, c.drawn, c.end})));
    }
  }
}

}  // namespace
}  // namespace pc::sdl
