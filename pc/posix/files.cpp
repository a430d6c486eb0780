/*
 * Reads a whole regular file into memory, refuses one above the caller's size limit, and reports a
 * file that is not there separately from one that cannot be read.
 */
#include "pc/storage/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/posix/unique_fd.h"

namespace pc {

std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit,
                                             bool* missing, std::string* error) {
  *missing = false;
  auto fail = [&](const char* reason) {
    *error = "cannot read " + path + ": " + reason;
    return std::nullopt;
  };
  // Without O_NONBLOCK, opening a named pipe would wait for a writer before the type check could
  // refuse it.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    // A file that is not there sets *missing and leaves *error alone.
    if (errno != ENOENT) return fail(std::strerror(errno));
    *missing = true;
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  std::string contents;
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    if (n == 0) break;
    // Tested before appending, so a file of exactly limit bytes passes and contents never outgrows
    // it.
    if (contents.size() + static_cast<std::size_t>(n) > limit) return fail("file too large");
    contents.append(chunk, static_cast<std::size_t>(n));
  }
  return contents;
}

}  // namespace pc
