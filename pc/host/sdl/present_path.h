// Which way the window is drawn: through SDL's renderer (a GPU), or straight into the window
// surface on the CPU where there is no real GPU and GL would only be emulated. No SDL here.
#pragma once

#include <string>
#include <string_view>

namespace pc::sdl {

enum class PresentPath { Renderer, Cpu };

// What the choice depends on, gathered from the environment and SDL by the caller.
struct PresentInputs {
  const char* zx_present = nullptr;      // ZX_PRESENT: "cpu" or "gpu" overrides the rest
  const char* render_driver = nullptr;   // SDL_RENDER_DRIVER (SDL's render driver hint)
  const char* video_driver = nullptr;    // SDL's current video driver
  const char* libgl_software = nullptr;  // LIBGL_ALWAYS_SOFTWARE
  bool on_linux = false;
  bool has_dri_device = false;  // some /dev/dri/renderD* or /dev/dri/card*
};

struct PresentChoice {
  PresentPath path = PresentPath::Renderer;
  std::string warning;  // one line to print when ZX_PRESENT was not understood
};

PresentChoice choose_present_path(const PresentInputs& in);

// The inputs of this process: its environment and, on Linux, /dev/dri.
PresentInputs present_inputs(const char* video_driver, const char* render_driver);

}  // namespace pc::sdl
