// Where the 320 x 200 picture goes in the window: pure arithmetic, no SDL.
#pragma once

namespace pc::sdl {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Prescale {
  int a = 1, b = 1;  // the picture drawn sharp at 320a x 200b before the smooth final scaling
  friend bool operator==(const Prescale&, const Prescale&) = default;
};

inline constexpr int kMaxPrescale = 16;

// The largest 4:3 rectangle centred in an output of w x h pixels (letterboxed or pillarboxed).
Rect output_rect(int w, int h);

// The smallest integer multiples of 320 x 200 at least as large as the rectangle, at most
// kMaxPrescale and at most the renderer's largest texture (0: no limit).
Prescale prescale_for(const Rect& rect, int max_texture_w = 0, int max_texture_h = 0);

// The window's start size as a multiple of 320 x 240: the largest that fits in about 90 % of
// the desktop's usable area, at least 1.
int start_scale(int usable_w, int usable_h);

// The largest multiple of 320 x 240 that fits whole in the desktop's usable area, at least 1.
int largest_scale(int usable_w, int usable_h);

}  // namespace pc::sdl
