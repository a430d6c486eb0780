/*
 * Reads a whole regular file into memory, refusing one larger than the limit. A file that does not
 * exist is reported through *missing with *error left alone; other failures set *error.
 */
#include "pc/storage/files.h"

#include <cstring>

#include "pc/windows/wide.h"

namespace pc {

std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit,
                                             bool* missing, std::string* error) {
  *missing = false;
  auto fail = [&](const char* reason) {
    *error = "cannot read " + path + ": " + reason;
    return std::nullopt;
  };
  const std::wstring wide = windows::widen(path);
  // Opening a folder this way fails as access denied, so it is recognised first to give the true
  // reason.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return fail("not a regular file");
  // Shared for every use, so that a save may replace the file while it is read.
  windows::UniqueHandle h(CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok()) {
    const int err = windows::last_errno();
    if (err != ENOENT) return fail(std::strerror(err));
    *missing = true;
    return std::nullopt;
  }
  // A device name such as NUL opens without trouble, so the handle's type is checked too.
  if (GetFileType(h.get()) != FILE_TYPE_DISK) return fail("not a regular file");
  std::string contents;
  char chunk[16384];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h.get(), chunk, sizeof chunk, &n, nullptr))
      return fail(std::strerror(windows::last_errno()));
    if (n == 0) break;
    // Checked before appending: a file of exactly limit bytes is accepted, one byte more is
    // refused.
    if (contents.size() + n > limit) return fail("file too large");
    contents.append(chunk, n);
  }
  return contents;
}

}  // namespace pc
