// A test's own temporary folder, and reading back the files a test's code wrote.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

namespace zxtest {

// A new folder of its own under the temporary folder (a unique name, so that tests run at
// once by several builds never meet), removed with all it holds at the end of the scope.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "zx-test") {
    const auto base = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 pick(seed());
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::error_code ec;
    for (int tries = 0; tries < 100; tries++) {
      std::string name = prefix + "-";
      for (int i = 0; i < 8; i++) name += letters[pick() % (sizeof letters - 1)];
      // Made here or not at all: a name that is there is never shared.
      if (std::filesystem::create_directory(base / name, ec)) {
        path = base / name;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
        return;
      }
      if (ec) break;
    }
    throw std::filesystem::filesystem_error("cannot make a temporary folder", base, ec);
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

}  // namespace zxtest
