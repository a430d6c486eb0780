// The desktop host's guard against SDL's late wake-up: on an X server of the test's own, a
// send to the game's window once it is gone is dropped; any other X error still ends the
// program, as Xlib's own handler does.
#include <gtest/gtest.h>
// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
// clang-format on

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "pc/host/sdl/sdl_x_errors.h"
#include "tests/support/files.h"
#include "tests/window/xvfb.h"

namespace {

using namespace std::chrono_literals;

// Sends a client message from a second connection, as SDL's wake-up does, and waits for
// the server's answer (an error, if there is one, goes to the handler there and then).
void send_from_another_connection(unsigned long window) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.format = 32;
  XSendEvent(other, window, False, NoEventMask, &e);
  XSync(other, False);
  XCloseDisplay(other);
}

class XErrors : public testing::Test {
 protected:
  void SetUp() override {
    x_.emplace(zxwin::start_xvfb(tmp_.path, 320, 240, 30s));
    setenv("DISPLAY", x_->display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  // Opens SDL's window behind the guard, closes it again, and sends to where it was.
  static void gone_window_then_send(unsigned long other_window) {
    pc::sdl::XErrorGuard guard;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* w = SDL_CreateWindow("x", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    guard.watch(w);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(w, &info));
    const unsigned long id = info.info.x11.window;
    SDL_DestroyWindow(w);
    SDL_PumpEvents();
    send_from_another_connection(other_window ? other_window : id);
    SDL_Quit();
    // Out at once: what SDL and Xlib keep for the whole process is no leak of this test's.
    _exit(0);
  }

  zxtest::TempDir tmp_;
  std::optional<zxwin::Xvfb> x_;
};

TEST_F(XErrors, ASendToTheGoneWindowIsDroppedAndAnyOtherErrorIsNot) {
  EXPECT_EXIT(gone_window_then_send(0), testing::ExitedWithCode(0), "");
  // A window that never was: Xlib's own handler ends the program.
  EXPECT_EXIT(gone_window_then_send(0x7ffffe), testing::ExitedWithCode(1), "BadWindow");
}

}  // namespace
