#include "pc/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "pc/files.h"
#include "pc/say.h"

namespace pc {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows in one path
constexpr int kOddTries = 4;   // odd things under the temporary's name removed in a row
// How long a replacement waits for another program replacing the same file.
constexpr auto kLockWait = std::chrono::seconds(5);
constexpr auto kLockPoll = std::chrono::milliseconds(2);

// Follows symbolic links at the end of path; the result may not exist yet. Empty with
// errno set when the links loop or cannot be read.
std::string follow_links(const std::string& path) {
  std::string p = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(p.c_str(), to.data(), to.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) >= to.size()) {
      errno = ENAMETOOLONG;  // the link changed while it was read
      return {};
    }
    to.resize(static_cast<std::size_t>(n));
    if (to.empty()) {
      errno = ENOENT;
      return {};
    }
    p = to[0] == '/' ? to : folder_part(p) + to;
  }
  errno = ELOOP;
  return {};
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Waits for the lock that keeps two replacements of one target apart (another run of the
// program saving the same file at the same moment). False when the time is up.
bool lock(int fd, std::chrono::steady_clock::time_point until) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;  // a file system without locks: unlocked, as before
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kLockPoll);
  }
}

}  // namespace

std::string AtomicFile::temporary_for(const std::string& target) {
  return folder_part(target) + "." + name_part(target) + ".tmp";
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  if (path_.empty() || path_.back() == '/') {
    say("cannot write " + path_ + ": not a file name");
    return;
  }
  // Deliberate: a link is written through, not replaced by a plain file.
  target_ = follow_links(path_);
  if (target_.empty()) {
    fail(errno);
    return;
  }
  temp_ = temporary_for(target_);
  int odd = 0;
  // Deliberate: one fixed name per target, so a temporary left by a killed run is taken
  // over here instead of piling up. Another program replacing the same target holds the
  // lock on it; once that one has renamed the temporary, the name leads to a new file and
  // the open is tried again.
  const auto until = std::chrono::steady_clock::now() + kLockWait;
  while (fd_ < 0) {
    const int fd =
        ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int err = errno;
      // Something odd under the temporary's name (a link, a pipe, a file of another user):
      // it is ours to remove.
      if ((err == ELOOP || err == ENXIO || err == EACCES || err == EPERM) &&
          ::unlink(temp_.c_str()) == 0 && ++odd < kOddTries)
        continue;
      fail(err);
      return;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(fd);
      ::unlink(temp_.c_str());
      if (++odd < kOddTries) continue;
      fail(EEXIST);
      return;
    }
    if (!lock(fd, until)) {
      ::close(fd);
      fail(EBUSY);
      return;
    }
    struct stat named {};
    if (::lstat(temp_.c_str(), &named) != 0 || !same_file(opened, named)) {
      ::close(fd);  // renamed by the program that held the lock: start again
      continue;
    }
    fd_ = fd;
  }
  if (::ftruncate(fd_, 0) != 0) fail(errno);
}

AtomicFile::~AtomicFile() {
  discard();
}

void AtomicFile::discard() {
  if (fd_ >= 0) {
    ::unlink(temp_.c_str());  // while the lock is held, so it is our temporary
    ::close(fd_);
    fd_ = -1;
  }
}

bool AtomicFile::fail(int err) {
  discard();
  say("cannot write " + path_ + ": " + std::strerror(err));
  return false;
}

bool AtomicFile::write(const void* data, std::size_t size) {
  if (fd_ < 0) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool AtomicFile::write_at(std::uint64_t offset, const void* data, std::size_t size) {
  if (fd_ < 0) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    p += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

namespace {
void (*g_replacement_hook)(const std::string&) = nullptr;
}  // namespace

void set_replacement_hook(void (*hook)(const std::string& target)) {
  g_replacement_hook = hook;
}

bool AtomicFile::commit() {
  if (fd_ < 0) return false;
  if (::fsync(fd_) != 0) return fail(errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(errno);
  // The rename is done while the lock is held: closing drops it. The data is synced, so
  // the close cannot lose it.
  ::close(fd_);
  fd_ = -1;
  // Syncing the folder makes the new name survive a power cut. Some file systems cannot
  // sync a folder, which does not undo the write.
  const std::string folder = folder_part(target_);
  const int dirfd =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
  if (g_replacement_hook) g_replacement_hook(target_);
  return true;
}

}  // namespace pc
