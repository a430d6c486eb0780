// zlib's formats without zlib: deflate's stored blocks, an Adler-32 and a table CRC-32.
#include <algorithm>
#include <array>

#include "pc/media/deflate.h"

namespace pc {

namespace {

constexpr std::size_t kMaxStored = 65535;  // the most one stored block holds

constexpr std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}

constexpr auto kCrcTable = make_crc_table();

}  // namespace

std::uint32_t plain_crc32(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string stored_zlib_stream(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::string out;
  out.reserve(size + size / kMaxStored * 5 + 11);
  out += '\x78';  // deflate, 32 KiB window
  out += '\x01';  // no dictionary, fastest; 0x7801 is a multiple of 31
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(kMaxStored, size - at);
    out += static_cast<char>(at + n == size ? 1 : 0);  // last block?, stored
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 0xFF);
    out += static_cast<char>((~n >> 8) & 0xFF);
    out.append(reinterpret_cast<const char*>(p + at), n);
    at += n;
  } while (at < size);
  std::uint32_t a = 1, b = 0;
  for (std::size_t i = 0; i < size; ++i) {
    a = (a + p[i]) % 65521u;
    b = (b + a) % 65521u;
  }
  const std::uint32_t adler = b << 16 | a;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xFF);
  return out;
}

}  // namespace pc
