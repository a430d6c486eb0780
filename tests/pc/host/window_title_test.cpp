/*
 * Checks that the window title joins its name, pause state and note with " - ", and that an absent
 * part takes its separator with it.
 */
#include "pc/host/window_title.h"

#include <gtest/gtest.h>

namespace pc::sdl {
namespace {

TEST(WindowTitle, NameThenPauseThenNote) {
  EXPECT_EQ(window_title(Paused::No, ""), "Zorvanix");
  EXPECT_EQ(window_title(Paused::Away, ""), "Zorvanix - paused");
  EXPECT_EQ(window_title(Paused::Key, ""), "Zorvanix - paused (press a key)");
  EXPECT_EQ(window_title(Paused::No, "saved zorvanix-0001.png"),
            "Zorvanix - saved zorvanix-0001.png");
  EXPECT_EQ(window_title(Paused::Key, "saved zorvanix-0001.png"),
            "Zorvanix - paused (press a key) - saved zorvanix-0001.png");
}

}  // namespace
}  // namespace pc::sdl
