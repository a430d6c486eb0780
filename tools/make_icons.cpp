// Writes the program's icon set, the ship scaled by whole steps, as the desktop's icon theme
// lays it out: OUT/NxN/apps/NAME.png for each size; or, with --ico, one Windows icon file
// holding every size, for the Windows program's resources; or, with --svg, one SVG picture
// for every size, the web page's icon (the web build runs this program with node).
//
//   zorvanix_icons OUT NAME
//   zorvanix_icons --ico FILE.ico
//   zorvanix_icons --svg FILE.svg
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "game/sprites.h"
#include "pc/media/icon.h"
#include "pc/media/png.h"
#include "pc/say.h"
#include "pc/storage/files.h"

int main(int argc, char** argv) {
  pc::set_program_name_from(argv[0]);
  if (argc != 3) {
    pc::say("arguments: OUT NAME, or --ico FILE.ico, or --svg FILE.svg");
    return 2;
  }
  const pc::SpriteIcon ship{game::ship, game::paly};
  const std::vector<int> sizes = {16, 32, 48, 64, 128, 256};
  if (std::string(argv[1]) == "--ico") {
    const std::string ico = pc::ico_file(ship, sizes);
    return !ico.empty() && pc::write_file_atomically(argv[2], ico) ? 0 : 1;
  }
  if (std::string(argv[1]) == "--svg") {
    const std::string svg = pc::icon_svg(ship);
    return !svg.empty() && pc::write_file_atomically(argv[2], svg) ? 0 : 1;
  }
  const std::filesystem::path out = argv[1];
  const std::string name = argv[2];
  for (const int size : sizes) {
    const std::string side = std::to_string(size);
    const std::filesystem::path dir = out / (side + "x" + side) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      pc::say("cannot make " + dir.string() + ": " + ec.message());
      return 1;
    }
    const std::vector<std::uint8_t> rgba = pc::icon_rgba(ship, size);
    const std::string png = pc::encode_rgba_png(rgba.data(), size, size);
    if (png.empty() || !pc::write_file_atomically((dir / (name + ".png")).string(), png)) return 1;
  }
  return 0;
}
