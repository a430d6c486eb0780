#include "pc/host/sdl/sdl_message.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(StartFailureBoxTest, OnlyForAWindowedRunWhoseStandardErrorNobodyReads) {
  struct Case {
    bool headless, terminal;
    const char* off;
    bool wanted;
  };
  const Case cases[] = {
      {false, false, nullptr, true},  // a start from a menu
      {false, true, nullptr, false},  // a terminal shows the line
      {true, false, nullptr, false},  // headless: no box, ever
      {false, false, "1", false},     // turned off (the tests)
      {false, false, "", false},      // set at all is off
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::sdl::start_failure_box_wanted(c.headless, c.terminal, c.off), c.wanted)
        << c.headless << c.terminal << (c.off ? c.off : "(unset)");
  }
}

TEST(StartFailureBoxTest, WithNoDisplayTheBoxFailsAtOnce) {
  // SDL's dummy video driver has no message box of its own; with no X display either the
  // call must fail rather than wait for a click.
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "a display is reachable: a box would wait for a click";
  EXPECT_FALSE(pc::sdl::show_start_failure("zorvanix: --scale: not a number: x"));
}

}  // namespace
