/*
 * Builds PNG files in memory, appending the signature and then one chunk after another to a single
 * string. The indexed and RGBA encoders share the chunk, header and row code, differing in colour
 * type, bytes per pixel and the palette chunk. Bad input or failed compression gives an empty
 * string, which write_indexed_png reports without touching the target file.
 */
#include "pc/media/png.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "pc/machine.h"
#include "pc/media/deflate.h"
#include "pc/say.h"
#include "pc/storage/files.h"

namespace pc {

namespace {

// At 16384 a side, RGBA rows take (4 * 16384 + 1) * 16384 bytes, just over 2^30, which still fits
// in 32 bits.
constexpr int kMaxSide = 1 << 14;

void put32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void chunk(std::string& png, const char* type, const std::string& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written, because a chunk's CRC covers its type and data but not its
  // length.
  const std::size_t start = png.size();
  png.append(type, 4);
  png += data;
  put32(png, crc32_of(png.data() + start, png.size() - start));
}

// IDAT of h rows of bytes_per_row bytes, each led by filter type 0.
bool image_data(std::string& png, const std::uint8_t* bytes, std::size_t bytes_per_row, int h) {
  // The extra byte is the row's filter type: 320 indexed pixels take 321 bytes.
  const std::size_t row = bytes_per_row + 1;
  std::vector<std::uint8_t> raw(row * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    raw[y * row] = 0;
    std::copy_n(bytes + y * bytes_per_row, bytes_per_row, raw.data() + y * row + 1);
  }
  const std::optional<std::string> packed = zlib_stream(raw.data(), raw.size());
  if (!packed) return false;
  chunk(png, "IDAT", *packed);
  return true;
}

std::string header(int w, int h, char colour_type) {
  std::string ihdr;
  put32(ihdr, static_cast<std::uint32_t>(w));
  put32(ihdr, static_cast<std::uint32_t>(h));
  ihdr += '\x08';  // bit depth
  ihdr += colour_type;
  ihdr.append(3, '\0');  // deflate, adaptive filtering, no interlace
  return ihdr;
}

}  // namespace

std::string encode_indexed_png(const std::uint8_t* pixels, int w, int h, const std::uint8_t* dac) {
  if (pixels == nullptr || dac == nullptr || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
    return {};
  // The signature holds no zero byte, so building the string from a literal keeps all eight bytes.
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header(w, h, '\x03'));  // indexed colour
  std::string plte(768, '\0');
  // PLTE wants 8-bit levels, so the 6-bit DAC values are widened; all 256 colours are written, so
  // any pixel byte has an entry.
  for (int i = 0; i < 768; ++i) plte[i] = static_cast<char>(dac_level(dac[i]));
  chunk(png, "PLTE", plte);
  if (!image_data(png, pixels, static_cast<std::size_t>(w), h)) return {};
  chunk(png, "IEND", {});
  return png;
}

std::string encode_rgba_png(const std::uint8_t* rgba, int w, int h) {
  if (rgba == nullptr || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return {};
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header(w, h, '\x06'));  // truecolour with alpha
  if (!image_data(png, rgba, static_cast<std::size_t>(w) * 4, h)) return {};
  chunk(png, "IEND", {});
  return png;
}

bool write_indexed_png(const std::string& path, const std::uint8_t* pixels, int w, int h,
                       const std::uint8_t* dac) {
  const std::string png = encode_indexed_png(pixels, w, h, dac);
  if (png.empty()) {
    say("cannot write " + path + ": no picture to save");
    return false;
  }
  return write_file_atomically(path, png);
}

}  // namespace pc
