// Where a run keeps the player's files: the per-user data folder, --dir, and the settings
// file, through the real program.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/support/files.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;

using zxtest::listing;
using zxtest::slurp;

// These are options of the env command, which must stand before any NAME=value, so this piece
// comes ahead of the assignments. The trailing space lets the pieces be joined directly.
constexpr const char* kNoXdg = "-u XDG_DATA_HOME -u XDG_CONFIG_HOME ";
// A live run that ends at once: the files' folder is made, then no window can open.
constexpr const char* kNoWindow = "SDL_VIDEODRIVER=no-such-driver ";
constexpr const char* kNoWindowLine =
    "hosttest: cannot open a window: no-such-driver not available\n";

class PlayerFiles : public ::testing::Test {
 protected:
  // The working directory is kept apart from HOME, so a file dropped in the wrong place shows up
  // in a listing of "cwd".
  PlayerFiles() {
    fs::create_directories(root / "cwd");
    fs::create_directories(root / "home");
  }

  // Returns the program's exit status and leaves what it reported in err, replacing the text of
  // the previous run.
  int run(const std::string& env, const std::string& args) {
    return zxtest::run_program(root / "cwd", env, ZX_HOSTTEST, args, &err);
  }
  std::string home() const { return "HOME=" + (root / "home").string() + " "; }

  // Must be declared before root, which is initialised from its path; the constructor body then
  // uses root.
  zxtest::TempDir tmp_{"zx-folders"};
  const fs::path root = tmp_.path;
  std::string err;
};

TEST_F(PlayerFiles, TheDataFolderIsMadeWhereTheXdgRulesSay) {
  // No XDG variables: under HOME.
  ASSERT_EQ(run(kNoXdg + home() + kNoWindow, ""), 1) << err;
  EXPECT_EQ(err, kNoWindowLine);
  const fs::path made = root / "home" / ".local" / "share" / "zorvanix";
  ASSERT_TRUE(fs::is_directory(made));
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(listing(root / "cwd"), std::set<std::string>{});

  // HOME is set here too, so this shows that XDG_DATA_HOME wins. Its folder does not exist yet and
  // has to be made along with the one below it.
  ASSERT_EQ(run(kNoWindow + home() + "XDG_DATA_HOME=" + (root / "data").string(), ""), 1) << err;
  EXPECT_TRUE(fs::is_directory(root / "data" / "zorvanix"));
}

TEST_F(PlayerFiles, AFolderThatCannotBeMadeIsOneLineAndThePlayGoesOn) {
  { std::ofstream(root / "taken") << "a file"; }
  // The base is a regular file, so no folder can be created below it. Exit status 1 comes from the
  // window that cannot open, not from the folder.
  EXPECT_EQ(run(kNoWindow + home() + "XDG_DATA_HOME=" + (root / "taken").string(), ""), 1);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // system's reason after the colon is left open.
  EXPECT_EQ(err.rfind("hosttest: cannot make the folder for the game's files " +
                          (root / "taken" / "zorvanix").string() + ": ",
                      0),
            0u)
      << err;
  EXPECT_NE(err.find("playing without saving"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;  // and the window's line

  // With neither HOME nor an XDG folder there is no base at all, and the run must not fall back to
  // the working directory.
  EXPECT_EQ(run("-u HOME " + std::string(kNoXdg) + kNoWindow, ""), 1);
  EXPECT_NE(err.find("HOME is not set"), std::string::npos) << err;
  EXPECT_EQ(listing(root / "cwd"), std::set<std::string>{});
}

TEST_F(PlayerFiles, DirNamesTheFolderTheGameReads) {
  // The space in the name is deliberate: the argument needs its quotes below to arrive as one
  // word.
  const fs::path mine = root / "dos copy";
  fs::create_directories(mine);
  fs::create_directories(root / "cwd" / "out");
  fs::copy_file(fs::path(ZX_FIXTURES) / "moves.txt", root / "cwd" / "moves.txt");
  // The input is placed only in this folder, not in the working directory, so the game can find it
  // only through --dir. The moves file and "out" stay relative to the working directory.
  fs::copy_file(fs::path(ZX_FIXTURES) / "hosttest.in", mine / "hosttest.in");
  ASSERT_EQ(run(home(), "--headless --play moves.txt --out out --dir '" + mine.string() + "'"), 0)
      << err;
  EXPECT_EQ(slurp(root / "cwd" / "out" / "hosttest.out").substr(0, 6), "IN 12\n");
  // A demo being played writes only into --out, --dir or not.
  EXPECT_EQ(listing(mine), std::set<std::string>{"hosttest.in"});

  // A bad argument ends with status 2, unlike the 1 of a window that cannot open.
  EXPECT_EQ(run(home(), "--headless --play moves.txt --dir nowhere"), 2);
  EXPECT_EQ(err, "hosttest: --dir: no such directory nowhere\n");
}

TEST_F(PlayerFiles, ABadSettingsLineIsOneLineAndTheFileIsKept) {
  const fs::path conf = root / "config" / "zorvanix" / "settings.conf";
  fs::create_directories(conf.parent_path());
  // The first line is valid and must cause no message; the second is the one reported, hence the
  // ":2:" in the expected text.
  const std::string text = "scale = 2\nvolume = loud\n";
  { std::ofstream(conf) << text; }
  fs::copy_file(fs::path(ZX_FIXTURES) / "moves.txt", root / "cwd" / "moves.txt");
  // The dummy drivers let a live run, the kind that reads the settings, work without a display or
  // sound device.
  const std::string env = home() + "XDG_CONFIG_HOME=" + (root / "config").string() +
                          " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";
  ASSERT_EQ(run(env, "--play moves.txt"), 0) << err;
  EXPECT_EQ(err, "hosttest: " + conf.string() + ":2: volume wants a number 0..100, not 'loud'\n");
  // Byte for byte the same: the run neither corrects nor rewrites a file it could not fully read.
  EXPECT_EQ(slurp(conf), text);
  // Headless runs do not look at it.
  ASSERT_EQ(run(env, "--headless --play moves.txt"), 0) << err;
  EXPECT_EQ(err, "");
}

// The controller mappings beside the settings are read by a live run: one that cannot be
// read is one line, and the run goes on.
TEST_F(PlayerFiles, TheControllerMappingsBesideTheSettingsAreRead) {
  const fs::path mappings = root / "config" / "zorvanix" / "gamecontrollerdb.txt";
  fs::create_directories(mappings);  // a folder: SDL cannot read it
  fs::copy_file(fs::path(ZX_FIXTURES) / "moves.txt", root / "cwd" / "moves.txt");
  const std::string env = home() + "XDG_CONFIG_HOME=" + (root / "config").string() +
                          " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";
  ASSERT_EQ(run(env, "--play moves.txt"), 0) << err;
  EXPECT_EQ(
      err.rfind("hosttest: cannot read the controller mappings in " + mappings.string() + ": ", 0),
      0u)
      << err;
  // One newline in the whole output means that nothing else was reported; the status 0 above shows
  // that the run finished.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(PlayerFiles, HelpNamesTheFolders) {
  const std::string env = kNoXdg + home();
  const fs::path out = root / "help.txt";
  // Help goes to standard output, while run() hands back only err, so the shell is used directly
  // to redirect it into a file. The paths are quoted for that shell.
  ASSERT_EQ(std::system(("cd '" + (root / "cwd").string() + "' && env " + env + "'" + ZX_HOSTTEST +
                         "' --help >'" + out.string() + "'")
                            .c_str()),
            0);
  const std::string help = slurp(out);
  const std::string data = (root / "home" / ".local" / "share" / "zorvanix").string();
  // The help text shows the folders worked out from this environment, not fixed examples, so they
  // must lie under the temporary HOME.
  EXPECT_NE(help.find(data + "/zorvanix.dat, zorvanix.sco"), std::string::npos) << help;
  EXPECT_NE(help.find(data + "/screenshots/"), std::string::npos) << help;
  EXPECT_NE(help.find((root / "home" / ".config" / "zorvanix" / "settings.conf").string()),
            std::string::npos)
      << help;
  EXPECT_NE(help.find((root / "home" / ".config" / "zorvanix" / "gamecontrollerdb.txt").string()),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("--dir DIR"), std::string::npos) << help;
  EXPECT_FALSE(fs::exists(root / "home" / ".local"));  // --help makes nothing
}

}  // namespace
