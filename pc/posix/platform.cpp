#include "pc/platform.h"

#include <unistd.h>

#include <cstdlib>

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

void use_binary_standard_streams() {}  // they always are

std::FILE* create_new_file(const std::string& path) {
  return std::fopen(path.c_str(), "wbx");
}

}  // namespace pc::platform
