// Real time for the desktop host: chained delay deadlines and precise sleeping.
#pragma once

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

// Asks the kernel for tight timer wake-ups (Linux); harmless elsewhere.
void use_precise_timers();

// Sleeps until t without spinning.
void sleep_until(Clock::time_point t);

}  // namespace pc::sdl
