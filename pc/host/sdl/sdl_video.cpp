/*
 * Opens the game's window and shows the machine's picture in it by one of two paths, settled at
 * open: SDL's renderer with textures, or the CPU drawing into shared memory or the window's
 * surface. present() runs that path, then records the screen, DAC generation, mode and notes it
 * was given. needs_present() compares the machine with this record, and the CPU path uses the
 * recorded screen to draw only what changed. stale_ marks a window whose contents no longer count,
 * so that the next present on the CPU path draws everything.
 */
#include "pc/host/sdl/sdl_video.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "pc/say.h"

namespace pc::sdl {
namespace {

// The first display's usable area (the desktop less its panels), if SDL knows it.
std::optional<SDL_Rect> usable_area() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) return usable;
  SDL_DisplayMode mode;
  // The whole desktop stands in when the usable bounds are unknown. Its origin can be 0, 0 because
  // the callers here read only the size.
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
    return SDL_Rect{0, 0, mode.w, mode.h};
  return std::nullopt;
}

// The window's multiple of 320 x 240: without a choice, the start size that fits.
// Deliberate: a --scale too large for the desktop is lowered, with one line, to the largest
// it can show whole, rather than opening a window partly off the screen.
int window_scale(int asked) {
  const std::optional<SDL_Rect> usable = usable_area();
  // With no known desktop, the start is the smallest window, 320 x 240.
  if (asked <= 0) return usable ? start_scale(usable->w, usable->h) : 1;
  if (!usable) return asked;
  const int fits = largest_scale(usable->w, usable->h);
  // With room for 4, an asked 3 passes unchanged, while 6 becomes 4 and is reported.
  if (asked <= fits) return asked;
  say("--scale " + std::to_string(asked) + " does not fit the desktop's " +
      std::to_string(usable->w) + " x " + std::to_string(usable->h) + ": using " +
      std::to_string(fits));
  return fits;
}

// A remembered window size that still fits the desktop (a smaller monitor since, say).
bool fits_desktop(WindowSize size) {
  if (size.w < 320 || size.h < 240) return false;
  const std::optional<SDL_Rect> usable = usable_area();
  // An unknown desktop size counts as a fit, so the remembered size is kept.
  return !usable || (size.w <= usable->w && size.h <= usable->h);
}

// Pixels of 4 bytes whose colour channels are whole bytes, which the scaler can mix.
bool mixable(const SDL_PixelFormat* f) {
  const auto byte_mask = [](Uint32 m) {
    return m == 0xFFu || m == 0xFF00u || m == 0xFF0000u || m == 0xFF000000u;
  };
  // A 16-bit RGB565 surface fails on its size, and a 4-byte layout with 10-bit channels fails on
  // masks such as 0x3FF00000.
  return f->BytesPerPixel == 4 && byte_mask(f->Rmask) && byte_mask(f->Gmask) && byte_mask(f->Bmask);
}

// Areas are relative to the picture and end just before x1 and y1. Area {10, 20, 30, 50} in a
// picture placed at 100, 0 gives x 110, y 20, width 20, height 30.
SDL_Rect sdl_rect(const Area& a, const Rect& r) {
  return SDL_Rect{r.x + a.x0, r.y + a.y0, a.x1 - a.x0, a.y1 - a.y0};
}

}  // namespace

std::unique_ptr<Video> Video::open(bool fullscreen, int scale, std::string* error,
                                   WindowSize size) {
  // An early return destroys v, and the destructor frees whatever was made so far; this relies on
  // the handles being null until they are created.
  std::unique_ptr<Video> v(new Video());
  int w = 0, h = 0;
  if (scale == 0 && fits_desktop(size)) {
    w = size.w;
    h = size.h;
  } else {
    const int n = window_scale(scale);
    w = 320 * n;
    h = 240 * n;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  v->window_ =
      SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!v->window_) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(v->window_, 320, 240);
  const PresentChoice choice = choose_present_path(
      present_inputs(SDL_GetCurrentVideoDriver(), SDL_GetHint(SDL_HINT_RENDER_DRIVER)));
  if (!choice.warning.empty()) say(choice.warning);
  if (choice.path == PresentPath::Cpu) {
    // The window surface must be plain memory: no renderer behind it, so GL stays unloaded.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Shared memory comes first; SDL's window surface is asked for only when there is none.
    v->shm_ = XShmWindow::open(v->window_);
    if (v->shm_ || SDL_GetWindowSurface(v->window_)) {
      // Set only once a surface is there: until then path_ keeps its Renderer default, which is
      // what the fall through to the renderer below needs.
      v->path_ = PresentPath::Cpu;
      v->update_refresh();
      return v;
    }
    // No surface for this window: the renderer may still manage.
  }
  v->renderer_ = SDL_CreateRenderer(v->window_, -1, SDL_RENDERER_ACCELERATED);
  // SDL's software renderer is the last resort, when no accelerated one can be made.
  if (!v->renderer_) v->renderer_ = SDL_CreateRenderer(v->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!v->renderer_) {
    *error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(v->renderer_, &info) == 0) {
    v->max_texture_w_ = info.max_texture_width;
    v->max_texture_h_ = info.max_texture_height;
  }
  if (!v->make_textures(error)) return nullptr;
  v->update_refresh();
  return v;
}

// Frees in dependency order. Destroying a renderer also frees its textures, so they must go before
// it, and the window outlives everything that draws in it. shm_ is reset by hand because members
// are destroyed only after this body, when the window would be gone.
Video::~Video() {
  shm_.reset();  // while its window is there
  if (shadow_) SDL_FreeSurface(shadow_);
  if (notes_texture_) SDL_DestroyTexture(notes_texture_);
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

// Makes only frame_ here. The other two are dropped and made again when next needed:
// present_renderer() sees that sharp_size_ differs from the wanted prescale, and
// draw_notes_renderer() finds no notes texture.
bool Video::make_textures(std::string* error) {
  if (notes_texture_) SDL_DestroyTexture(notes_texture_);
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (frame_) SDL_DestroyTexture(frame_);
  notes_texture_ = nullptr;
  sharp_ = nullptr;
  sharp_size_ = {0, 0};
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                             kScreenWidth, kScreenHeight);
  if (!frame_) {
    if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
  stale_ = true;
  return true;
}

void Video::textures_lost() {
  stale_ = true;
  // The CPU path has no textures, so marking the window stale is enough there.
  if (!renderer_) return;
  std::string error;
  make_textures(&error);  // on failure present() shows black until the next reset
}

void Video::toggle_fullscreen() {
  // The desktop fullscreen flag includes the plain fullscreen bit, so this one test covers both
  // modes.
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  stale_ = true;
}

bool Video::fullscreen() const {
  return SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
}

void Video::set_icon(const SpriteIcon& icon) {
  constexpr int kSize = 64;
  std::vector<std::uint8_t> rgba = icon_rgba(icon, kSize);
  if (rgba.empty()) return;
  // The surface borrows the bytes of rgba, which must therefore outlive it. A row is 64 * 4 = 256
  // bytes.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kSize, kSize, 32, kSize * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) return;                 // the desktop's own icon then; nothing else depends on it
  SDL_SetWindowIcon(window_, s);  // SDL keeps its own copy
  SDL_FreeSurface(s);
}

void Video::update_refresh() {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  // SDL reports a rate of 0 when it does not know it; 60 then stands in, so refresh_hz_ is always
  // positive.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    refresh_hz_ = mode.refresh_rate;
  else
    refresh_hz_ = 60;
}

void Video::set_notes(const NoteImage& notes) {
  // Equal notes leave the generation alone. A new generation is what makes needs_present() ask for
  // a present, the renderer path upload the image again and the CPU path redraw the whole surface.
  if (notes == notes_) return;
  notes_ = notes;
  ++notes_generation_;
}

bool Video::needs_present(const Machine& m) const {
  // Comes before the stale_ test, so a hidden or minimized window asks for nothing; stale_ stays
  // set and is acted on once the window is back.
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return false;
  if (stale_ || m.graphics() != shown_graphics_) return true;
  if (notes_generation_ != shown_notes_generation_) return true;
  // Text mode is shown as black, so changes of screen or DAC make no visible difference there.
  if (!m.graphics()) return false;
  // The generation is compared first, as it is far cheaper than comparing the whole screen.
  return m.dac_generation() != shown_generation_ || m.screen() != shown_;
}

void Video::update_colours(const Machine& m) {
  if (m.dac_generation() == argb_generation_) return;
  // Red at bit 16, green at 8 and blue at 0: the ARGB8888 layout of frame_, and the one
  // present_cpu() takes apart again.
  dac_pixels(m.dac(), PixelOrder{16, 8, 0}, argb_);
  argb_generation_ = m.dac_generation();
}

void Video::upload(const Machine& m) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(frame_, nullptr, &pixels, &pitch) != 0) return;
  const std::uint8_t* src = m.screen().data();
  for (int y = 0; y < kScreenHeight; ++y) {
    // Rows are found by the texture's pitch, which may be more than the 320 * 4 = 1280 bytes of a
    // row's pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < kScreenWidth; ++x) row[x] = argb_[src[x]];
    src += kScreenWidth;
  }
  SDL_UnlockTexture(frame_);
}

void Video::present(const Machine& m) {
  if (path_ == PresentPath::Cpu)
    present_cpu(m);
  else
    present_renderer(m);
  // Recorded only after drawing: draw_changes() compares the machine with shown_, and an earlier
  // copy would leave it no difference to find. If the CPU path could not draw, it has set stale_,
  // so the next present does not rely on this record.
  std::memcpy(shown_.data(), m.screen().data(), kScreenBytes);
  shown_generation_ = m.dac_generation();
  shown_graphics_ = m.graphics();
  shown_notes_generation_ = notes_generation_;
  ++presents_;
}

// Scales in two steps to keep pixels sharp at uneven sizes: frame_ is enlarged by whole factors
// into sharp_ without smoothing, then sharp_ is fitted to the window with linear smoothing. With
// factors 4 and 5, for instance, sharp_ is 1280 x 1000.
void Video::present_renderer(const Machine& m) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const Rect r = output_rect(w, h);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clears the whole window, which gives the bars round the picture and the black of text mode.
  SDL_RenderClear(renderer_);
  if (m.graphics() && frame_ && r.w > 0 && r.h > 0) {
    update_colours(m);
    upload(m);
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    const Prescale p = prescale_for(r, max_texture_w_, max_texture_h_);
    if (SDL_RenderTargetSupported(renderer_) && p != sharp_size_) {
      if (sharp_) SDL_DestroyTexture(sharp_);
      sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 kScreenWidth * p.a, kScreenHeight * p.b);
      if (sharp_) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
      // Recorded even if the texture could not be made, so that the attempt is not repeated at
      // each present; the direct copy below serves until the wanted size changes.
      sharp_size_ = p;
    }
    if (sharp_ && SDL_SetRenderTarget(renderer_, sharp_) == 0) {
      SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
      // Back to the window before sharp_ is read: a texture cannot be the source while it is the
      // target.
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, sharp_, nullptr, &dst);
    } else {
      SDL_RenderCopy(renderer_, frame_, nullptr, &dst);
    }
  }
  // Last, so the notes lie over the picture, or over black in text mode.
  draw_notes_renderer(r);
  SDL_RenderPresent(renderer_);
  stale_ = false;
}

void Video::draw_notes_renderer(const Rect& r) {
  const Area a = note_area(notes_, r.w, r.h);
  if (a.empty()) return;
  int tw = 0, th = 0;
  if (notes_texture_) SDL_QueryTexture(notes_texture_, nullptr, nullptr, &tw, &th);
  // A texture's size is fixed, so notes of another size need a new one.
  if (!notes_texture_ || tw != notes_.w || th != notes_.h) {
    if (notes_texture_) SDL_DestroyTexture(notes_texture_);
    notes_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, notes_.w, notes_.h);
    if (!notes_texture_) return;  // the picture alone; the title still says it
    SDL_SetTextureBlendMode(notes_texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(notes_texture_, SDL_ScaleModeNearest);
    // A generation the counter, which starts at 0, does not reach in practice, so the new texture
    // is filled just below.
    notes_uploaded_ = ~std::uint64_t{0};
  }
  if (notes_uploaded_ != notes_generation_) {
    const std::vector<std::uint32_t> argb = note_argb(notes_);
    SDL_UpdateTexture(notes_texture_, nullptr, argb.data(), notes_.w * 4);
    notes_uploaded_ = notes_generation_;
  }
  const SDL_Rect dst = sdl_rect(a, r);
  SDL_RenderCopy(renderer_, notes_texture_, nullptr, &dst);
}

// Picks the surface to draw in. When the window's own pixels cannot be mixed, that is shadow_,
// kept at the window's size, and present_cpu() then copies the drawn parts across, with SDL
// converting the pixels.
SDL_Surface* Video::target(SDL_Surface* window_surface) {
  if (mixable(window_surface->format)) return window_surface;
  if (shadow_ && (shadow_->w != window_surface->w || shadow_->h != window_surface->h)) {
    SDL_FreeSurface(shadow_);
    shadow_ = nullptr;
  }
  if (!shadow_)
    shadow_ = SDL_CreateRGBSurfaceWithFormat(0, window_surface->w, window_surface->h, 32,
                                             SDL_PIXELFORMAT_ARGB8888);
  return shadow_;
}

void Video::redraw_all(const Machine& m, SDL_Surface* s, const Rect& r) {
  const Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
  if (!m.graphics() || r.w <= 0 || r.h <= 0) {
    SDL_FillRect(s, nullptr, black);
    return;
  }
  // The bars round the picture, then the picture.
  const SDL_Rect bars[] = {{0, 0, s->w, r.y},
                           {0, r.y + r.h, s->w, s->h - r.y - r.h},
                           {0, r.y, r.x, r.h},
                           {r.x + r.w, r.y, s->w - r.x - r.w, r.h}};
  // Bars without width or height are skipped. A picture of 800 x 600 at x 100 in a surface of 1000
  // x 600 has none above or below, and two of 100 x 600 at x 0 and x 900.
  for (const SDL_Rect& b : bars)
    if (b.w > 0 && b.h > 0) SDL_FillRect(s, &b, black);
  // First byte of the picture's top left pixel. The factor 4 holds because target() gives only
  // surfaces with 4 bytes a pixel.
  auto* origin = static_cast<std::uint8_t*>(s->pixels) + r.y * s->pitch + r.x * 4;
  scaler_.render(m.screen().data(), pixel_, reinterpret_cast<std::uint32_t*>(origin), s->pitch,
                 Area{0, 0, r.w, r.h});
}

int Video::draw_whole(const Machine& m, SDL_Surface* s, const Rect& r, SDL_Rect* rects) {
  redraw_all(m, s, r);
  rects[0] = SDL_Rect{0, 0, s->w, s->h};
  last_drawn_ = static_cast<std::uint64_t>(s->w) * static_cast<std::uint64_t>(s->h);
  return 1;
}

// Relies on the surface still holding the picture recorded in shown_, which present_cpu() makes
// sure of by calling this only when its frame matches and nothing is stale.
int Video::draw_changes(const Machine& m, SDL_Surface* s, const Rect& r, SDL_Rect* rects) {
  // The black is already there: a change of mode or size makes the frame differ and goes through
  // draw_whole().
  if (!m.graphics() || r.w <= 0 || r.h <= 0) return 0;
  std::array<Area, kMaxChangedAreas> changed;
  const int n = changed_areas(shown_.data(), m.screen().data(), changed);
  auto* origin = static_cast<std::uint8_t*>(s->pixels) + r.y * s->pitch + r.x * 4;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // From an area of the 320 x 200 picture to the output pixels it affects. The same area is
    // drawn and reported, so the window is updated exactly where the surface changed.
    const Area out = scaler_.cover(changed[i]);
    if (out.empty()) continue;
    scaler_.render(m.screen().data(), pixel_, reinterpret_cast<std::uint32_t*>(origin), s->pitch,
                   out);
    rects[count++] = sdl_rect(out, r);
    last_drawn_ +=
        static_cast<std::uint64_t>(out.x1 - out.x0) * static_cast<std::uint64_t>(out.y1 - out.y0);
  }
  return count;
}

// Runs at each CPU present, even if no change touched the notes, and adds one rectangle at most;
// the caller's array has one more place than draw_changes() can fill.
int Video::draw_notes_cpu(const Machine& m, SDL_Surface* s, const Rect& r, bool whole,
                          SDL_Rect* rects, int count) {
  const Area a = note_area(notes_, r.w, r.h);
  if (a.empty() || r.w <= 0 || r.h <= 0) return count;
  auto* origin = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                                  r.y * s->pitch + r.x * 4);
  // Over only the changes, the box may already darken what is under it: the picture first.
  if (!whole && m.graphics()) scaler_.render(m.screen().data(), pixel_, origin, s->pitch, a);
  draw_notes(notes_, r.w, r.h, origin, s->pitch, SDL_MapRGB(s->format, 255, 255, 255),
             SDL_MapRGB(s->format, 0, 0, 0));
  rects[count++] = sdl_rect(a, r);
  last_drawn_ += static_cast<std::uint64_t>(a.x1 - a.x0) * static_cast<std::uint64_t>(a.y1 - a.y0);
  return count;
}

// Draws into the window's surface, or into shadow_ in front of it, and then shows only the
// rectangles drawn. A failure on the way sets stale_, so the next present starts again with a full
// draw.
void Video::present_cpu(const Machine& m) {
  last_drawn_ = 0;
  // New after a resize.
  SDL_Surface* window_surface = shm_ ? shm_->surface() : SDL_GetWindowSurface(window_);
  SDL_Surface* s = window_surface ? target(window_surface) : nullptr;
  if (!s) {
    // A null surface matches no real frame, so the next one to come is drawn whole.
    drawn_.surface = nullptr;
    stale_ = true;  // asked again at the next present
    return;
  }
  const Rect r = output_rect(s->w, s->h);
  // Identity and pixel address come from the window's surface, size and format from the one drawn
  // in, so a change of either is noticed.
  const CpuFrame now{.surface = window_surface,
                     .pixels = window_surface->pixels,
                     .w = s->w,
                     .h = s->h,
                     .format = s->format->format,
                     .graphics = m.graphics(),
                     .dac_generation = m.dac_generation(),
                     .notes_generation = notes_generation_};
  const bool whole = stale_ || now != drawn_;
  // Checked only for a whole draw, since the picture's size follows from the surface's, and a
  // change of that already makes the frame differ.
  if (whole && (scaler_.width() != r.w || scaler_.height() != r.h))
    scaler_.configure(r.w, r.h, prescale_for(r));
  // Must come before drawn_ is replaced, as it needs the previous format. A new format alone also
  // rebuilds pixel_, though argb_ is still current.
  if (m.dac_generation() != argb_generation_ || now.format != drawn_.format) {
    update_colours(m);
    for (int c = 0; c < 256; ++c) {
      const std::uint32_t p = argb_[c];
      // Takes 0xFF8000 apart into 255, 128, 0 and packs it as the surface wants it.
      pixel_[c] = SDL_MapRGB(s->format, p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
    }
  }
  drawn_ = now;

  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) {
    stale_ = true;
    return;
  }
  std::array<SDL_Rect, kMaxChangedAreas + 1> rects;  // the changes, then the notes
  int count = whole ? draw_whole(m, s, r, rects.data()) : draw_changes(m, s, r, rects.data());
  count = draw_notes_cpu(m, s, r, whole, rects.data(), count);
  // Unlocked before the copy below, since SDL does not blit locked surfaces.
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (s != window_surface) {
    for (int i = 0; i < count; ++i) {
      // A copy, because SDL writes the clipped result into the destination rectangle, and rects is
      // still needed for showing.
      SDL_Rect d = rects[i];
      SDL_BlitSurface(s, &rects[i], window_surface, &d);
    }
  }
  stale_ = false;
  const bool shown =
      count == 0 || (shm_ ? shm_->show(rects.data(), count)
                          : SDL_UpdateWindowSurfaceRects(window_, rects.data(), count) == 0);
  if (!shown) {
    drawn_.surface = nullptr;  // the surface went stale under us: ask for a new one
    stale_ = true;
  }
}

}  // namespace pc::sdl
