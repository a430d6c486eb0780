/*
 * Writes the machine's screen as an indexed PNG under the first free numbered name and returns its
 * path; on failure it prints one line and returns nullopt.
 */
#include "pc/host/sdl_shot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/png.h"

namespace pc::sdl {

std::optional<std::string> save_screenshot(const Machine& m, const std::string& dir) {
  const std::string png =
      encode_indexed_png(m.screen().data(), kScreenWidth, kScreenHeight, m.dac().data());
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "zorvanix-%04d.png", n);
    const std::string path = dir.empty() || dir == "." ? std::string(name) : dir + "/" + name;
    // The x makes fopen fail with EEXIST on an existing file, so finding a free name and claiming
    // it are one step and nothing is overwritten.
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (!f) {
      if (errno == EEXIST) continue;
      std::fprintf(stderr, "zorvanix: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
      return std::nullopt;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose writes out what is still buffered, so a full disk may show only here. It stands first
    // so that it runs even after a short write.
    if (std::fclose(f) != 0 || !written) {
      std::fprintf(stderr, "zorvanix: cannot write %s\n", path.c_str());
      std::remove(path.c_str());
      return std::nullopt;
    }
    return path;
  }
  std::fprintf(stderr, "zorvanix: no free screenshot name left\n");
  return std::nullopt;
}

}  // namespace pc::sdl
