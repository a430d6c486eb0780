// The test's side of an X display: a client that is also the display's window manager (a
// small one: it maps, places and focuses windows and grants full screen as desktops do),
// gives real input through XTest and reads windows' pixels back.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zxwin {

struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;  // on the screen
  friend bool operator==(const Geometry&, const Geometry&) = default;
};

// A window's pixels as 0xRRGGBB, row by row.
struct Image {
  int w = 0, h = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t at(int x, int y) const {
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
               static_cast<std::size_t>(x)];
  }
};

class Desk {
 public:
  // Connects to display and takes the window manager's part. Throws std::runtime_error.
  explicit Desk(const std::string& display);
  ~Desk();
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  // Handles every event that has arrived, then waits up to timeout for more to arrive.
  void serve(std::chrono::milliseconds timeout);

  // The mapped top-level window of process pid (by its _NET_WM_PID), if there is one.
  std::optional<Window> window_of(long pid);
  Geometry geometry(Window w);
  Geometry screen() const;
  bool fullscreen_state(Window w);  // its _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN
  std::string title(Window w);
  // The first picture of its _NET_WM_ICON, as 0xAARRGGBB.
  Image icon(Window w);
  Image grab(Window w);

  // Keys by keysym name ("F1", "Alt_L"): pressed in order, released in reverse order.
  void press(const std::vector<std::string>& keys);
  void move_pointer_by(int dx, int dy);
  // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
  void ask_to_close(Window w);

 private:
  void handle(XEvent& e);
  void set_fullscreen(Window w, bool on);
  Atom atom(const char* name);

  Display* dpy_ = nullptr;
  Window root_ = 0;
  // X errors: recorded, not fatal (the window manager's requests can race with the
  // client's own).
  std::vector<std::string> errors_;
  struct Saved {
    Window w;
    Geometry windowed;
  };
  std::vector<Saved> saved_;  // windows now full screen and their size before
};

}  // namespace zxwin
