// A run's outputs against the files it reads and writes of its own accord.
#include "pc/host/own_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

// Each test gets a fresh folder and runs inside it, so the relative names in the cases resolve
// there. The members are set up before the constructor body runs, so `dir` is valid and already
// current when the files are made.
class OwnFiles : public ::testing::Test {
 protected:
  OwnFiles() {
    fs::create_directories(dir / "game");
    fs::create_directories(dir / "other");
    std::ofstream(dir / "game" / "zorvanix.dat") << "levels";
    std::ofstream(dir / "play.txt") << "seed 1";
    fs::create_symlink(dir / "game" / "zorvanix.dat", dir / "link.dat");
    // No zorvanix.sco is ever created, so this link points at nothing; a check that needs its
    // target to exist would miss it.
    fs::create_symlink(dir / "game" / "zorvanix.sco", dir / "dangling.sco");
    // A hard link has a path of its own and no link to follow, so comparing resolved paths cannot
    // match it to the level file. The file must already exist here.
    fs::create_hard_link(dir / "game" / "zorvanix.dat", dir / "other" / "hard.dat");
  }
  // The line refusing `out`, with the game's folder named `folder` and --out `out_dir`.
  std::optional<std::string> clash(const std::string& out, const std::string& folder = "game",
                                   const std::string& out_dir = "") {
    return output_clash({{"--wav", out}}, {folder, out_dir}, {"play.txt"});
  }
  zxtest::TempDir tmp_{"zx-own"};
  const fs::path dir = tmp_.path;
  // Declared after `tmp_`, so destroyed before it: the process is back in its old folder before
  // the temporary one's destructor runs.
  struct Cwd {
    explicit Cwd(const fs::path& to) : was(fs::current_path()) { fs::current_path(to); }
    ~Cwd() { fs::current_path(was); }
    fs::path was;
  } cwd_{dir};
};

TEST_F(OwnFiles, AnOutputThatIsTheGamesFileOrTheScriptIsRefused) {
  struct Case {
    const char* what;
    std::string out;
    std::string folder = "game";
    std::string out_dir = "";
    // A case giving only `what` and `out` expects a refusal with the folder "game" and no --out.
    bool refused = true;
  } cases[] = {
      {"the level file", "game/zorvanix.dat"},
      {"the table, not made yet", "game/zorvanix.sco"},
      {"the table's backup, not made yet", "game/zorvanix.sco.bak"},
      {"another spelling of the folder", "./game/../game//zorvanix.sco"},
      {"the absolute path", (fs::current_path() / "game" / "zorvanix.dat").string()},
      {"a link to the level file", "link.dat"},
      {"a link to the table not made yet", "dangling.sco"},
      {"a second name of the level file", "other/hard.dat"},
      {"the table in the folder played from", "zorvanix.sco", "."},
      {"the table in --out", "other/zorvanix.sco", "game", "other"},
      {"the script played", "./play.txt"},
      {"a file of its own", "game/sound.wav", "game", "", false},
      {"the game's name in another folder", "other/zorvanix.sco", "game", "", false},
      {"another file beside a hard link", "other/zorvanix.dat", "game", "", false},
      {"no folder at all", "zorvanix.sco", "", "", false},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> line = clash(c.out, c.folder, c.out_dir);
    EXPECT_EQ(line.has_value(), c.refused) << c.what << ": " << line.value_or("");
    if (line) {
      // rfind from position 0 matches only at the start, so this checks the prefix and leaves the
      // reason's wording open.
      EXPECT_EQ(line->rfind("--wav " + c.out + ": that is ", 0), 0u) << *line;
      EXPECT_EQ(line->find('\n'), std::string::npos) << *line;
    }
  }
}

TEST_F(OwnFiles, TheLineNamesTheOptionAndTheFile) {
  // a.png clashes with nothing, so the line must name the second option, --record.
  EXPECT_EQ(output_clash({{"--screenshot", "a.png"}, {"--record", "zorvanix.sco"}}, {"."}, {}),
            "--record zorvanix.sco: that is the game's own zorvanix.sco, which the run reads or "
            "writes; name another file");
}

}  // namespace
}  // namespace pc
