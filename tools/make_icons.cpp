// Writes the program's icon set, the ship scaled by whole steps, as the desktop's icon theme
// lays it out: OUT/NxN/apps/NAME.png for each size.
//
//   zorvanix_icons OUT NAME
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "game/sprites.h"
#include "pc/files.h"
#include "pc/icon.h"
#include "pc/png.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zorvanix_icons OUT NAME\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::string name = argv[2];
  const pc::SpriteIcon ship{game::ship, game::paly};
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const std::string side = std::to_string(size);
    const std::filesystem::path dir = out / (side + "x" + side) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "zorvanix_icons: cannot make %s: %s\n", dir.c_str(),
                   ec.message().c_str());
      return 1;
    }
    const std::vector<std::uint8_t> rgba = pc::icon_rgba(ship, size);
    const std::string png = pc::encode_rgba_png(rgba.data(), size, size);
    if (png.empty() || !pc::write_file_atomically((dir / (name + ".png")).string(), png)) return 1;
  }
  return 0;
}
