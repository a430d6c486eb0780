/*
 * Tells whether a driver that shows nothing was asked for by name, and words the reason when no
 * display could be used; both functions work from their arguments alone.
 */
#include "pc/host/sdl/video_driver.h"

#include <algorithm>
#include <cctype>

namespace pc::sdl {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool shows_nothing(std::string_view driver) {
  return same_name(driver, "offscreen") || same_name(driver, "dummy");
}

}  // namespace

bool video_driver_allowed(std::string_view chosen, std::string_view requested) {
  if (!shows_nothing(chosen)) return true;
  // For "x11, Dummy" and the driver "dummy", the first pass compares "x11" and the second trims "
  // Dummy" and matches. The last name has no comma, so substr takes all that is left.
  while (!requested.empty()) {
    const std::size_t comma = requested.find(',');
    if (same_name(trimmed(requested.substr(0, comma)), chosen)) return true;
    if (comma == std::string_view::npos) break;
    requested.remove_prefix(comma + 1);
  }
  return false;
}

std::string no_display_reason(const char* display, const char* wayland_display) {
  // A variable set to an empty string counts as unset.
  const bool x = display && *display;
  const bool wayland = wayland_display && *wayland_display;
  if (!x && !wayland) return "no display (DISPLAY is not set)";
  std::string named;
  if (x) named = std::string("DISPLAY ") + display;
  if (wayland)
    named += (x ? " or WAYLAND_DISPLAY " : "WAYLAND_DISPLAY ") + std::string(wayland_display);
  return "no display answers at " + named;
}

}  // namespace pc::sdl
