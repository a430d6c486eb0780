/*
 * Keeps the window's picture in a System V shared memory segment that the X server reads directly.
 * open() looks up the X calls and builds the first picture; after that, surface() and show() take
 * turns for each frame. show() queues the puts and notes the serial of the last one, and collect()
 * and settle() compare that serial with how far the server has got. surface() settles before it
 * hands out or replaces the memory, so drawing does not touch pixels still being read. Builds
 * without Linux or SDL's X11 driver get stubs, whose open() returns null.
 */
#include "pc/host/sdl/sdl_x_shm.h"

#include <SDL_syswm.h>

#if defined(__linux__) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#define ZX_X_SHM 1
#endif

namespace pc::sdl {

#if defined(ZX_X_SHM)

// Xlib's and its shared-memory extension's calls, looked up in the libraries SDL loads.
struct XShmWindow::Xlib {
  void* x11 = nullptr;
  void* xext = nullptr;
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  int completion = 0;  // the event type of a put the server has done
  // The XImage keeps a pointer to this from create_image on, so it must stay at one address as
  // long as the image lives. A null shmaddr means that nothing is mapped.
  XShmSegmentInfo shm{};

  Status (*get_attributes)(Display*, Window, XWindowAttributes*) = nullptr;
  GC (*create_gc)(Display*, Drawable, unsigned long, XGCValues*) = nullptr;
  int (*free_gc)(Display*, GC) = nullptr;
  int (*flush)(Display*) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  unsigned long (*next_request)(Display*) = nullptr;
  unsigned long (*last_known)(Display*) = nullptr;
  Bool (*check_typed)(Display*, int, XEvent*) = nullptr;
  XErrorHandler (*set_handler)(XErrorHandler) = nullptr;
  Bool (*query)(Display*) = nullptr;
  int (*event_base)(Display*) = nullptr;
  XImage* (*create_image)(Display*, Visual*, unsigned, int, char*, XShmSegmentInfo*, unsigned,
                          unsigned) = nullptr;
  Bool (*attach)(Display*, XShmSegmentInfo*) = nullptr;
  Bool (*detach)(Display*, XShmSegmentInfo*) = nullptr;
  Bool (*put)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned,
              Bool) = nullptr;

  // Runs after the body of XShmWindow's destructor, since x_ is a member, so drop() and free_gc
  // can still call into both libraries.
  ~Xlib() {
    if (xext) dlclose(xext);
    if (x11) dlclose(x11);
  }

  template <class F>
  static bool find(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
  }

  bool load() {
    // SDL has both loaded for its own window; a missing one means no shared memory here.
    x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    // RTLD_NOLOAD loads nothing new but still adds a reference, which dlclose in the destructor
    // gives back.
    xext = dlopen("libXext.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    return x11 && xext && find(x11, "XGetWindowAttributes", get_attributes) &&
           find(x11, "XCreateGC", create_gc) && find(x11, "XFreeGC", free_gc) &&
           find(x11, "XFlush", flush) && find(x11, "XSync", sync) &&
           find(x11, "XNextRequest", next_request) &&
           find(x11, "XLastKnownRequestProcessed", last_known) &&
           find(x11, "XCheckTypedEvent", check_typed) &&
           find(x11, "XSetErrorHandler", set_handler) && find(xext, "XShmQueryExtension", query) &&
           find(xext, "XShmGetEventBase", event_base) &&
           find(xext, "XShmCreateImage", create_image) && find(xext, "XShmAttach", attach) &&
           find(xext, "XShmDetach", detach) && find(xext, "XShmPutImage", put);
  }

  // Our completions, taken from the queue so that the event pump does not count them.
  void take_completions() {
    XEvent e;
    // Only events of this one type leave the queue; the others stay there for SDL.
    while (check_typed(display, completion, &e)) {
    }
  }
};

namespace {

// Outside the class because an Xlib error handler is a plain function and gets no pointer of ours.
bool attach_failed = false;

int on_attach_error(Display*, XErrorEvent*) {
  attach_failed = true;
  return 0;
}

}  // namespace

std::unique_ptr<XShmWindow> XShmWindow::open(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version to tell which layout of info it may fill, so it is set before the call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  auto x = std::make_unique<Xlib>();
  if (!x->load()) return nullptr;
  x->display = info.info.x11.display;
  x->window = info.info.x11.window;
  if (!x->query(x->display)) return nullptr;
  XWindowAttributes a;
  if (!x->get_attributes(x->display, x->window, &a) || a.visual == nullptr) return nullptr;
  x->visual = a.visual;
  x->depth = a.depth;
  // The server assigns an extension's event numbers at run time, so the type is known only after
  // asking for the base.
  x->completion = x->event_base(x->display) + ShmCompletion;
  std::unique_ptr<XShmWindow> w(new XShmWindow());
  w->x_ = std::move(x);
  w->window_ = window;
  XGCValues values{};
  // Requests made with this GC then add no GraphicsExpose or NoExpose events to the queue.
  values.graphics_exposures = False;
  w->gc_ = w->x_->create_gc(w->x_->display, w->x_->window, GCGraphicsExposures, &values);
  // Building the first surface tries a real attach, so a server that has the extension but cannot
  // reach our memory is found out here.
  if (!w->gc_ || !w->surface()) return nullptr;
  return w;
}

XShmWindow::~XShmWindow() {
  if (!x_) return;
  drop();
  if (gc_) x_->free_gc(x_->display, static_cast<GC>(gc_));
}

// Expects the picture's members to be empty. On failure it leaves what it has built so far, and
// surface() calls drop() to undo it.
bool XShmWindow::make(int w, int h) {
  Xlib& x = *x_;
  auto* image = x.create_image(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap,
                               nullptr, &x.shm, static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (!image) return false;
  image_ = image;
  // Pixels of 32 bits only: the drawing code writes whole words.
  if (image->bits_per_pixel != 32) return false;
  // Masks 0xff0000, 0xff00 and 0xff, for example, give SDL_PIXELFORMAT_RGB888; the alpha mask is 0
  // as a visual names none.
  const Uint32 format = SDL_MasksToPixelFormatEnum(32, static_cast<Uint32>(x.visual->red_mask),
                                                   static_cast<Uint32>(x.visual->green_mask),
                                                   static_cast<Uint32>(x.visual->blue_mask), 0);
  if (format == SDL_PIXELFORMAT_UNKNOWN) return false;
  x.shm.shmid =
      shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * h, IPC_CREAT | 0600);
  if (x.shm.shmid < 0) return false;
  x.shm.shmaddr = static_cast<char*>(shmat(x.shm.shmid, nullptr, 0));
  // Marked for removal at once: it goes when both sides have let it go, even on a crash.
  shmctl(x.shm.shmid, IPC_RMID, nullptr);
  if (x.shm.shmaddr == reinterpret_cast<char*>(-1)) {
    // shmat reports failure as -1, not null; drop() tests for null before it calls shmdt.
    x.shm.shmaddr = nullptr;
    return false;
  }
  image->data = x.shm.shmaddr;
  x.shm.readOnly = False;
  // A server elsewhere cannot attach our memory: that error is ours to take.
  attach_failed = false;
  const XErrorHandler before = x.set_handler(&on_attach_error);
  // Linux still lets the server attach a segment marked for removal while our own mapping holds
  // it.
  x.attach(x.display, &x.shm);
  // The attach only sits in Xlib's buffer until now. The round trip brings any error in while our
  // handler is still set.
  x.sync(x.display, False);
  x.set_handler(before);
  if (attach_failed) return false;
  attached_ = true;
  // The surface borrows the segment's pixels, and freeing it leaves them alone.
  surface_ =
      SDL_CreateRGBSurfaceWithFormatFrom(image->data, w, h, 32, image->bytes_per_line, format);
  return surface_ != nullptr;
}

// Takes down whatever part of the picture exists and clears each member, so it also serves after a
// failed make() or when there is nothing. The server must finish reading and detach before the
// memory is unmapped.
void XShmWindow::drop() {
  Xlib& x = *x_;
  settle();
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  if (attached_) {
    x.detach(x.display, &x.shm);
    x.sync(x.display, False);
    x.take_completions();
    attached_ = false;
  }
  if (x.shm.shmaddr) shmdt(x.shm.shmaddr);
  x.shm.shmaddr = nullptr;
  if (auto* image = static_cast<XImage*>(image_)) {
    image->data = nullptr;  // the memory was the segment's
    // A macro that calls through the image's own function pointer, which is why load() looks up no
    // such name.
    XDestroyImage(image);
  }
  image_ = nullptr;
}

void XShmWindow::collect() {
  if (!sent_) return;
  x_->take_completions();  // reads what has come, without blocking
  // Xlib moves this number on as it reads from the connection, hence the read first. With
  // last_serial_ 120, the completion of put 120 or an answer to a later request clears sent_.
  if (x_->last_known(x_->display) >= last_serial_) sent_ = false;
}

void XShmWindow::settle() {
  if (!sent_) return;
  Xlib& x = *x_;
  x.take_completions();
  if (x.last_known(x.display) < last_serial_) {
    ++waits_;
    // The reply comes after every earlier request is processed, so the puts are done; their
    // completions are then in the queue and are taken out.
    x.sync(x.display, False);
    x.take_completions();
  }
  sent_ = false;
}

SDL_Surface* XShmWindow::surface() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w <= 0 || h <= 0) return nullptr;
  // Needed even when the surface is reused, since the caller draws into the same memory the last
  // show sent.
  settle();
  if (surface_ && surface_->w == w && surface_->h == h) return surface_;
  drop();
  if (!make(w, h)) drop();
  return surface_;
}

bool XShmWindow::show(const SDL_Rect* rects, int count) {
  if (!surface_) return false;
  Xlib& x = *x_;
  int sent = 0;
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    const SDL_Rect whole{0, 0, surface_->w, surface_->h};
    // On a 640 by 480 surface, {-10, 0, 50, 20} becomes {0, 0, 40, 20}; a rectangle wholly outside
    // is skipped.
    if (!SDL_IntersectRect(&rects[i], &whole, &r)) continue;
    x.put(x.display, x.window, static_cast<GC>(gc_), static_cast<XImage*>(image_), r.x, r.y, r.x,
          r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), True);
    ++sent;
  }
  if (sent == 0) return true;
  // The next request's serial less one is the last put's: 121 gives 120.
  last_serial_ = x.next_request(x.display) - 1;
  sent_ = true;
  x.flush(x.display);
  return true;
}

#else

// Empty but complete, because destroying the unique_ptr in x_ needs the full type.
struct XShmWindow::Xlib {};

std::unique_ptr<XShmWindow> XShmWindow::open(SDL_Window*) {
  return nullptr;
}
XShmWindow::~XShmWindow() = default;
SDL_Surface* XShmWindow::surface() {
  return nullptr;
}
bool XShmWindow::show(const SDL_Rect*, int) {
  return false;
}
void XShmWindow::collect() {}

#endif

}  // namespace pc::sdl
