#include "pc/storage/user_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "pc/posix/unique_fd.h"

namespace pc {

namespace {

bool set_blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

int ms_left(std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      until - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Deliberate: a reader that leaves a pipe or socket early makes the next write fail (and
// the output end with one line and status 1) instead of killing the program.
void survive_broken_pipes() {
  static const bool once = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)once;
}

int connect_socket(const std::string& path, std::string* reason) {
#ifdef __EMSCRIPTEN__
  // The browser's files hold no sockets, and its build leaves out their emulation.
  (void)path;
  *reason = "a socket, which the browser cannot reach";
  return -1;
#else
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) {
    *reason = "a socket whose name is too long to reach";
    return -1;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0 ||
      ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    *reason = errno == ECONNREFUSED ? "a socket that no program listens on" : std::strerror(errno);
    return -1;
  }
  return fd.release();
#endif
}

}  // namespace

bool is_written_into(unsigned mode) {
  return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISSOCK(mode);
}

int open_to_write_into(const std::string& path, std::string* reason) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    *reason = std::strerror(errno);
    return -1;
  }
  if (S_ISBLK(st.st_mode)) {
    *reason = "a block device (never written into)";
    return -1;
  }
  if (!is_written_into(st.st_mode)) {
    *reason = "not a pipe, a device or a socket";
    return -1;
  }
  survive_broken_pipes();
  if (S_ISSOCK(st.st_mode)) return connect_socket(path, reason);
  // Without O_NONBLOCK, a pipe with no reader would wait for one here.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    *reason = errno == ENXIO ? "a pipe that no program reads from" : std::strerror(errno);
    return -1;
  }
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0 || !is_written_into(opened.st_mode)) {
    *reason = "changed while it was opened";
    return -1;
  }
  if (!set_blocking(fd.get())) {
    *reason = std::strerror(errno);
    return -1;
  }
  return fd.release();
}

std::optional<std::string> read_user_file(const std::string& path, std::size_t limit,
                                          std::string* error) {
  auto fail = [&](const char* reason) {
    *error = "cannot read " + path + ": " + reason;
    return std::nullopt;
  };
  // Deliberate: opening never waits, as a named pipe would wait here for a writer that may
  // never come.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail("a directory");
  const bool pipe = S_ISFIFO(st.st_mode);
  if (!pipe && !set_blocking(fd.get())) return fail(std::strerror(errno));

  // A pipe with no writer reads as its end. One that has a writer (a pipe from a running
  // command) is read for as long as the writer takes; a named pipe gets a short while for
  // a writer to come.
  const auto until = std::chrono::steady_clock::now() + kPipeWriterWait;
  bool writer = false;
  std::string text;
  char chunk[65536];
  while (text.size() <= limit) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n > 0) {
      text.append(chunk, static_cast<std::size_t>(n));
      writer = true;
      continue;
    }
    if (n == 0 && (!pipe || writer)) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return fail(std::strerror(errno));
    if (n < 0) writer = true;  // there is a writer, with nothing written yet
    pollfd p{fd.get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, writer ? -1 : ms_left(until));
    if (ready < 0 && errno != EINTR) return fail(std::strerror(errno));
    if (ready == 0) return fail("a pipe that no program writes into");
    // Data, or a writer that came and went: the next read tells which.
    if (ready > 0) writer = true;
  }
  return text;
}

int create_user_file(const std::string& path, std::string* error) {
  // A new name only: O_EXCL refuses whatever is there, a link to a missing file included.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.get() >= 0) return fd.release();
  if (errno != EEXIST) {
    *error = "cannot create " + path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    *error = path + " already exists (a new file is made, never one written over)";
    return -1;
  }
  std::string reason;
  const int fd_into = open_to_write_into(path, &reason);
  if (fd_into < 0) *error = "cannot write " + path + ": " + reason;
  return fd_into;
}

std::optional<FileId> file_id(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileId> regular_file_id(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool remove_if_same(const std::string& path, const FileId& id) {
  struct stat named {};
  return ::lstat(path.c_str(), &named) == 0 &&
         static_cast<std::uint64_t>(named.st_dev) == id.device &&
         static_cast<std::uint64_t>(named.st_ino) == id.index && ::unlink(path.c_str()) == 0;
}

}  // namespace pc
