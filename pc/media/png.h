// Indexed-colour PNG: the 320 x 200 colour numbers with the DAC palette as PLTE; and a
// plain RGBA PNG for the icons.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// pixels: w * h colour numbers; dac: 768 bytes of 6-bit values, shown as v * 255 / 63.
std::string encode_indexed_png(const std::uint8_t* pixels, int w, int h, const std::uint8_t* dac);
// size x size RGBA bytes (8 bits a channel) as a truecolour PNG with alpha; empty on bad input.
std::string encode_rgba_png(const std::uint8_t* rgba, int w, int h);
// Writes the encoded PNG to path; false (and one line on standard error) on failure.
bool write_indexed_png(const std::string& path, const std::uint8_t* pixels, int w, int h,
                       const std::uint8_t* dac);

}  // namespace pc
