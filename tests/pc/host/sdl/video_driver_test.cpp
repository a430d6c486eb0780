/*
 * Checks two decisions the SDL window host makes at start: whether the video driver SDL chose is
 * acceptable, and how a missing display is worded in the error. Both are plain calls on strings,
 * so no window or display is needed.
 */
#include "pc/host/sdl/video_driver.h"

#include <gtest/gtest.h>

namespace pc::sdl {
namespace {

TEST(VideoDriver, DriversThatShowNothingOnlyWhenNamed) {
  struct Case {
    const char* chosen;
    const char* requested;
    bool allowed;
  };
  // The requested text is a comma-separated list whose entries match whole, ignoring case and
  // surrounding spaces: "x11, offscreen " admits offscreen, while "offscreenx" and "," do not.
  const Case cases[] = {
      {"x11", "", true},
      {"wayland", "", true},
      {"KMSDRM", "", true},
      {"offscreen", "", false},
      {"dummy", "", false},
      {"offscreen", "offscreen", true},
      {"offscreen", "OffScreen", true},
      {"dummy", "dummy", true},
      {"offscreen", "x11,offscreen", true},
      {"offscreen", "x11, offscreen ", true},
      {"offscreen", "x11,wayland", false},
      {"offscreen", "offscreenx", false},
      {"offscreen", "dummy", false},
      {"offscreen", ",", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chosen << " / '" << c.requested << "'");
    EXPECT_EQ(video_driver_allowed(c.chosen, c.requested), c.allowed);
  }
}

// Null and empty variables must read the same, and when both are set the reason joins them with
// "or".
TEST(VideoDriver, ReasonNamesTheDisplayThatDidNotAnswer) {
  EXPECT_EQ(no_display_reason(nullptr, nullptr), "no display (DISPLAY is not set)");
  EXPECT_EQ(no_display_reason("", ""), "no display (DISPLAY is not set)");
  EXPECT_EQ(no_display_reason(":7", nullptr), "no display answers at DISPLAY :7");
  EXPECT_EQ(no_display_reason(nullptr, "wayland-1"),
            "no display answers at WAYLAND_DISPLAY wayland-1");
  EXPECT_EQ(no_display_reason(":7", "wayland-1"),
            "no display answers at DISPLAY :7 or WAYLAND_DISPLAY wayland-1");
}

}  // namespace
}  // namespace pc::sdl
