// The window of the desktop host: the 320 x 200 picture at 4:3 with sharp pixels.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/host/cpu_scaler.h"
#include "pc/host/notes.h"
#include "pc/host/sdl/present_path.h"
#include "pc/host/sdl/sdl_x_shm.h"
#include "pc/host/window_geometry.h"
#include "pc/host/window_title.h"
#include "pc/machine.h"
#include "pc/media/icon.h"
#include "pc/storage/settings.h"

namespace pc::sdl {

class Video {
 public:
  // fullscreen: start on the whole desktop; scale: window size as a multiple of 320 x 240
  // (0: size when it is given and fits the desktop, else the largest multiple that fits).
  // Returns nullptr and fills *error when there is no window.
  // Draws through SDL's renderer, or on the CPU where there is no GPU (see sdl_host.h).
  static std::unique_ptr<Video> open(bool fullscreen, int scale, std::string* error,
                                     WindowSize size = {});
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  SDL_Window* window() const { return window_; }
  Uint32 window_id() const { return SDL_GetWindowID(window_); }
  void toggle_fullscreen();
  bool fullscreen() const;
  // The icon the desktop shows for the window.
  void set_icon(const SpriteIcon& icon);
  int refresh_hz() const { return refresh_hz_; }
  void update_refresh();  // the window may have moved to another display

  // The window needs drawing again (resized, exposed, textures lost).
  void invalidate() { stale_ = true; }
  void textures_lost();  // the renderer lost its textures: make them again
  // The notes drawn over the picture from the next present on (empty: none). They are the
  // window's alone: the machine's picture never holds them.
  void set_notes(const NoteImage& notes);
  // Whether the picture on show differs from what the machine shows now, or its notes do.
  bool needs_present(const Machine& m) const;
  // Draws the machine's picture (black in text mode) and shows it. Counts presents.
  void present(const Machine& m);
  std::uint64_t presents() const { return presents_; }
  // Takes what the window system answered to the last present (see XShmWindow::collect).
  void collect() {
    if (shm_) shm_->collect();
  }
  PresentPath path() const { return path_; }
  // Output pixels drawn by the last present on the CPU path (0 when it drew nothing).
  std::uint64_t last_drawn_pixels() const { return last_drawn_; }

 private:
  Video() = default;
  bool make_textures(std::string* error);
  void update_colours(const Machine& m);
  void upload(const Machine& m);
  void present_renderer(const Machine& m);
  void present_cpu(const Machine& m);
  // The window surface, or the drawing surface in front of it when its pixels are not
  // 32-bit with 8-bit channels. Null when there is none now.
  SDL_Surface* target(SDL_Surface* window_surface);
  void redraw_all(const Machine& m, SDL_Surface* s, const Rect& r);
  // The notes over the picture: on the CPU into the drawn surface (after redrawing the
  // picture under them when only changes were drawn), adding their area to rects; through
  // the renderer from a texture of their own, blended.
  int draw_notes_cpu(const Machine& m, SDL_Surface* s, const Rect& r, bool whole, SDL_Rect* rects,
                     int count);
  void draw_notes_renderer(const Rect& r);

  PresentPath path_ = PresentPath::Renderer;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;          // 320 x 200, streaming, nearest
  SDL_Texture* sharp_ = nullptr;          // 320a x 200b, render target, linear
  SDL_Texture* notes_texture_ = nullptr;  // the notes' image, blended, nearest
  std::uint64_t notes_uploaded_ = ~std::uint64_t{0};
  Prescale sharp_size_{0, 0};
  int max_texture_w_ = 0, max_texture_h_ = 0;
  int refresh_hz_ = 60;

  std::array<std::uint32_t, 256> argb_{};
  std::uint64_t argb_generation_ = ~std::uint64_t{0};

  // CPU path: what the picture on the window's surface was drawn for. A present whose
  // frame differs in any part (or a stale window) draws the whole surface; one that matches
  // draws only what changed in video memory.
  struct CpuFrame {
    const SDL_Surface* surface = nullptr;  // the window's (compared, never owned)
    const void* pixels = nullptr;          // its pixels, which a resize may move
    int w = 0, h = 0;                      // the drawing surface's size...
    Uint32 format = 0;                     // ...and pixel layout
    bool graphics = false;                 // the machine's mode
    std::uint64_t dac_generation = ~std::uint64_t{0};
    std::uint64_t notes_generation = ~std::uint64_t{0};
    friend bool operator==(const CpuFrame&, const CpuFrame&) = default;
  };
  // Draws the whole surface, or what changed in video memory, into rects. Their count.
  int draw_whole(const Machine& m, SDL_Surface* s, const Rect& r, SDL_Rect* rects);
  int draw_changes(const Machine& m, SDL_Surface* s, const Rect& r, SDL_Rect* rects);

  CpuFrame drawn_;
  std::unique_ptr<XShmWindow> shm_;  // on X, where the server shares memory: no round trip
  SDL_Surface* shadow_ = nullptr;    // owned; only for surfaces of other pixel layouts
  Scaler scaler_;
  std::array<std::uint32_t, 256> pixel_{};
  std::uint64_t last_drawn_ = 0;

  // What is on show.
  std::array<std::uint8_t, kScreenBytes> shown_{};
  std::uint64_t shown_generation_ = ~std::uint64_t{0};
  bool shown_graphics_ = false;
  bool stale_ = true;
  std::uint64_t presents_ = 0;

  // The notes over the picture, and which of them are on show.
  NoteImage notes_;
  std::uint64_t notes_generation_ = 0;
  std::uint64_t shown_notes_generation_ = 0;
};

}  // namespace pc::sdl
