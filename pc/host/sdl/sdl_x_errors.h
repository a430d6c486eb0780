// On X, SDL's wait for events is woken by a message sent to the window from a second
// connection of SDL's own, and it sends one even from the waiting thread, for each event it
// reads during the wait. The server may carry out such a message after the window's
// destruction, sent later on the other connection; the BadWindow that follows is read when
// SDL closes that connection, and Xlib's default handler then ends the program with status 1.
// That one error, a send to the game's own window once it is gone, is dropped here; every
// other error goes to the handler that was there before, as it did.
#pragma once

#include <SDL.h>

namespace pc::sdl {

// Whether an X error is a send to the game's window after its destruction.
bool late_send_to_window(int error_code, int request_code, unsigned long resource,
                         unsigned long window);

class XErrorGuard {
 public:
  // Before SDL starts its video, so that SDL keeps this handler as the one it found and
  // puts it back when it closes its connections. Only where an X display is named.
  XErrorGuard();
  // After SDL_Quit: the handler found at the start is put back.
  ~XErrorGuard();
  XErrorGuard(const XErrorGuard&) = delete;
  XErrorGuard& operator=(const XErrorGuard&) = delete;

  // The window whose late sends are dropped; on any video driver but X11 the guard goes.
  void watch(SDL_Window* window);

 private:
  void release();
  void* xlib_ = nullptr;
  bool installed_ = false;
};

}  // namespace pc::sdl
