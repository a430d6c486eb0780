// The program's icon made from one of its sprites: scaled by whole steps, pixels kept sharp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// A sprite record (width, height, then the colour numbers row by row) and the 6-bit DAC
// palette its colours are shown with; colour 0 is transparent.
struct SpriteIcon {
  const std::uint8_t* sprite = nullptr;
  const std::uint8_t* dac = nullptr;
};

// size x size pixels of RGBA bytes: the sprite enlarged by the largest whole factor that fits
// (at least 1), centred, transparent round it. Empty for a missing sprite or a size below 1.
std::vector<std::uint8_t> icon_rgba(const SpriteIcon& icon, int size);

// A Windows icon file (.ico) holding the icon at each of sizes (1 to 256), each image a PNG.
// Empty for a missing sprite or a size out of range.
std::string ico_file(const SpriteIcon& icon, const std::vector<int>& sizes);

// The same picture as SVG text: a square of max(width, height) units with the sprite centred
// in it as icon_rgba places it at that size, each colour one path of whole unit squares, kept
// sharp at any size. Empty where icon_rgba would be.
std::string icon_svg(const SpriteIcon& icon);

}  // namespace pc
