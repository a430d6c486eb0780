/*
 * Implements Time on the host's clock and SDL's event wait, as one object shared by all callers.
 */
#include "pc/host/sdl/sdl_time.h"

#include <SDL.h>

namespace pc::sdl {
namespace {

class SystemTime final : public Time {
 public:
  Clock::time_point now() const override { return Clock::now(); }
  // Qualified, since the bare name would call this method again.
  void sleep_until(Clock::time_point t) override { sdl::sleep_until(t); }
  bool wait_event(SDL_Event* e, int timeout_ms) override {
    return SDL_WaitEventTimeout(e, timeout_ms) == 1;
  }
};

}  // namespace

Time& system_time() {
  static SystemTime time;
  return time;
}

}  // namespace pc::sdl
