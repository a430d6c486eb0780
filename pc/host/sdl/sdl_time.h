// Where the desktop host reads the time, sleeps and waits for its window's events.
#pragma once

#include "pc/host/clock.h"

union SDL_Event;

namespace pc::sdl {

// The desktop host does all three only through this: the system's clock in play, and in a
// test a clock the test moves on itself (as the headless host's virtual time), so that the
// host's timing is checked without depending on how fast the machine is.
class Time {
 public:
  virtual ~Time() = default;
  virtual Clock::time_point now() const = 0;
  // Returns at once when t is past.
  virtual void sleep_until(Clock::time_point t) = 0;
  // Waits up to timeout_ms (-1: for as long as it takes) for an event into *e; false when
  // none came in that time.
  virtual bool wait_event(SDL_Event* e, int timeout_ms) = 0;
};

// The system's steady clock, precise sleeps and SDL's own event wait.
Time& system_time();

}  // namespace pc::sdl
