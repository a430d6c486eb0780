/*
 * Gets the PNG writer's checksums and compressed streams from zlib, one call per buffer, with no
 * state kept between calls.
 */
#include <zlib.h>

#include "pc/media/deflate.h"

namespace pc {

std::uint32_t crc32_of(const void* data, std::size_t size) {
  return static_cast<std::uint32_t>(
      crc32(0, static_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

std::optional<std::string> zlib_stream(const void* data, std::size_t size) {
  // compress2 takes packed_size as the room available and overwrites it with the length used.
  uLongf packed_size = compressBound(static_cast<uLong>(size));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                static_cast<const Bytef*>(data), static_cast<uLong>(size), 6) != Z_OK)
    return std::nullopt;
  packed.resize(packed_size);
  return packed;
}

}  // namespace pc
