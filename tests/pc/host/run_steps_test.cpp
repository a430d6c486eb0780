// The steps of pc::run one by one, and a whole run in a window whose settings cannot be saved.
#include "pc/host/run_steps.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/platform.h"
#include "tests/support/files.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

using zxtest::slurp;
using zxtest::TempDir;

void spit(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::optional<int> read_args(std::vector<std::string> args, Request* request) {
  args.insert(args.begin(), "zorvanix");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return read_request(static_cast<int>(args.size()), argv.data(),
                      Program{"zorvanix", "1.2", nullptr}, request);
}

TEST(RunSteps, TheCommandLineEndsTheRunOrGivesWhatToPlay) {
  TempDir dir;
  const std::string script = (dir.path / "s.txt").string();
  spit(script, "seed 7\nkey a\n");
  Request request;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read_args({"--bogus"}, &request), 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zorvanix: unknown option '--bogus' (try --help)\n");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(read_args({"--version"}, &request), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "zorvanix 1.2\n");

  request = {};
  EXPECT_EQ(read_args({"--headless", "--play", script, "--scale", "3"}, &request), std::nullopt);
  ASSERT_TRUE(request.script.has_value());
  EXPECT_EQ(request.script->seed, 7u);
  EXPECT_TRUE(request.options.headless);
  EXPECT_EQ(request.options.sdl.scale, 3);
}

TEST(RunSteps, SettingsGiveTheDefaultsTheCommandLineLeftOpen) {
  TempDir dir;
  const std::string path = (dir.path / "settings.conf").string();
  spit(path, "scale = 5\nvolume = 70\nfullscreen = yes\nwindow = 800x600\n");
  Options options;
  options.sdl.scale = 2;
  options.scale_given = true;
  const SettingsFile file = load_settings(path, &options);
  EXPECT_EQ(file.path, path);
  EXPECT_EQ(options.sdl.scale, 2);  // given: the command line wins
  EXPECT_EQ(options.sdl.volume, 70);
  EXPECT_TRUE(options.sdl.fullscreen);
  EXPECT_EQ(options.sdl.size, (WindowSize{800, 600}));
  EXPECT_EQ(options.sdl.controller_mappings, (dir.path / "gamecontrollerdb.txt").string());

  // No path (a headless run): nothing read, nothing changed.
  Options untouched;
  untouched.sdl.volume = 13;
  EXPECT_TRUE(load_settings("", &untouched).path.empty());
  EXPECT_EQ(untouched.sdl.volume, 13);
  EXPECT_TRUE(untouched.sdl.controller_mappings.empty());
}

TEST(RunSteps, DashHIsHelp) {
  Request request;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(read_args({"-h"}, &request), 0);
  const std::string help = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(help.rfind("usage: zorvanix [options]\n", 0), 0u) << help;
  EXPECT_NE(help.find("\n  --sound "), std::string::npos) << help;
}

// mute in the settings, and what the command line makes of it for one run.
TEST(RunSteps, SoundOnTheCommandLineUndoesMuteInTheSettings) {
  TempDir dir;
  const std::string path = (dir.path / "settings.conf").string();
  spit(path, "mute = yes\nvolume = 60\n");
  struct Case {
    std::vector<std::string> args;
    bool mute;
    int volume;
  };
  const Case cases[] = {
      {{}, true, 60},
      {{"--sound"}, false, 60},
      {{"--sound", "--volume", "20"}, false, 20},
      {{"--volume", "20"}, true, 20},  // a volume alone changes only how loud
      {{"--sound", "--mute"}, true, 60},
      {{"--mute", "--sound"}, false, 60},  // the last of the two wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Request request;
    ASSERT_EQ(read_args(c.args, &request), std::nullopt);
    load_settings(path, &request.options);
    EXPECT_EQ(request.options.sdl.mute, c.mute);
    EXPECT_EQ(request.options.sdl.volume, c.volume);
  }
}

TEST(RunSteps, APlayedDemoReadsTheCurrentFolderAndSavesNothing) {
  TempDir dir;
  Options options;
  const GameFolder playing = game_folder(options, true);
  EXPECT_EQ(playing.dir, ".");
  EXPECT_FALSE(playing.saving);
  options.dir = dir.path.string();
  EXPECT_FALSE(game_folder(options, true).saving);
  const GameFolder live = game_folder(options, false);
  EXPECT_EQ(live.dir, dir.path.string());
  EXPECT_TRUE(live.saving);
}

// The window's end state against its start: what is kept, and a save that fails.
TEST(RunSteps, TheWindowIsRememberedAndAFailedSaveFailsTheRun) {
  TempDir dir;
  const std::string path = (dir.path / "settings.conf").string();
  const WindowState start{false, {640, 480}};
  spit(path, "scale = 2\n");

  struct Case {
    const char* what;
    WindowState end;
    bool rewritten;
  };
  const Case cases[] = {
      {"as it was: the player's file stays as written", start, false},
      {"full screen now", {true, {640, 480}}, true},
      {"another size", {false, {1000, 750}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spit(path, "scale = 2\n");
    Options options;
    SettingsFile file = load_settings(path, &options);
    EXPECT_EQ(remember_window(&file, start, c.end, 0), 0);
    const std::string text = slurp(path);
    EXPECT_EQ(text != "scale = 2\n", c.rewritten) << text;
    if (!c.rewritten) continue;
    std::vector<std::string> messages;
    const Settings back = Settings::parse(text, "s", &messages);
    EXPECT_EQ(back.flag("fullscreen"), c.end.fullscreen);
    EXPECT_EQ(back.size("window"), c.end.fullscreen ? WindowSize{} : c.end.windowed);
    EXPECT_EQ(back.number("scale"), 2);
  }

  // A file that cannot be written: one line, and status 1 unless the game gave its own.
  spit(dir.path / "plain", "x");
  for (const int game_status : {0, 3}) {
    SettingsFile file{(dir.path / "plain" / "settings.conf").string(), {}};
    file.settings.set_flag("fullscreen", true);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(remember_window(&file, start, start, game_status), game_status == 0 ? 1 : 3);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("zorvanix: cannot write ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  // No settings file (a headless run): nothing to save, whatever the window did.
  SettingsFile none;
  none.settings.set_flag("fullscreen", true);
  EXPECT_EQ(remember_window(&none, start, {true, {}}, 0), 0);
}

void quiet_program() {
  dos::bios_set_mode(0x13);
  dos::delay(10);
}

// A whole run in a (dummy) window on a first start, where the settings cannot be written:
// status 1 and its one line, and the run's own outputs still written.
TEST(RunSteps, AWindowedRunWhoseSettingsCannotBeSavedEndsWithStatusOne) {
  TempDir dir;
  pc::platform::set_environment("SDL_VIDEODRIVER", "dummy", true);
  pc::platform::set_environment("SDL_AUDIODRIVER", "dummy", true);
  fs::create_directories(dir.path / "config" / "zorvanix");
  fs::create_directories(dir.path / "data");
  // A link into a folder that does not exist: read as a missing file (a first start, which
  // writes the defaults), written through to where no file can be made, even by root.
  fs::create_symlink(dir.path / "nowhere" / "settings.conf",
                     dir.path / "config" / "zorvanix" / "settings.conf");
  pc::platform::set_environment("XDG_CONFIG_HOME", (dir.path / "config").string().c_str(), true);
  const std::string shot = (dir.path / "last.png").string();
  std::vector<std::string> args = {"zorvanix", "--dir",        (dir.path / "data").string(),
                                   "--mute",   "--screenshot", shot};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::testing::internal::CaptureStderr();
  const int status =
      run(static_cast<int>(args.size()), argv.data(), Program{"zorvanix", "1", &quiet_program});
  const std::string err = ::testing::internal::GetCapturedStderr();
  pc::platform::unset_environment("XDG_CONFIG_HOME");
  EXPECT_EQ(status, 1) << err;
  EXPECT_NE(err.find("zorvanix: cannot write " + (dir.path / "config").string()), std::string::npos)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_TRUE(fs::is_regular_file(shot));
}

}  // namespace
}  // namespace pc
