/*
 * Acts as a small window manager over one X connection and also sends input and reads windows
 * back. Requests from other clients arrive as events: serve drains them into handle, which answers
 * them or passes full-screen changes to set_fullscreen. Clients wait for those answers, so serve
 * has to be called repeatedly while a test waits for a window to change. Queries ask the server
 * directly, and X errors from any of these calls end up in errors_ through a global handler.
 */
#include "tests/window/desk.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace zxwin {
namespace {

// Xlib's error handler takes no user pointer, so the list is reached through this global; the Desk
// constructed last receives the errors.
std::vector<std::string>* g_errors = nullptr;  // where the error handler records them

int record_error(Display* dpy, XErrorEvent* e) {
  char text[256];
  XGetErrorText(dpy, e->error_code, text, sizeof text);
  if (g_errors)
    g_errors->push_back(std::string(text) + " (request " + std::to_string(e->request_code) + ")");
  return 0;
}

// A channel of a pixel, given its mask, as 0..255.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long max = mask >> shift;
  // Scales a field of any width to 0..255: with mask 0xF800 the shift is 11 and max is 31, so a
  // field of 16 gives 16 * 255 / 31 = 131. An eight-bit field keeps its value.
  return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

Desk::Desk(const std::string& display) {
  dpy_ = XOpenDisplay(display.c_str());
  if (!dpy_) throw std::runtime_error("cannot connect to the X display " + display);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(dpy_, &event, &error, &major, &minor)) {
    XCloseDisplay(dpy_);
    throw std::runtime_error("the X server has no XTest extension");
  }
  root_ = DefaultRootWindow(dpy_);
  g_errors = &errors_;
  XSetErrorHandler(record_error);
  // The window manager's part: requests to map and configure top-level windows come here.
  XSelectInput(dpy_, root_, SubstructureRedirectMask | SubstructureNotifyMask);
  // Only one client may select SubstructureRedirectMask on the root; a second gets an error, which
  // arrives asynchronously. XSync waits for it, so the check below sees it.
  XSync(dpy_, False);
  if (!errors_.empty()) {
    XCloseDisplay(dpy_);
    throw std::runtime_error("cannot be the window manager: " + errors_.front());
  }
}

Desk::~Desk() {
  // Closing may still deliver errors to the handler, so the list stays registered until
  // afterwards.
  XCloseDisplay(dpy_);
  if (g_errors == &errors_) g_errors = nullptr;
}

Atom Desk::atom(const char* name) {
  return XInternAtom(dpy_, name, False);
}

void Desk::serve(std::chrono::milliseconds timeout) {
  const auto drain = [&] {
    while (XPending(dpy_) > 0) {
      XEvent e;
      XNextEvent(dpy_, &e);
      handle(e);
    }
  };
  // Events Xlib has already read into its queue do not make the socket readable, so they are
  // drained before poll. XPending also flushes requests still buffered. The wait ends at the first
  // arrival, not after the full timeout.
  drain();
  pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(timeout.count())) > 0) drain();
}

void Desk::handle(XEvent& e) {
  switch (e.type) {
    case MapRequest:
      // With redirection on, the server leaves the window unmapped until this call is made.
      XMapWindow(dpy_, e.xmaprequest.window);
      break;
    case MapNotify:
      // The new window gets the keyboard, as a desktop gives it to the window just opened.
      if (!e.xmap.override_redirect)
        XSetInputFocus(dpy_, e.xmap.window, RevertToPointerRoot, CurrentTime);
      break;
    case ConfigureRequest: {
      const XConfigureRequestEvent& r = e.xconfigurerequest;
      XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
      // The value mask limits the change to the fields the client asked for; the others in c are
      // ignored.
      XConfigureWindow(dpy_, r.window, static_cast<unsigned>(r.value_mask), &c);
      break;
    }
    case ClientMessage: {
      const XClientMessageEvent& m = e.xclient;
      if (m.message_type != atom("_NET_WM_STATE") || m.format != 32) break;
      const Atom full = atom("_NET_WM_STATE_FULLSCREEN");
      // One message can change two states, so the full-screen atom may stand in either slot.
      if (static_cast<Atom>(m.data.l[1]) != full && static_cast<Atom>(m.data.l[2]) != full) break;
      const long action = m.data.l[0];  // 0 remove, 1 add, 2 toggle
      set_fullscreen(m.window, action == 1 || (action == 2 && !fullscreen_state(m.window)));
      break;
    }
    default:
      break;
  }
}

void Desk::set_fullscreen(Window w, bool on) {
  const auto saved =
      std::find_if(saved_.begin(), saved_.end(), [&](const Saved& s) { return s.w == w; });
  const Atom state = atom("_NET_WM_STATE");
  if (on) {
    // Saved before the resize and only once: a repeated request to add the state would otherwise
    // record the full-screen size as the windowed one.
    if (saved == saved_.end()) saved_.push_back(Saved{w, geometry(w)});
    const Geometry s = screen();
    XMoveResizeWindow(dpy_, w, 0, 0, static_cast<unsigned>(s.w), static_cast<unsigned>(s.h));
    const Atom full = atom("_NET_WM_STATE_FULLSCREEN");
    XChangeProperty(dpy_, w, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&full), 1);
    XRaiseWindow(dpy_, w);
  } else {
    if (saved != saved_.end()) {
      const Geometry g = saved->windowed;
      XMoveResizeWindow(dpy_, w, g.x, g.y, static_cast<unsigned>(g.w), static_cast<unsigned>(g.h));
      saved_.erase(saved);
    }
    // An empty list replaces the property, so fullscreen_state then reports false. This happens
    // even when no earlier size was saved.
    XChangeProperty(dpy_, w, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
  }
  XFlush(dpy_);
}

std::optional<Window> Desk::window_of(long pid) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // Looking at the root's direct children is enough because this window manager puts no frames
  // around windows.
  if (!XQueryTree(dpy_, root_, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  const Atom wm_pid = atom("_NET_WM_PID");
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, children[i], &a) || a.map_state != IsViewable) continue;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, children[i], wm_pid, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data) {
      // Xlib hands over format 32 items as longs, whatever the size of a long, hence the cast.
      if (format == 32 && items == 1 && *reinterpret_cast<long*>(data) == pid) found = children[i];
      XFree(data);
    }
  }
  if (children) XFree(children);
  return found;
}

Geometry Desk::geometry(Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy_, w, &a)) return {};
  int x = 0, y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent; translating the window's origin gives
  // it relative to the root. A window that has gone yields an all-zero Geometry.
  XTranslateCoordinates(dpy_, w, root_, 0, 0, &x, &y, &child);
  return Geometry{x, y, a.width, a.height};
}

Geometry Desk::screen() const {
  const int s = DefaultScreen(dpy_);
  return Geometry{0, 0, DisplayWidth(dpy_, s), DisplayHeight(dpy_, s)};
}

bool Desk::fullscreen_state(Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  bool full = false;
  if (XGetWindowProperty(dpy_, w, atom("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format,
                         &items, &after, &data) == Success &&
      data) {
    const Atom want = atom("_NET_WM_STATE_FULLSCREEN");
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    full = format == 32 && std::find(atoms, atoms + items, want) != atoms + items;
    XFree(data);
  }
  return full;
}

std::string Desk::title(Window w) {
  XTextProperty p;
  std::string t;
  if (XGetTextProperty(dpy_, w, &p, atom("_NET_WM_NAME")) && p.value) {
    t.assign(reinterpret_cast<const char*>(p.value), p.nitems);
    XFree(p.value);
  }
  return t;
}

Image Desk::icon(Window w) {
  Image img;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy_, w, atom("_NET_WM_ICON"), 0, 1 << 20, False, XA_CARDINAL, &type,
                         &format, &items, &after, &data) != Success ||
      !data)
    return img;
  const auto* v = reinterpret_cast<const unsigned long*>(data);  // format 32 comes as longs
  // The data is width, height, then the pixels row by row, so a 64 x 64 icon needs 2 + 4096 items.
  // A property too short for its stated size leaves the image empty.
  if (format == 32 && items >= 2 && v[0] > 0 && v[1] > 0 && v[0] * v[1] <= items - 2) {
    img.w = static_cast<int>(v[0]);
    img.h = static_cast<int>(v[1]);
    for (unsigned long i = 0; i < v[0] * v[1]; ++i)
      img.rgb.push_back(static_cast<std::uint32_t>(v[2 + i]));
  }
  XFree(data);
  return img;
}

Image Desk::grab(Window w) {
  Image img;
  XWindowAttributes a;
  // XGetImage raises an error on a window that is not viewable. Callers get an image of width 0
  // instead and can simply try again.
  if (!XGetWindowAttributes(dpy_, w, &a) || a.map_state != IsViewable) return img;
  XImage* x = XGetImage(dpy_, w, 0, 0, static_cast<unsigned>(a.width),
                        static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!x) return img;
  img.w = a.width;
  img.h = a.height;
  img.rgb.reserve(static_cast<std::size_t>(img.w) * static_cast<std::size_t>(img.h));
  for (int y = 0; y < img.h; ++y)
    for (int px = 0; px < img.w; ++px) {
      const unsigned long p = XGetPixel(x, px, y);
      img.rgb.push_back(channel(p, x->red_mask) << 16 | channel(p, x->green_mask) << 8 |
                        channel(p, x->blue_mask));
    }
  XDestroyImage(x);
  return img;
}

void Desk::press(const std::vector<std::string>& keys) {
  std::vector<KeyCode> codes;
  for (const std::string& k : keys) {
    const KeySym sym = XStringToKeysym(k.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy_, sym);
    // All names are resolved before any event is sent, so an unknown key throws without leaving
    // others held down.
    if (code == 0) throw std::runtime_error("the X server's keyboard has no key " + k);
    codes.push_back(code);
  }
  // The last argument is a delay in milliseconds, and CurrentTime is 0, so the events go out at
  // once. Alt_L with Return gives Alt down, Return down, Return up, Alt up.
  for (KeyCode c : codes) XTestFakeKeyEvent(dpy_, c, True, CurrentTime);
  for (auto c = codes.rbegin(); c != codes.rend(); ++c)
    XTestFakeKeyEvent(dpy_, *c, False, CurrentTime);
  XFlush(dpy_);
}

void Desk::move_pointer_by(int dx, int dy) {
  XTestFakeRelativeMotionEvent(dpy_, dx, dy, CurrentTime);
  // No reply is awaited here, so without the flush the motion could sit in Xlib's buffer.
  XFlush(dpy_);
}

void Desk::ask_to_close(Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = atom("WM_PROTOCOLS");
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server sends the event to the client that created the window.
  // That client decides what to do; nothing is destroyed here.
  XSendEvent(dpy_, w, False, NoEventMask, &e);
  XFlush(dpy_);
}

}  // namespace zxwin
