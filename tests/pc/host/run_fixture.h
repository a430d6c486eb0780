// The runner's tests' tiny program, and a fixture that runs it in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "pc/dos.h"
#include "pc/run.h"
#include "tests/support/files.h"
#include "tests/support/picture.h"

namespace run_fixture {

namespace fs = std::filesystem;
using pc::Program;

// ---- the tiny program ----

inline std::vector<std::string> g_log;
inline bool g_entered = false;
inline int g_exit_status = -1;  // >= 0: the program ends with exit(status) after its first key

inline void tiny_program() {
  g_entered = true;
  dos::bios_set_mode(0x13);
  std::uint8_t pal[768];
  for (int i = 0; i < 768; ++i) pal[i] = static_cast<std::uint8_t>(i % 64);
  dos::bios_set_dac_block(0, 256, pal);
  std::uint8_t* v = dos::vga_memory();
  v[0] = 7;

  std::string in;
  if (dos::FILE* f = dos::fopen("in.txt", "r")) {
    for (int c; (c = dos::fgetc(f)) != -1;) in += static_cast<char>(c);
    dos::fclose(f);
  } else {
    in = "<none>";
  }
  g_log.push_back("in=" + in);
  dos::randomize();
  g_log.push_back("rand=" + std::to_string(dos::rand()));

  for (int frame = 0; frame < 60; ++frame) {
    dos::delay(10);
    std::int16_t dx, dy;
    dos::mouse_motion(&dx, &dy);
    std::string line;
    if (dx || dy) line += " mouse " + std::to_string(dx) + "," + std::to_string(dy);
    if (int b = dos::mouse_buttons()) line += " buttons " + std::to_string(b);
    if (dos::kbhit()) {
      int c = dos::getch();
      if (c == 0) c = 1000 + dos::getch();
      line += " key " + std::to_string(c);
    }
    if (!line.empty()) g_log.push_back(std::to_string(frame) + ":" + line);
  }
  const int c = dos::getch();  // blocks: a waitkey group, or the clock jumps
  v[2] = static_cast<std::uint8_t>(c);
  g_log.push_back("got " + std::to_string(c));
  if (g_exit_status >= 0) dos::exit(g_exit_status);

  dos::FILE* o = dos::fopen("out.txt", "w");
  dos::fputs(("wrote " + std::to_string(c) + "\n").c_str(), o);
  dos::fclose(o);
  dos::sound(440);
  dos::delay(100);
  dos::nosound();
  dos::getch();  // nothing more in the script: the run ends here
  g_log.push_back("not reached");
}

inline const Program kTiny{"zorvanix", "9.8.7", &tiny_program};

// Five minutes of one tone.
inline void long_tone_program() {
  dos::sound(440);
  for (int minute = 0; minute < 5; ++minute) dos::delay(60000);
  dos::nosound();
}

// ---- helpers ----

using zxtest::slurp;

inline void spit(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

using zxtest::listing;

// The colour numbers of an indexed PNG (empty if it is not one of 320 x 200).
inline std::vector<std::uint8_t> png_indices(const fs::path& path) {
  zxtest::Picture pic = zxtest::readpng(path);
  if (pic.w != 320 || pic.h != 200) return {};
  return std::move(pic.pixels);
}

// Runs in a fresh current directory "cwd", with a sibling "outside" for outputs.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    root_ = dir_.path;
    fs::create_directories(root_ / "cwd");
    fs::create_directories(outside());
    fs::current_path(root_ / "cwd");
    g_log.clear();
    g_entered = false;
    g_exit_status = -1;
  }
  void TearDown() override { fs::current_path(old_cwd_); }

  fs::path outside() const { return root_ / "outside"; }

  int run_args(std::vector<std::string> args, const Program& program = kTiny) {
    args.insert(args.begin(), "zorvanix");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return pc::run(static_cast<int>(args.size()), argv.data(), program);
  }

  zxtest::TempDir dir_{"zx-run"};
  fs::path old_cwd_, root_;
};

inline constexpr const char* kScript =
    "seed 42\n"
    "at 25\n"
    "key a\n"
    "mouse 3 -4\n"
    "press right\n"
    "at 200\n"
    "release right\n"
    "down Up\n"
    "shot mid.png\n"
    "after 100\n"
    "up Up\n"
    "waitkey\n"
    "key Enter\n";

}  // namespace run_fixture
