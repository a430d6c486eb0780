#include "pc/platform.h"

#include <fcntl.h>
#include <io.h>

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

}  // namespace pc::platform
