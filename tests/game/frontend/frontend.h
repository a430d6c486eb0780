// A machine for the front-end tests: a host that hands over one queued key each time the
// game blocks for one and ends the run when none is left, and a fresh directory for the
// game's files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/game.h"
#include "pc/machine.h"
#include "pc/storage/files.h"
#include "tests/support/files.h"
#include "tests/support/test_host.h"

namespace frontend {

inline pc::KeyCode ch(char c) {
  return {static_cast<std::uint8_t>(c), 0};
}
inline pc::KeyCode ext(std::uint8_t scan) {
  return pc::extended(scan);
}
inline constexpr pc::KeyCode kEnter = pc::kEnterKey;
inline constexpr pc::KeyCode kEscape = pc::kEscapeKey;
inline pc::KeyCode fkey(int n) {
  return pc::extended(pc::scan::function_key(n));
}

class Frontend : public ::testing::Test {
 protected:
  Frontend() : m(host) {
    host.out_of_keys = zxtest::TestHost::OutOfKeys::Exit;  // the test ran out of keys
    pc::set_machine(&m);
    m.files().set_directory(dir);
    m.set_mode(0x13);  // as the game leaves it at start-up
    game::resetstate();
  }
  ~Frontend() override { pc::set_machine(nullptr); }

  std::string path(const std::string& name) const { return pc::join_path(dir, name); }
  void put(const std::string& name, const std::string& contents) const {
    std::ofstream(path(name), std::ios::binary) << contents;
  }
  std::string get(const std::string& name) const { return zxtest::slurp(path(name)); }
  bool has(const std::string& name) const { return std::filesystem::exists(path(name)); }

  void keys(std::initializer_list<pc::KeyCode> list) {
    host.keys.insert(host.keys.end(), list.begin(), list.end());
  }
  void type(const std::string& s) {
    for (char c : s) host.keys.push_back(ch(c));
  }

  zxtest::TestHost host;
  pc::Machine m;
  zxtest::TempDir tmp_{"zx-frontend"};
  const std::string dir = tmp_.path.string();
};

// The built-in level file as a string.
inline std::string builtindat() {
  return {reinterpret_cast<const char*>(game::defaultdat), game::defaultdatsize};
}

// Runs f with standard error captured; returns what it printed.
template <typename F>
std::string stderrof(F&& f) {
  ::testing::internal::CaptureStderr();
  f();
  return ::testing::internal::GetCapturedStderr();
}

}  // namespace frontend
