// A clock for the desktop host that only the test moves on: time passes when the host sleeps
// or waits for an event, by exactly as long as it asked, and what the test planned for a
// moment (events, a controller's buttons) happens there, on the host's own thread.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>

#include "pc/host/sdl/sdl_time.h"

namespace zxtest {

class DrivenTime final : public pc::sdl::Time {
 public:
  using Clock = pc::sdl::Clock;

  // Far from the clock's epoch, which the host's pacing takes for "never".
  DrivenTime() : now_(Clock::time_point(std::chrono::hours(1000))) {}

  Clock::time_point now() const override { return now_; }
  void sleep_until(Clock::time_point t) override {
    ++sleeps;
    advance_to(t);
  }
  // Ends at the first event, which may be one planned for a moment before the timeout.
  bool wait_event(SDL_Event* e, int timeout_ms) override {
    const auto until =
        timeout_ms >= 0 ? now_ + std::chrono::milliseconds(timeout_ms) : Clock::time_point::max();
    for (;;) {
      if (SDL_PollEvent(e) == 1) return true;
      if (plan_.empty() || plan_.begin()->first > until) break;
      advance_to(plan_.begin()->first);
    }
    if (timeout_ms < 0) {
      // Nothing will ever come: the window closes, so the run ends instead of hanging.
      ADD_FAILURE() << "the host waits for an event that nothing plans";
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    } else {
      advance_to(until);
    }
    return SDL_PollEvent(e) == 1;
  }

  // Runs f when time reaches t (at once when t is past, at the host's next sleep or wait).
  void at(Clock::time_point t, std::function<void()> f) { plan_.emplace(t, std::move(f)); }
  void after(Clock::duration d, std::function<void()> f) { at(now_ + d, std::move(f)); }
  // Moves time on to t, running what was planned up to then, each at its moment.
  void advance_to(Clock::time_point t) {
    while (!plan_.empty() && plan_.begin()->first <= t) {
      const auto next = plan_.begin();
      now_ = std::max(now_, next->first);
      const std::function<void()> f = std::move(next->second);
      plan_.erase(next);
      f();
    }
    now_ = std::max(now_, t);
  }
  void advance(Clock::duration d) { advance_to(now_ + d); }

  unsigned long sleeps = 0;

 private:
  Clock::time_point now_;
  std::multimap<Clock::time_point, std::function<void()>> plan_;
};

}  // namespace zxtest
