/*
 * Launches an X server as a child process and learns its display number through a pipe. The server
 * gets the write end and reports a number there; the parent polls the read end until a whole line
 * is in, the server hangs up or the deadline passes. Both failures end in an exception carrying
 * the tail of the server's log.
 */
#include "tests/window/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/support/files.h"

namespace zxwin {
namespace {

// Tries PATH's entries in order; the first executable match wins, and "" means none. With "/a:/b"
// the starts are 0 and 3, then 6 passes the size 5 and ends the loop.
std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

std::string last_line(const std::filesystem::path& log) {
  std::string text = zxtest::slurp(log);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t nl = text.rfind('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

class Pipe {
 public:
  Pipe() {
    if (pipe2(fd_, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
  }
  ~Pipe() {
    close_write();
    close(fd_[0]);
  }
  int read_end() const { return fd_[0]; }
  int write_end() const { return fd_[1]; }
  // Marks the end closed with -1, so the destructor does not close the descriptor a second time.
  void close_write() {
    if (fd_[1] >= 0) close(fd_[1]);
    fd_[1] = -1;
  }

 private:
  int fd_[2];
};

}  // namespace

Xvfb start_xvfb(const std::filesystem::path& folder, int width, int height,
                std::chrono::milliseconds timeout, const std::vector<std::string>& extra) {
  const std::string program = find_program("Xvfb");
  if (program.empty()) throw std::runtime_error("Xvfb is not installed (package xvfb)");
  Pipe ready;
  const std::filesystem::path log = folder / "xvfb.log";
  // -displayfd: Xvfb takes the first free display number and writes it there once it
  // accepts clients. -noreset: it stays up between clients, as a desktop's server does.
  std::vector<std::string> argv = {
      program,     "-displayfd", std::to_string(ready.write_end()),
      "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
      "-nolisten", "tcp",        "-noreset"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  Child server = Child::start(argv, {}, folder / "xvfb.out", log, ready.write_end());
  // The parent's copy must go: while it is open, read() would never see end of file if the server
  // died, and the wait would run to the deadline.
  ready.close_write();

  std::string number;
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Worked out anew on each pass, so interrupted or partial reads do not extend the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("Xvfb did not come up: " + last_line(log));
    pollfd p{ready.read_end(), POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) continue;
    char buf[16];
    const ssize_t got = read(ready.read_end(), buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw std::runtime_error("Xvfb ended before it was ready: " + last_line(log));
    // The number may arrive in pieces; only the newline shows it is whole. "12\n" becomes ":12".
    number.append(buf, static_cast<std::size_t>(got));
    if (number.find('\n') != std::string::npos) break;
  }
  number.erase(number.find('\n'));
  return Xvfb{std::move(server), ":" + number};
}

}  // namespace zxwin
