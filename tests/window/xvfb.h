// An X server of the test's own: Xvfb on a display number it finds free itself.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/window/child.h"

namespace zxwin {

struct Xvfb {
  Child server;
  std::string display;  // ":N"
};

// Starts Xvfb with one screen of width x height at 24 bits, without server resets, and
// waits (up to timeout) until it accepts clients. Its messages go into folder/xvfb.log.
// Throws std::runtime_error, naming the log's last line, when it does not come up.
// extra: more of the server's options (say, an extension left out).
Xvfb start_xvfb(const std::filesystem::path& folder, int width, int height,
                std::chrono::milliseconds timeout, const std::vector<std::string>& extra = {});

}  // namespace zxwin
