// What only a POSIX system gives a test: a size limit on files, a full device of the test's
// own and a reader of a named pipe.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

namespace zxtest {

// While in scope, no file can grow past `bytes` (a disk that fills part-way; root is held to
// it too), and the signal that would end the program is ignored, so the write fails instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
    rlimit small = old_;
    small.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    if (!ok_) return;
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }
  // Whether the limit holds.
  bool ok() const { return ok_; }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*handler_)(int) = SIG_DFL;
  bool ok_ = false;
};

// A character device of the test's own at path that works as /dev/full does (every write
// fails: no space), so that a test never writes at the machine's own devices. False when
// the process may not make devices (not root): the caller skips that case.
inline bool make_full_device(const std::filesystem::path& path) {
  return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
}

// Reads everything written into a named pipe of the test's own, on a thread of its own so
// that a writer never waits on a full pipe. take() is called once the writer has finished.
class FifoDrain {
 public:
  explicit FifoDrain(const std::filesystem::path& fifo)
      : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (fd_ >= 0) thread_ = std::thread([this] { run(); });
  }
  FifoDrain(const FifoDrain&) = delete;
  FifoDrain& operator=(const FifoDrain&) = delete;
  ~FifoDrain() { take(); }
  bool ok() const { return fd_ >= 0; }
  // What was written, once the writer is done (or gone).
  std::string take() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return got_;
  }

 private:
  void run() {
    char buf[65536];
    for (;;) {
      const bool finished = done_;  // before the read: all written by then is in the pipe
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) {
        got_.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      if (finished) return;
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, 5);
    }
  }

  int fd_;
  std::atomic<bool> done_{false};
  std::string got_;
  std::thread thread_;
};

}  // namespace zxtest
