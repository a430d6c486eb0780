/*
 * Shows the game's 256-colour screen in a resizable SDL window. open() makes the window, the
 * renderer and the frame texture; needs_present() tells whether anything differs from what was
 * last shown, and present() turns palette indexes into ARGB, uploads them and scales them to the
 * window. The two share a record of the last picture, its palette generation and its mode. stale_
 * overrides that record when the window must be redrawn although the game's screen has not
 * changed.
 */
#include "pc/host/sdl_video.h"

#include <algorithm>
#include <cstring>

namespace pc::sdl {
namespace {

// Bounds a requested scale, so the window is at most 10240 x 7680 and the multiplications cannot
// overflow.
constexpr int kMaxWindowScale = 32;

int desktop_scale() {
  SDL_Rect usable;
  // The usable bounds leave out panels and task bars, so they are preferred to the whole display's
  // size.
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) return start_scale(usable.w, usable.h);
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) return start_scale(mode.w, mode.h);
  return 1;
}

}  // namespace

std::unique_ptr<Video> Video::open(bool fullscreen, int scale, std::string* error) {
  // Owned from the start, so each early return below destroys what was made so far; the destructor
  // skips the handles that are still null.
  std::unique_ptr<Video> v(new Video());
  const int n = scale > 0 ? std::min(scale, kMaxWindowScale) : desktop_scale();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  v->window_ = SDL_CreateWindow("zorvanix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * n,
                                240 * n, flags);
  if (!v->window_) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(v->window_, 320, 240);
  v->renderer_ = SDL_CreateRenderer(v->window_, -1, SDL_RENDERER_ACCELERATED);
  // Without a hardware renderer SDL's software one is tried, and only when both fail does opening
  // fail.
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

Video::~Video() {
  // Textures belong to the renderer and the renderer to the window, so they go in the reverse
  // order of their making.
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

bool Video::make_textures(std::string* error) {
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (frame_) SDL_DestroyTexture(frame_);
  sharp_ = nullptr;
  // Only frame_ is made here. The zero size matches no real prescale, so present() makes sharp_
  // anew when it next draws.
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
  std::string error;
  make_textures(&error);  // on failure present() shows black until the next reset
}

void Video::toggle_fullscreen() {
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test holds for both kinds of full
  // screen.
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  stale_ = true;
}

void Video::update_refresh() {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    refresh_hz_ = mode.refresh_rate;
  else
    refresh_hz_ = 60;
}

bool Video::needs_present(const Machine& m) const {
  // stale_ is left as it is, so a redraw asked for while the window is hidden still happens once
  // it shows.
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return false;
  if (stale_ || m.graphics() != shown_graphics_) return true;
  // Outside graphics mode present() draws plain black, so changed pixels or colours make no
  // difference.
  if (!m.graphics()) return false;
  // The cheap comparison of generations comes first; the whole screen is compared only when the
  // palette is the same.
  return m.dac_generation() != shown_generation_ || m.screen() != shown_;
}

void Video::update_colours(const Machine& m) {
  if (m.dac_generation() == argb_generation_) return;
  const auto& dac = m.dac();
  for (int c = 0; c < 256; ++c) {
    // Widens 6-bit colour levels to 8 bits, cutting off fractions: 63 becomes 255, and 32 becomes
    // 8160 / 63 = 129. The mask drops the bits above the sixth.
    const std::uint32_t r = (dac[c * 3] & 63u) * 255u / 63u;
    const std::uint32_t g = (dac[c * 3 + 1] & 63u) * 255u / 63u;
    const std::uint32_t b = (dac[c * 3 + 2] & 63u) * 255u / 63u;
    argb_[c] = 0xFF000000u | r << 16 | g << 8 | b;
  }
  argb_generation_ = m.dac_generation();
}

void Video::upload(const Machine& m) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(frame_, nullptr, &pixels, &pitch) != 0) return;
  const std::uint8_t* src = m.screen().data();
  for (int y = 0; y < kScreenHeight; ++y) {
    // The pitch is in bytes and may be more than a row of pixels needs, so each row is found from
    // the byte address.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < kScreenWidth; ++x) row[x] = argb_[src[x]];
    src += kScreenWidth;
  }
  SDL_UnlockTexture(frame_);
}

void Video::present(const Machine& m) {
  int w = 0, h = 0;
  // The size in real pixels, which on a high-DPI display is larger than the window's nominal size.
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const Rect r = output_rect(w, h);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (m.graphics() && frame_ && r.w > 0 && r.h > 0) {
    update_colours(m);
    upload(m);
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    const Prescale p = prescale_for(r, max_texture_w_, max_texture_h_);
    // Scaling takes two steps: each game pixel first becomes an exact block of p.a by p.b, then
    // linear filtering fits that to the window. This keeps edges crisp without uneven pixel widths
    // at fractional scales. The texture is remade only when the block size changes.
    if (SDL_RenderTargetSupported(renderer_) && p != sharp_size_) {
      if (sharp_) SDL_DestroyTexture(sharp_);
      sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 kScreenWidth * p.a, kScreenHeight * p.b);
      if (sharp_) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
      // Recorded even when the texture could not be made, so the attempt is not repeated each
      // frame; the frame is then drawn directly below.
      sharp_size_ = p;
    }
    if (sharp_ && SDL_SetRenderTarget(renderer_, sharp_) == 0) {
      SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, sharp_, nullptr, &dst);
    } else {
      SDL_RenderCopy(renderer_, frame_, nullptr, &dst);
    }
  }
  SDL_RenderPresent(renderer_);
  // needs_present() compares against this copy, so it is taken in every mode, together with the
  // generation and the mode.
  std::memcpy(shown_.data(), m.screen().data(), kScreenBytes);
  shown_generation_ = m.dac_generation();
  shown_graphics_ = m.graphics();
  stale_ = false;
  ++presents_;
}

}  // namespace pc::sdl
