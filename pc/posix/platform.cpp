/*
 * Answers the program's platform questions for POSIX systems: path syntax, environment, standard
 * streams, new files and precise sleeping, mostly as thin calls into the system.
 */
#include "pc/platform.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#if defined(__linux__)
#include <sys/prctl.h>
#include <time.h>
#endif

namespace pc::platform {

bool is_separator(char c) {
  return c == '/';
}

char separator() {
  return '/';
}

std::size_t root_length(std::string_view path) {
  return !path.empty() && path[0] == '/' ? 1 : 0;
}

void set_environment(const char* name, const char* value, bool replace) {
  ::setenv(name, value, replace ? 1 : 0);
}

void unset_environment(const char* name) {
  ::unsetenv(name);
}

bool stderr_is_terminal() {
  return ::isatty(STDERR_FILENO) != 0;
}

void use_parent_console() {}  // the streams are the terminal's already

void use_binary_standard_streams() {}  // they always are

std::FILE* create_new_file(const std::string& path) {
  // The "x" makes fopen fail when the name already exists, rather than truncate that file.
  return std::fopen(path.c_str(), "wbx");
}

void use_precise_timers() {
#if defined(__linux__)
  // A slack of 1 ns, since 0 would bring back the thread's default slack.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

void sleep_until(std::chrono::steady_clock::time_point t) {
#if defined(__linux__)
  // steady_clock is CLOCK_MONOTONIC here.
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch());
  if (ns.count() <= 0) return;
  timespec ts;
  ts.tv_sec = static_cast<time_t>(ns.count() / 1'000'000'000LL);
  ts.tv_nsec = static_cast<long>(ns.count() % 1'000'000'000LL);
  // The deadline is absolute, so starting again after a signal does not lengthen the sleep. The
  // error comes as the return value, not in errno.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
#else
  std::this_thread::sleep_until(t);
#endif
}

}  // namespace pc::platform
