// The reader of scripts and demos. It refuses bad input with file, line and reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/script/script.h"

namespace pc {

struct ScriptError {
  std::string file;
  int line = 0;
  std::string reason;
  std::string message() const;  // "file:line: reason"
};

// Parses a script or demo. On failure returns nullopt and fills *error.
std::optional<Script> parse_script(std::string_view text, const std::string& filename,
                                   ScriptError* error);

}  // namespace pc
