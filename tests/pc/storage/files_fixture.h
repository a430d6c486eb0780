// What the tests of the game's files share: a machine whose files are in a folder of the
// test's own, and small helpers to put a file there and list what the folder holds.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/test_host.h"

namespace pc::files_test {

namespace fs = std::filesystem;

inline void put(const fs::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary);
  out << s;
}

inline std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class FilesFixture : public ::testing::Test, public zxtest::TestMachine {
 protected:
  FilesFixture() { m.files().set_directory(dir.string()); }
  ~FilesFixture() override {
    std::error_code ec;  // a test may have taken the folder's permissions away
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  }
  zxtest::TempDir tmp_{"zx-files"};
  const fs::path dir = tmp_.path;
};

}  // namespace pc::files_test
