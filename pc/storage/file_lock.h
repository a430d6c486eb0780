// An advisory lock that copies of the game take round reading and replacing a file they
// share, so that each sees the other's last save.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace pc {

class FileLock {
 public:
  // Waits for the lock of `path`: the file ".NAME.lock" beside it, made for the time the
  // lock is held. nullopt, with the reason in *error, when it cannot be had.
  static std::optional<FileLock> take(const std::string& path, std::string* error);

  FileLock(FileLock&& other) noexcept : lock_(std::move(other.lock_)), fd_(other.fd_) {
    other.fd_ = -1;
  }
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();  // removes the lock file and gives the lock back

  // A host whose copies of the game share their files in a way of their own (a browser's
  // tabs share its storage) locks that as well: `take` runs before each lock is taken,
  // `give` after it is given back. Null: none.
  static void set_host_lock(void (*take)(), void (*give)());

  // The lock file's name for a path, for tests.
  static std::string lock_path(const std::string& path);

 private:
  // The host's lock, for each system's take and give: taken first and given back last, so
  // that what the host shares never holds the lock file.
  static void host_take();
  static void host_give();
  // Why the lock of `path` cannot be had, into *error, and the host's lock given back.
  static std::nullopt_t refused(const std::string& path, const char* reason, std::string* error);
  FileLock(std::string lock, int fd) : lock_(std::move(lock)), fd_(fd) {}
  std::string lock_;
  int fd_;
};

}  // namespace pc
