// Real time for the hosts with a screen: chained delay deadlines, the present pacer and
// precise sleeping.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

namespace pc::sdl {

using Clock = std::chrono::steady_clock;

// Deadlines for successive delays. Each delay ends on the chain: the end of the last one plus
// its length, so the mean period is exact however late each wake-up is. A game that woke late
// catches up over the next delays, none shorter than three quarters of its length from the
// wake before, so no burst of frames shows. Behind by more than `bound` (the process was
// stopped, a debugger held it) the chain starts again from now.
class DelayChain {
 public:
  explicit DelayChain(Clock::duration bound = std::chrono::milliseconds(60)) : bound_(bound) {}
  // The deadline of a delay of ms that begins at now.
  Clock::time_point next(Clock::time_point now, unsigned ms);
  // The last delay ended at t (its wake-up).
  void woke(Clock::time_point t) { woke_ = t; }
  // Where the game's timeline stands: the chain's end of the last delay (or the restart).
  std::optional<Clock::time_point> timeline() const { return last_; }
  // The timeline goes on from t (after a wait for a key).
  void restart_at(Clock::time_point t);
  // Time stood still for d (a pause): the whole chain moves on by it.
  void shift(Clock::duration d);
  void reset();
  // How often the chain started again, for the benchmarks.
  unsigned long restarts() const { return restarts_; }

 private:
  Clock::duration bound_;
  std::optional<Clock::time_point> last_;  // the chain's end of the last delay
  std::optional<Clock::time_point> woke_;  // when the last delay ended in fact
  unsigned long restarts_ = 0;
};

// When presents may happen, for a display refreshing at hz (60 when unknown): at most one
// for each refresh on average, taken at whatever wake-up comes first after it.
class PresentPacer {
 public:
  bool due(Clock::time_point now) const;
  void presented(Clock::time_point now, int hz);
  // The time from which a present is due (the epoch before the first).
  Clock::time_point due_at() const { return mark_; }
  // The first moment at which due() holds.
  Clock::time_point due_from() const { return mark_ - kEarly; }

 private:
  // Half a millisecond early is still the same refresh, and keeps a game that draws at
  // exactly the display's rate from skipping every other frame through wake-up jitter.
  static constexpr Clock::duration kEarly = std::chrono::microseconds(500);
  Clock::time_point grid_{};  // one refresh after another
  Clock::time_point mark_{};  // the grid, or half a refresh after the last present if later
};

// The first refresh after t of a display refreshing every period, one refresh of which fell
// at frame.
Clock::time_point next_refresh(Clock::time_point frame, Clock::duration period,
                               Clock::time_point t);

// The first real moment at which a host that shows the picture and reads input only when it
// gives a turn (the browser's) must give one in a run of delays: the first refresh after
// shown while a changed picture waits to be shown (refreshes a period apart, one of them at
// frame, if any was seen), and pump after the last turn at the latest.
Clock::time_point next_turn(std::optional<Clock::time_point> frame, Clock::duration period,
                            bool changed, Clock::time_point shown, Clock::time_point last_turn,
                            Clock::duration pump);

// Where a delay begins: real time, the game's timeline (what it has just drawn stands for
// that moment) and the delay's end on the chain.
struct DelayStart {
  Clock::time_point now;
  Clock::time_point drawn;
  Clock::time_point end;
  bool short_delay;  // short enough to pass without a wake-up of its own
};

// How a delay goes. A run of short delays (a wipe drawn a tile at a time) need not wake for
// each: while nothing is to be shown or read before one ends, it ends at once and the game
// runs ahead on its exact timeline, and real time catches up with it at the next moment
// that counts. The picture shown at any moment is still the one the game held at that
// moment of its timeline.
enum class DelayPlan {
  Wait,      // waits for its end, pumping the window and presenting on the way
  RunAhead,  // ends at once: nothing falls due before its end
  CatchUp,   // the game is ahead of real time and something falls due by the moment it
             // drew: real time catches up with the game first, then it waits
};

// next_moment(until) gives the first real moment at which something must be shown or read,
// exact up to until. It is asked only for a short delay or a game ahead of real time: a
// frame's delay in step with real time (the common case) needs no next moment, which may
// cost a comparison of the picture.
template <class NextMoment>
DelayPlan plan_delay(const DelayStart& d, NextMoment&& next_moment) {
  const bool ahead = d.drawn > d.now;
  if (!d.short_delay && !ahead) return DelayPlan::Wait;
  const Clock::time_point shown = std::max(d.now, d.drawn);
  const Clock::time_point due = next_moment(std::max(shown, d.end));
  if (d.short_delay && due > shown && d.end < due) return DelayPlan::RunAhead;
  if (ahead && due <= d.drawn) return DelayPlan::CatchUp;
  return DelayPlan::Wait;
}

// Tight timer wake-ups and sleeping to a deadline without spinning, as the system gives them
// (pc/platform.h).
void use_precise_timers();
void sleep_until(Clock::time_point t);

}  // namespace pc::sdl
