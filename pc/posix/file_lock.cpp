#include "pc/storage/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/posix/unique_fd.h"

namespace pc {

std::optional<FileLock> FileLock::take(const std::string& path, std::string* error) {
  const std::string lock = lock_path(path);
  host_take();
  auto fail = [&](const char* reason) { return refused(path, reason, error); };
  // Never through a link, never blocking on a FIFO; a lock file another user made may only
  // be readable, which is enough for the lock.
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (;;) {
    int opened = ::open(lock.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
    if (opened < 0 && (errno == EACCES || errno == EROFS))
      opened = ::open(lock.c_str(), O_RDONLY | kFlags);
    if (opened < 0) return fail(std::strerror(errno));
    UniqueFd fd(opened);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    while (::flock(fd.get(), LOCK_EX) != 0) {
      if (errno != EINTR) return fail(std::strerror(errno));
    }
    // The holder before us removes the file before it lets go: a lock on a file that is no
    // longer under the name is no lock, so try again with the one that is.
    struct stat now {};
    if (::lstat(lock.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
      return FileLock(lock, fd.release());
  }
}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  ::unlink(lock_.c_str());  // while still held, so a waiter sees it gone and starts again
  ::close(fd_);             // closing gives the lock back
  host_give();
}

}  // namespace pc
