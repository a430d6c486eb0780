/*
 * Picks between SDL's renderer and the CPU path. present_inputs gathers the environment and, on
 * Linux, the device nodes; choose_present_path then decides from that struct alone. A ZX_PRESENT
 * of cpu or gpu is checked first and settles it.
 */
#include "pc/host/sdl/present_path.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace pc::sdl {
namespace {

// Lowers the case of a only, so b must be given in lower case: "GPU" matches "gpu". A null a
// matches nothing.
bool same(const char* a, std::string_view b) {
  if (!a) return false;
  std::string_view s(a);
  if (s.size() != b.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != b[i]) return false;
  return true;
}

// Set to something other than empty or an explicit no, as Mesa reads its switches.
bool switched_on(const char* v) {
  return v && *v && !same(v, "0") && !same(v, "false") && !same(v, "no");
}

// Asked on Linux only, where a missing device node means no GPU.
#if defined(__linux__)
bool dri_device_present() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With the error_code overloads a missing or unreadable /dev/dri ends the loop and gives false
  // instead of throwing.
  for (fs::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("renderD") || name.starts_with("card")) return true;
  }
  return false;
}
#endif

}  // namespace

PresentChoice choose_present_path(const PresentInputs& in) {
  PresentChoice c;
  if (same(in.zx_present, "cpu")) {
    c.path = PresentPath::Cpu;
    return c;
  }
  if (same(in.zx_present, "gpu")) return c;
  if (in.zx_present && *in.zx_present)
    c.warning = "ZX_PRESENT=" + std::string(in.zx_present) +
                " not understood (cpu or gpu); choosing by itself";
  // One sign is enough. has_dri_device stays false off Linux, so it counts only together with
  // on_linux.
  const bool no_gpu = same(in.render_driver, "software") || same(in.video_driver, "dummy") ||
                      same(in.video_driver, "offscreen") || switched_on(in.libgl_software) ||
                      (in.on_linux && !in.has_dri_device);
  if (no_gpu) c.path = PresentPath::Cpu;
  return c;
}

// Keeps the pointers without copying, so the strings must outlive the result's use.
PresentInputs present_inputs(const char* video_driver, const char* render_driver) {
  PresentInputs in;
  in.zx_present = std::getenv("ZX_PRESENT");
  in.render_driver = render_driver;
  in.video_driver = video_driver;
  in.libgl_software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
#if defined(__linux__)
  in.on_linux = true;
  in.has_dri_device = dri_device_present();
#endif
  return in;
}

}  // namespace pc::sdl
