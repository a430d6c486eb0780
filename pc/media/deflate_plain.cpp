// The PNG writer's zlib services in a build without zlib.
#include "pc/media/deflate.h"

namespace pc {

std::uint32_t crc32_of(const void* data, std::size_t size) {
  return plain_crc32(data, size);
}

std::optional<std::string> zlib_stream(const void* data, std::size_t size) {
  return stored_zlib_stream(data, size);
}

}  // namespace pc
