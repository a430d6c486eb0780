// Which of SDL's video drivers may carry the game: the ones that show nothing (offscreen,
// dummy) only when SDL_VIDEODRIVER names them. No SDL here.
#pragma once

#include <string>
#include <string_view>

namespace pc::sdl {

// Whether the driver SDL chose shows a window, or was asked for by name in `requested` (the
// value of SDL_VIDEODRIVER: empty, one name or a comma-separated list; case does not matter).
bool video_driver_allowed(std::string_view chosen, std::string_view requested);

// Why no window could open when SDL fell back to a driver that shows nothing, from the
// values of DISPLAY and WAYLAND_DISPLAY (null when unset).
std::string no_display_reason(const char* display, const char* wayland_display);

}  // namespace pc::sdl
