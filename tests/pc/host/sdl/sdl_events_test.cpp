/*
 * Checks when a pump of window events must be a full one, first as a table over the pure decision
 * in full_pump_due, then by counting the full pumps a real WindowEvents makes on a hidden window.
 */
#include "pc/host/sdl/sdl_events.h"

#include <gtest/gtest.h>

#include <string>

namespace pc::sdl {
namespace {

using std::chrono::milliseconds;

TEST(FullPump, AskedOnlyWhenTheWindowSystemMayHoldSomething) {
  struct Case {
    std::string name;
    PumpState state;
    bool due;
  };
  // The fields are filled by position, so two of the four bools swapped here would still compile.
  const auto state = [](bool watched, bool readable, bool pads, bool first, milliseconds since) {
    return PumpState{watched, readable, pads, first, since};
  };
  // The bound is inclusive: one millisecond short of it is not due, exactly on it is.
  const Case cases[] = {
      {"nothing to read, just pumped", state(true, false, false, false, milliseconds(1)), false},
      {"nothing to read, just under the bound",
       state(true, false, false, false, kFullPumpBound - milliseconds(1)), false},
      {"nothing to read, at the bound", state(true, false, false, false, kFullPumpBound), true},
      {"the connection readable", state(true, true, false, false, milliseconds(1)), true},
      {"a controller open", state(true, false, true, false, milliseconds(1)), true},
      {"the first pump", state(true, false, false, true, milliseconds(0)), true},
      {"a connection that cannot be watched", state(false, false, false, false, milliseconds(1)),
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(full_pump_due(c.state), c.due) << c.name;
}

TEST(FullPump, EveryPumpAsksWhereTheConnectionIsNotWatched) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("t", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    WindowEvents events(window);  // the tests' dummy driver: nothing to watch
    EXPECT_FALSE(events.watched());
    const auto t = Clock::now();
    // Only this call is a first pump; the next two, 1 ms apart, count as full only because the
    // connection is unwatched, so a watched, idle one would give 1, not 3.
    events.pump(t, false);
    events.pump(t + milliseconds(1), false);
    events.pump(t + milliseconds(2), false);
    EXPECT_EQ(events.full_pumps(), 3u);
  }
  // The inner block has already destroyed events, which was built on this window.
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace pc::sdl
