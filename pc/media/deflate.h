// The two zlib services the PNG writer needs. The desktop build takes them from zlib; a
// build without zlib (the browser's) has stored, uncompressed blocks of the same format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

// The CRC-32 of PNG chunks and zip files.
std::uint32_t crc32_of(const void* data, std::size_t size);

// A zlib stream (RFC 1950) holding the bytes; nullopt when it cannot be made.
std::optional<std::string> zlib_stream(const void* data, std::size_t size);

// The same without zlib: table-driven, and stored blocks only (no compression).
std::uint32_t plain_crc32(const void* data, std::size_t size);
std::string stored_zlib_stream(const void* data, std::size_t size);

}  // namespace pc
