#include "pc/host/sdl/sdl_events.h"

#include <SDL_syswm.h>

#if defined(__linux__)
#include <dlfcn.h>
#include <poll.h>
#endif

namespace pc::sdl {

bool full_pump_due(const PumpState& s) {
  return !s.watched || s.first || s.readable || s.controllers || s.since >= kFullPumpBound;
}

WindowEvents::WindowEvents(SDL_Window* window) {
#if defined(__linux__) && defined(SDL_VIDEO_DRIVER_X11)
  if (window == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  // SDL has Xlib loaded already; it is only looked up here, never loaded a second time.
  xlib_ = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (xlib_ == nullptr) return;
  using Queued = int (*)(void*, int);
  using Connection = int (*)(void*);
  queued_ = reinterpret_cast<Queued>(dlsym(xlib_, "XEventsQueued"));
  const auto connection = reinterpret_cast<Connection>(dlsym(xlib_, "XConnectionNumber"));
  if (queued_ == nullptr || connection == nullptr) return;
  display_ = info.info.x11.display;
  fd_ = connection(display_);
#else
  (void)window;
#endif
}

WindowEvents::~WindowEvents() {
#if defined(__linux__)
  if (xlib_ != nullptr) dlclose(xlib_);
#endif
}

bool WindowEvents::readable() const {
#if defined(__linux__) && defined(SDL_VIDEO_DRIVER_X11)
  // Events Xlib has read already (a present's round trip reads them too), then the socket.
  if (queued_(display_, QueuedAlready) > 0) return true;
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) != 0;  // an error counts as readable: the full pump finds out
#else
  return true;
#endif
}

void WindowEvents::pump(Clock::time_point now, bool controllers) {
  PumpState s;
  s.watched = watched();
  s.controllers = controllers;
  s.first = first_;
  s.since = now - last_;
  // The cheap answers first; the connection is asked only when they leave it open.
  if (s.watched && !s.first && !s.controllers && s.since < kFullPumpBound) s.readable = readable();
  if (!full_pump_due(s)) return;
  SDL_PumpEvents();
  first_ = false;
  last_ = now;
  ++full_pumps_;
}

}  // namespace pc::sdl
