// A test's own temporary folder, and reading back the files a test's code wrote.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace zxtest {

// A new folder of its own under the temporary folder (a unique name, so that tests run at
// once by several builds never meet), removed with all it holds at the end of the scope.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "zx-test") {
    std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr)
      throw std::filesystem::filesystem_error("cannot make a temporary folder", name,
                                              std::error_code(errno, std::generic_category()));
    path = name;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

// The whole of a file, byte for byte; empty when it cannot be read.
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

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names of the entries of a folder.
inline std::set<std::string> listing(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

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
