// Real time for the desktop host: chained delay deadlines and precise sleeping.
#pragma once

#include <chrono>
#include <optional>

namespace pc::sdl {

using Clock = std::chrono::steady_clock;

// Deadlines for successive delays. While the game keeps up, each deadline is the previous one
// plus the delay, so the mean period is exact however late each wake-up is; when the game has
// fallen behind by more than `slack` (or waited for a key in between), it starts again from now.
class DelayChain {
 public:
  explicit DelayChain(Clock::duration slack = std::chrono::milliseconds(4)) : slack_(slack) {}
  Clock::time_point next(Clock::time_point now, unsigned ms);
  void reset() { last_.reset(); }

 private:
  Clock::duration slack_;
  std::optional<Clock::time_point> last_;
};

// The earliest time the next present may happen after one at `last`, for a display refreshing
// at hz (60 when unknown).
Clock::time_point next_present(Clock::time_point last, int hz);

// Asks the kernel for tight timer wake-ups (Linux); harmless elsewhere.
void use_precise_timers();

// Sleeps until t without spinning.
void sleep_until(Clock::time_point t);

}  // namespace pc::sdl
