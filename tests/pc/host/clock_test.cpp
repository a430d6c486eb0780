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

TEST(NextRefresh, IsTheFirstRefreshStrictlyAfterTheMoment) {
  const auto at = [](int us) { return t0 + microseconds(us); };
  const auto period = microseconds(16'667);
  struct Case {
    const char* name;
    int frame, t, want;  // microseconds
  };
  const Case cases[] = {
      {"at the frame seen", 10'000, 10'000, 26'667},
      {"just before the next", 10'000, 26'666, 26'667},
      {"exactly on the next", 10'000, 26'667, 43'334},
      {"many refreshes on", 10'000, 10'000 + 5 * 16'667 + 3, 10'000 + 6 * 16'667},
      {"before the frame seen", 10'000, 9'999, 10'000},
      {"a refresh and more before it", 50'000, 50'000 - 16'667 - 1, 50'000 - 16'667},
      {"exactly a refresh before it", 50'000, 50'000 - 16'667, 50'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(next_refresh(at(c.frame), period, at(c.t)), at(c.want));
  }
}

TEST(NextTurn, IsTheNextRefreshWhileAChangedPictureWaitsAndThePumpAtTheLatest) {
  const auto at = [](int ms) { return t0 + milliseconds(ms); };
  const auto period = milliseconds(10);
  const auto pump = milliseconds(16);
  // A refresh seen at 100; the last turn at 100.
  EXPECT_EQ(next_turn(at(100), period, true, at(103), at(100), pump), at(110));
  EXPECT_EQ(next_turn(at(100), period, true, at(110), at(100), pump), at(116));  // pump first
  EXPECT_EQ(next_turn(at(100), period, false, at(103), at(100), pump), at(116));
  EXPECT_EQ(next_turn(std::nullopt, period, true, at(103), at(100), pump), at(116));
}

// The browser's host on a clock the test drives: the game's delays pass without a turn of
// their own while nothing falls due before they end. Every refresh of the display still
// shows the picture the game held at that moment of its timeline, there is at most one turn
// a refresh while the picture changes, input is read at least every pump, and the timeline
// stays exact.
TEST(NextTurn, RunsOfDelaysTakeOneTurnARefreshAndShowEachRefreshItsOwnPicture) {
  const auto period = microseconds(16'667);
  const auto pump = milliseconds(20);
  struct Case {
    const char* name;
    std::vector<unsigned> delays;  // ms, each after a picture of its own
    bool drawing;                  // each delay's picture differs from the one before
  };
  std::vector<unsigned> wipe(600, 1), frames(300, 12), mixed;
  for (int i = 0; i < 100; ++i) mixed.insert(mixed.end(), {1, 1, 12, 3, 40});
  const Case cases[] = {
      {"a wipe in steps of 1 ms", wipe, true},
      {"frames of 12 ms", frames, true},
      {"short and long delays mixed", mixed, true},
      {"steps that draw nothing", wipe, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DelayChain chain;
    Clock::time_point now = t0 + milliseconds(5);
    Clock::time_point last_turn = now;
    const Clock::time_point frame = t0 + microseconds(1'234);  // the display's phase
    Clock::time_point refresh = next_refresh(frame, period, now);
    int picture = 0, shown = 0;  // the picture drawn last, the one the display shows
    unsigned long turns = 0, refreshes = 0, asked = 0;
    std::vector<std::pair<Clock::time_point, int>> spans;  // where each picture begins
    // Real time passes to t in a turn: each refresh meanwhile shows the picture held then.
    const auto turn = [&](Clock::time_point t) {
      EXPECT_LE(t - last_turn, pump + milliseconds(40)) << "input unread for too long";
      for (; refresh <= t; refresh += period, ++refreshes) {
        shown = picture;
        // The picture on its timeline when the refresh fell.
        int held = 0;
        for (const auto& [begins, p] : spans)
          if (begins < refresh) held = p;
        if (c.drawing) {
          EXPECT_EQ(shown, held);
        }
      }
      now = t;
      last_turn = t;
      ++turns;
    };
    for (const unsigned ms : c.delays) {
      if (c.drawing) ++picture;
      DelayStart d;
      d.now = now;
      d.drawn = chain.timeline().value_or(now);
      d.end = chain.next(now, ms);
      d.short_delay = ms > 0;
      spans.emplace_back(d.drawn, picture);
      const DelayPlan plan = plan_delay(d, [&](Clock::time_point) {
        ++asked;
        return next_turn(frame, period, picture != shown, std::max(d.now, d.drawn), last_turn,
                         pump);
      });
      if (plan == DelayPlan::RunAhead) continue;
      if (plan == DelayPlan::CatchUp) turn(d.drawn);
      turn(d.end);
    }
    std::uint64_t total = 0;
    for (const unsigned ms : c.delays) total += ms;
    // The timeline exact, and real time less than a refresh behind it.
    const Clock::time_point timeline = t0 + milliseconds(5) + milliseconds(total);
    EXPECT_EQ(chain.timeline(), timeline);
    EXPECT_LE(now, timeline);
    EXPECT_LT(timeline - now, period);
    EXPECT_GT(asked, 0u);
    // One turn a refresh while drawing, one a pump otherwise.
    const auto every = c.drawing ? Clock::duration(period) : Clock::duration(pump);
    EXPECT_LE(turns, static_cast<unsigned long>((now - (t0 + milliseconds(5))) / every) + 2);
    EXPECT_GT(refreshes, 0u);
  }
}

}  // namespace
}  // namespace pc::sdl
