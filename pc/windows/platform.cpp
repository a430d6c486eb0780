#include "pc/platform.h"

#include <windows.h>
// After windows.h, whose types they use.
#include <fcntl.h>
#include <io.h>
#include <timeapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "pc/windows/wide.h"

namespace pc::platform {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

char separator() {
  return '\\';
}

std::size_t root_length(std::string_view path) {
  const auto sep = [&](std::size_t i) { return i < path.size() && is_separator(path[i]); };
  // \\server\share\ (and \\?\C:\): up to and with the separator after the share.
  if (sep(0) && sep(1)) {
    std::size_t at = 2;
    for (int part = 0; part < 2; ++part) {
      while (at < path.size() && !is_separator(path[at])) ++at;
      if (at < path.size()) ++at;
    }
    return at;
  }
  const bool letter = path.size() >= 2 && path[1] == ':' &&
                      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (letter) return sep(2) ? 3 : 2;
  return sep(0) ? 1 : 0;
}

void set_environment(const char* name, const char* value, bool replace) {
  if (!replace && std::getenv(name) != nullptr) return;
  // The C runtime's copy and the process's own (which SDL reads) both.
  _putenv_s(name, value);
  SetEnvironmentVariableW(windows::widen(name).c_str(), windows::widen(value).c_str());
}

void unset_environment(const char* name) {
  _putenv_s(name, "");
  SetEnvironmentVariableW(windows::widen(name).c_str(), nullptr);
}

bool stderr_is_terminal() {
  return _isatty(_fileno(stderr)) != 0;
}

namespace {

bool redirected(DWORD which) {
  HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(h);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

}  // namespace

void use_parent_console() {
  const bool out = redirected(STD_OUTPUT_HANDLE), err = redirected(STD_ERROR_HANDLE);
  if (out && err) return;
  // Started from Explorer there is no console to attach to, and nothing opens.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out) (void)std::freopen("CONOUT$", "w", stdout);
  if (!err) (void)std::freopen("CONOUT$", "w", stderr);
}

void use_binary_standard_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::FILE* create_new_file(const std::string& path) {
  HANDLE h = CreateFileW(windows::widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    windows::last_errno();
    return nullptr;
  }
  const int fd = windows::descriptor_of(h, 0);
  if (fd < 0) return nullptr;
  std::FILE* f = _fdopen(fd, "wb");
  if (!f) _close(fd);
  return f;
}

namespace {

// Missing from older MinGW headers; Windows 10 1803 and later know it.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// Each sleeping thread's own high-resolution timer, or none where the system has none: then
// the one-millisecond timer period serves plain sleeps.
class Waiter {
 public:
  Waiter()
      : timer_(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                      TIMER_ALL_ACCESS)) {}
  bool precise() const { return timer_.ok(); }

  // At most the time left: a wake-up a little early sleeps again.
  void sleep_for(std::chrono::nanoseconds left) {
    if (timer_.ok()) {
      LARGE_INTEGER due;
      due.QuadPart = -std::max<long long>(1, left.count() / 100);  // relative, 100 ns steps
      if (SetWaitableTimerEx(timer_.get(), &due, 0, nullptr, nullptr, nullptr, 0)) {
        WaitForSingleObject(timer_.get(), INFINITE);
        return;
      }
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    Sleep(static_cast<DWORD>(std::clamp<long long>(ms, 1, 1'000'000)));
  }

 private:
  windows::UniqueHandle timer_;
};

Waiter& waiter() {
  thread_local Waiter w;
  return w;
}

}  // namespace

void use_precise_timers() {
  static const bool period = [] {
    // Only without a high-resolution timer: the period costs the whole system power.
    return !waiter().precise() && timeBeginPeriod(1) == TIMERR_NOERROR;
  }();
  (void)period;  // held until the process ends
}

void sleep_until(std::chrono::steady_clock::time_point t) {
  for (;;) {
    const auto left = t - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return;
    waiter().sleep_for(left);
  }
}

}  // namespace pc::platform
