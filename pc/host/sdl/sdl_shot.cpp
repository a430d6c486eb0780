/*
 * Encodes the screen and DAC once as a PNG, then tries numbered names until one can be created;
 * other failures end it with one message.
 */
#include "pc/host/sdl/sdl_shot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/media/png.h"
#include "pc/platform.h"
#include "pc/say.h"
#include "pc/storage/files.h"

namespace pc::sdl {

std::optional<std::string> save_screenshot(const Machine& m, const std::string& dir) {
  const std::string png =
      encode_indexed_png(m.screen().data(), kScreenWidth, kScreenHeight, m.dac().data());
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s-%04d.png", ZX_NAME, n);
    const std::string path = join_path(dir, name);
    std::FILE* f = platform::create_new_file(path);
    if (!f) {
      // Only a taken name moves on: with 0001 and 0002 there, the third pass creates 0003.
      if (errno == EEXIST) continue;
      say("cannot write " + path + ": " + std::strerror(errno));
      return std::nullopt;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Kept now, since fclose may change errno before the message is built.
    const int write_error = written ? 0 : errno;
    if (std::fclose(f) != 0 || !written) {
      say("cannot write " + path + ": " + std::strerror(written ? errno : write_error));
      // A partial picture must not stay behind and use up a number.
      std::remove(path.c_str());
      return std::nullopt;
    }
    return path;
  }
  say("no free screenshot name left");
  return std::nullopt;
}

}  // namespace pc::sdl
