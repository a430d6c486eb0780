// A program the window test started. It is ended by its process id when the test is done
// with it, and dies with the test should the test itself be killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zxwin {

class Child {
 public:
  // Starts argv[0] (a path) with the test's environment changed by env: "NAME=value" sets,
  // "NAME" removes. Standard output and error go into the files named; keep_fd, if not -1,
  // stays open in the child. Throws std::runtime_error when it cannot start.
  static Child start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::filesystem::path& out, const std::filesystem::path& err,
                     int keep_fd = -1);

  Child(Child&& other) noexcept;
  Child& operator=(Child&&) = delete;
  ~Child();  // end()

  pid_t pid() const { return pid_; }
  // Whether it still runs (an ended child is reaped here).
  bool running();
  // Waits up to timeout for it to end: its exit status, -N for signal N; nullopt if it runs.
  std::optional<int> wait_for(std::chrono::milliseconds timeout);
  // Ends it if it still runs: SIGTERM, and SIGKILL if it has not gone within five seconds.
  void end();

 private:
  explicit Child(pid_t pid) : pid_(pid) {}
  bool reap(int options);

  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace zxwin
