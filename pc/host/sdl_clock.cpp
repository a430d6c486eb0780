#include "pc/host/sdl_clock.h"

#include <cerrno>
#include <thread>

#if defined(__linux__)
#include <sys/prctl.h>
#include <time.h>
#endif

namespace pc::sdl {

Clock::time_point DelayChain::next(Clock::time_point now, unsigned ms) {
  Clock::time_point base = now;
  if (last_ && now - *last_ <= slack_) base = *last_;
  last_ = base + std::chrono::milliseconds(ms);
  return *last_;
}

Clock::time_point next_present(Clock::time_point last, int hz) {
  if (hz <= 0) hz = 60;
  // Half a millisecond early is still the same refresh, and keeps a game that draws at exactly
  // the display's rate from skipping every other frame through wake-up jitter.
  const auto period = std::chrono::nanoseconds(1'000'000'000LL / hz);
  return last + period - std::chrono::microseconds(500);
}

void use_precise_timers() {
#if defined(__linux__)
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

void sleep_until(Clock::time_point t) {
#if defined(__linux__)
  // steady_clock is CLOCK_MONOTONIC here.
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch());
  if (ns.count() <= 0) return;
  timespec ts;
  ts.tv_sec = static_cast<time_t>(ns.count() / 1'000'000'000LL);
  ts.tv_nsec = static_cast<long>(ns.count() % 1'000'000'000LL);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
#else
  std::this_thread::sleep_until(t);
#endif
}

}  // namespace pc::sdl
