/*
 * Puts an X error handler in front of the present one to swallow a single case: BadWindow from an
 * X_SendEvent to the watched window. Other errors go on to the previous handler. The constructor
 * installs it, watch() names the window and release() undoes both. Without Linux and SDL's X11
 * driver, it does nothing.
 */
#include "pc/host/sdl/sdl_x_errors.h"

#include <SDL_syswm.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__linux__) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xproto.h>
#include <dlfcn.h>
#define ZX_X_ERRORS 1
#endif

namespace pc::sdl {

#if defined(ZX_X_ERRORS)
bool late_send_to_window(int error_code, int request_code, unsigned long resource,
                         unsigned long window) {
  // Window 0 means none is watched, so it matches no error.
  return window != 0 && error_code == BadWindow && request_code == X_SendEvent &&
         resource == window;
}

namespace {

using Handler = int (*)(Display*, XErrorEvent*);
using SetHandler = Handler (*)(Handler);

// Xlib passes the handler no context, so its state lives here, for one guard at a time.
Handler previous = nullptr;
std::atomic<unsigned long> watched{0};

int on_error(Display* display, XErrorEvent* e) {
  if (late_send_to_window(e->error_code, e->request_code, e->resourceid, watched.load())) return 0;
  return previous ? previous(display, e) : 0;
}

SetHandler set_handler(void* xlib) {
  return reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
}

}  // namespace

XErrorGuard::XErrorGuard() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return;
  // SDL loads the same library when it opens the display; this only loads it first.
  xlib_ = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (xlib_ == nullptr) return;
  const SetHandler set = set_handler(xlib_);
  if (set == nullptr) {
    release();
    return;
  }
  watched = 0;
  previous = set(&on_error);
  installed_ = true;
  if (previous == nullptr) release();  // nothing to hand the other errors to
}

XErrorGuard::~XErrorGuard() {
  release();
}

void XErrorGuard::watch(SDL_Window* window) {
  if (!installed_) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Without an X window the guard ends for good: only the constructor installs it.
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11)
    return release();
  watched = info.info.x11.window;
}

void XErrorGuard::release() {
  // The old handler goes back while the library is still held. The cleared fields make a second
  // call, such as the destructor's, do nothing.
  if (installed_) set_handler(xlib_)(previous);
  installed_ = false;
  watched = 0;
  if (xlib_ != nullptr) dlclose(xlib_);
  xlib_ = nullptr;
}

#else
bool late_send_to_window(int, int, unsigned long, unsigned long) {
  return false;
}
XErrorGuard::XErrorGuard() = default;
XErrorGuard::~XErrorGuard() = default;
void XErrorGuard::watch(SDL_Window*) {}
void XErrorGuard::release() {}
#endif

}  // namespace pc::sdl
