// The CPU path's picture on X in memory shared with the server, shown without waiting for
// it. SDL's window surface waits for a round trip (XSync) after every update, so that the
// next frame is not drawn while the server still reads the last. Here each show asks the
// server for an event once it has read the memory; the next frame's drawing looks for that
// event without blocking, and waits only when it has not come yet.
#pragma once

#include <SDL.h>

#include <memory>

namespace pc::sdl {

class XShmWindow {
 public:
  // None unless the window is X11's and its server shares memory with us.
  static std::unique_ptr<XShmWindow> open(SDL_Window* window);
  ~XShmWindow();
  XShmWindow(const XShmWindow&) = delete;
  XShmWindow& operator=(const XShmWindow&) = delete;

  // The surface to draw the window's picture into, at the window's size (a new one after a
  // resize), once the server has read what the last show sent. Null when there is none.
  SDL_Surface* surface();
  // Sends the rectangles of the surface to the window. False when the surface is gone.
  bool show(const SDL_Rect* rects, int count);
  // Takes the server's answers to shows that have come, without blocking. Before the event
  // pump asks whether the connection holds anything: an answer is not an event to pump for.
  void collect();
  // How often drawing had to wait for the server (its event had not come).
  unsigned long waits() const { return waits_; }

 private:
  struct Xlib;
  XShmWindow() = default;
  bool make(int w, int h);
  void drop();
  void settle();  // until the server has read the memory

  std::unique_ptr<Xlib> x_;
  SDL_Window* window_ = nullptr;
  void* image_ = nullptr;  // XImage
  void* gc_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  bool attached_ = false;
  bool sent_ = false;              // a show the server may still be reading
  unsigned long last_serial_ = 0;  // the request of its last put
  unsigned long waits_ = 0;
};

}  // namespace pc::sdl
