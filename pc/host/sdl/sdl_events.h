// When a pump of the window's events has to ask the window system. SDL's full pump reads the
// X connection, checks the controllers and takes its locks every time, even with nothing to
// read; on X it is done only when the connection holds something, a controller is open, or
// the last one is a while ago (so that SDL's own housekeeping still runs).
#pragma once

#include <SDL.h>

#include <chrono>

#include "pc/host/clock.h"

namespace pc::sdl {

// The longest a pump goes without asking the window system.
inline constexpr auto kFullPumpBound = std::chrono::milliseconds(20);

struct PumpState {
  bool watched = false;      // the connection can be watched; if not, every pump asks
  bool readable = false;     // it holds something to read (or events already read)
  bool controllers = false;  // a controller is open: its state is read at every pump
  bool first = true;         // no full pump yet
  Clock::duration since{};   // since the last full pump
};

// Whether this pump asks the window system (SDL_PumpEvents) or only takes what SDL queued.
bool full_pump_due(const PumpState& s);

class WindowEvents {
 public:
  // The window's connection is watched where the video driver is X11; any other driver (or
  // none) asks at every pump.
  explicit WindowEvents(SDL_Window* window);
  ~WindowEvents();
  WindowEvents(const WindowEvents&) = delete;
  WindowEvents& operator=(const WindowEvents&) = delete;

  // Brings the window system's events into SDL's queue when they may be waiting; the queue
  // is then read with SDL_PeepEvents, which pumps nothing.
  void pump(Clock::time_point now, bool controllers);
  bool watched() const { return fd_ >= 0; }
  unsigned long full_pumps() const { return full_pumps_; }

 private:
  bool readable() const;

  int fd_ = -1;
  void* display_ = nullptr;
  int (*queued_)(void*, int) = nullptr;  // Xlib's XEventsQueued
  void* xlib_ = nullptr;
  bool first_ = true;
  Clock::time_point last_{};
  unsigned long full_pumps_ = 0;
};

}  // namespace pc::sdl
