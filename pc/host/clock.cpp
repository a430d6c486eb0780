#include "pc/host/clock.h"

#include <algorithm>

#include "pc/platform.h"

namespace pc::sdl {

Clock::time_point DelayChain::next(Clock::time_point now, unsigned ms) {
  if (!last_ || now - *last_ > bound_) {
    if (last_) ++restarts_;
    last_ = now;
  }
  const auto length = std::chrono::milliseconds(ms);
  *last_ += length;
  // Catching up: never shorter than three quarters of the delay from the wake before.
  const Clock::time_point woke = woke_ ? std::min(*woke_, now) : now;
  const Clock::time_point deadline = std::max(*last_, woke + std::chrono::microseconds(ms) * 750);
  woke_.reset();
  return deadline;
}

void DelayChain::restart_at(Clock::time_point t) {
  last_ = t;
  woke_.reset();
}

void DelayChain::shift(Clock::duration d) {
  if (last_) *last_ += d;
  if (woke_) *woke_ += d;
}

void DelayChain::reset() {
  last_.reset();
  woke_.reset();
}

namespace {

Clock::duration refresh_period(int hz) {
  if (hz <= 0) hz = 60;
  return std::chrono::nanoseconds(1'000'000'000LL / hz);
}

}  // namespace

bool PresentPacer::due(Clock::time_point now) const {
  return now >= due_from();
}

void PresentPacer::presented(Clock::time_point now, int hz) {
  // The grid keeps one refresh apart while the game draws faster than the display, so that
  // presents taken at the game's own wake-ups still come once a refresh on average; never
  // two within half a refresh. Behind by a whole refresh, the grid starts again from now.
  const auto period = refresh_period(hz);
  grid_ = grid_ + period < now ? now + period : grid_ + period;
  mark_ = std::max(grid_, now + period / 2);
}

Clock::time_point next_refresh(Clock::time_point frame, Clock::duration period,
                               Clock::time_point t) {
  if (period <= Clock::duration::zero()) return t;
  auto n = (t - frame) / period;  // whole refreshes from frame to t, rounded towards frame
  if (t < frame && (t - frame) % period != Clock::duration::zero()) --n;
  return frame + (n + 1) * period;
}

Clock::time_point next_turn(std::optional<Clock::time_point> frame, Clock::duration period,
                            bool changed, Clock::time_point shown, Clock::time_point last_turn,
                            Clock::duration pump) {
  const Clock::time_point at = last_turn + pump;
  if (!changed || !frame) return at;
  return std::min(at, next_refresh(*frame, period, shown));
}

void use_precise_timers() {
  platform::use_precise_timers();
}

void sleep_until(Clock::time_point t) {
  platform::sleep_until(t);
}

}  // namespace pc::sdl
