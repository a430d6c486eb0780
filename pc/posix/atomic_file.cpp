#include "pc/storage/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "pc/posix/unique_fd.h"
#include "pc/say.h"
#include "pc/storage/files.h"
#include "pc/storage/user_files.h"

namespace pc {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows in one path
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

namespace {

// What is under the temporary's name when a new one cannot be made there.
enum class Leftover { Gone, InTheWay, Busy };

// A leftover of this user's that holds nothing of anyone's (a plain file with one name,
// which no save holds locked; a link, a pipe, a socket) is removed: Gone. *why says what
// is in the way otherwise.
Leftover clear_leftover(const std::string& temp, std::chrono::steady_clock::time_point until,
                        std::string* why) {
  struct stat st {};
  if (::lstat(temp.c_str(), &st) != 0) {
    if (errno == ENOENT) return Leftover::Gone;
    *why = std::strerror(errno);
    return Leftover::InTheWay;
  }
  if (st.st_uid != ::geteuid()) {
    *why = temp + " is another user's, in the way";
    return Leftover::InTheWay;
  }
  if (S_ISLNK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    // Only a name: removing it loses nothing.
    if (::unlink(temp.c_str()) == 0 || errno == ENOENT) return Leftover::Gone;
    *why = temp + " cannot be removed: " + std::strerror(errno);
    return Leftover::InTheWay;
  }
  if (S_ISDIR(st.st_mode)) {
    *why = temp + " is a folder, in the way";
    return Leftover::InTheWay;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = temp + " is a device, in the way";
    return Leftover::InTheWay;
  }
  if (st.st_nlink != 1) {
    *why = temp + " has other names (a hard link), in the way";
    return Leftover::InTheWay;
  }
  // Another program's save in progress holds it locked: wait for that one to finish.
  UniqueFd fd(::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return Leftover::Gone;
    *why = std::strerror(errno);
    return Leftover::InTheWay;
  }
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0 || !same_file(st, opened))
    return Leftover::Gone;  // changed: look again
  if (!lock(fd.get(), until)) return Leftover::Busy;
  // Locked by nobody else, and still under the name: a killed run's.
  struct stat named {};
  if (::lstat(temp.c_str(), &named) == 0 && same_file(named, opened)) ::unlink(temp.c_str());
  return Leftover::Gone;
}

// The replaced file's owner, group and permissions on the new one, as far as the process
// may set them. Failures leave this user's and the umask's.
void keep_owner_and_mode(int fd, const struct stat& old) {
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
  (void)::fchmod(fd, old.st_mode & 0777);
}

}  // namespace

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
  struct stat old {};
  const bool exists = ::lstat(target_.c_str(), &old) == 0;
  // Deliberate: a pipe, a device or a socket is written into, never replaced by a file.
  if (exists && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) {
    open_stream();
    return;
  }
  temp_ = temporary_for(target_);
  make_temporary(exists && S_ISREG(old.st_mode) ? &old : nullptr);
}

// A new temporary, made exclusively and locked, so that two programs replacing the same
// target at once take turns. Once the other has renamed its temporary, the name is free
// again.
bool AtomicFile::make_temporary(const struct stat* old) {
  const auto until = std::chrono::steady_clock::now() + kLockWait;
  const mode_t mode = old ? (old->st_mode & 0777) : 0666;
  for (;;) {
    const int fd =
        ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      struct stat opened {};
      struct stat named {};
      if (!lock(fd, until)) {
        ::close(fd);
        return fail(EBUSY);
      }
      if (::fstat(fd, &opened) == 0 && ::lstat(temp_.c_str(), &named) == 0 &&
          same_file(opened, named)) {
        fd_ = fd;
        break;
      }
      ::close(fd);  // taken for a leftover before it was locked: make another
    } else if (errno != EEXIST) {
      return fail(errno);
    } else {
      std::string why;
      const Leftover left = clear_leftover(temp_, until, &why);
      if (left == Leftover::InTheWay) return fail(why);
      if (left == Leftover::Busy) return fail(EBUSY);
    }
    if (std::chrono::steady_clock::now() >= until) return fail(EBUSY);
  }
  if (old) keep_owner_and_mode(fd_, *old);
  return true;
}

void AtomicFile::discard() {
  if (fd_ < 0) return;
  // While the lock is held, so it is our temporary. A stream keeps what it was sent.
  if (!streams_) ::unlink(temp_.c_str());
  ::close(fd_);
  fd_ = -1;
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
  if (streams_) return fail(ESPIPE);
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

bool AtomicFile::close_stream() {
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0 || errno == EINTR || fail(errno);
}

bool AtomicFile::replace() {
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
  return true;
}

}  // namespace pc
