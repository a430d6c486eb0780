// Whole-game runs: the real program, headless, driven by the scripts of this folder in a
// fresh directory, checked by its exit status, its screenshots and the files it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/picture.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;

using zxtest::Picture;
using zxtest::readpng;
using zxtest::slurp;

class Run : public ::testing::Test {
 protected:
  Run() { fs::create_directory(dir / "out"); }

  void copy(const std::string& from, const std::string& to) {
    fs::copy_file(fs::path(ZX_SCRIPTS) / from, dir / to);
  }
  // Runs the program on a script of this folder; returns its exit status.
  int play(const std::string& script) {
    copy(script, script);
    return zxtest::run_program(dir, "", ZX_PROGRAM,
                               "--headless --play " + script + " --out out --screenshot last.png",
                               &err);
  }

  zxtest::TempDir tmp_{"zx-runs"};
  const fs::path dir = tmp_.path;
  std::string err;
};

// The high-score file after a game that scored `score` for ABC in mission 1.
std::string scorefile(int score) {
  std::string s = "ABC\r\n" + std::to_string(score) + "\r\n0\r\n";
  for (int i = 1; i < 40; i++) s += "\r\n0\r\n0\r\n";
  return s;
}

TEST_F(Run, WholeGame) {
  copy("small.dat", "zorvanix.dat");
  ASSERT_EQ(play("game.txt"), 0) << err;
  EXPECT_EQ(err, "");

  // Three lives, each lost to the level's only alien, which scores 100 as it rams the ship.
  EXPECT_EQ(slurp(dir / "out" / "zorvanix.sco"), scorefile(300));
  EXPECT_FALSE(fs::exists(dir / "zorvanix.sco"));  // playing writes only into --out
  EXPECT_FALSE(fs::exists(dir / "out" / "zorvanix.dat"));

  Picture play = readpng(dir / "out" / "play.png");
  ASSERT_EQ(play.w, 320);
  ASSERT_EQ(play.h, 200);
  EXPECT_EQ(play.at(0, 100), 223);  // the border
  EXPECT_EQ(play.at(319, 100), 223);
  EXPECT_EQ(play.at(200, 188), 223);  // the status line between its words
  // The percent glyph at (240, 184): its first row is 1 1 . . . 1 in colour 12.
  EXPECT_EQ(play.at(240, 184), 12);
  EXPECT_EQ(play.at(241, 184), 12);
  EXPECT_EQ(play.at(242, 184), 223);
  EXPECT_EQ(play.at(245, 184), 12);
  // The ship at its start point (152, 88): row 0 is . . . 24 24 . . ., row 1 has the
  // cockpit of colour 15.
  EXPECT_EQ(play.at(155, 88), 24);
  EXPECT_EQ(play.at(156, 88), 24);
  EXPECT_EQ(play.at(155, 89), 15);
  EXPECT_EQ(play.at(152, 90), 24);
  EXPECT_EQ(play.at(152, 95), 64);
  // Two spare lives on the top row.
  EXPECT_EQ(play.at(139, 3), 15);
  EXPECT_EQ(play.at(155, 3), 15);
  EXPECT_EQ(play.at(171, 3), 223);

  Picture end = readpng(dir / "out" / "end.png");
  ASSERT_EQ(end.w, 320);
  EXPECT_EQ(end.at(0, 0), 69);            // the blue wipe
  EXPECT_EQ(end.at(0, 195), 0);           // below it, untouched
  EXPECT_EQ(end.at(96 + 0, 56 + 0), 12);  // a percent glyph after place 1's 0
  EXPECT_EQ(end.at(200, 31), 11);         // the underline of an initial
  EXPECT_GT(end.count(12), 500);          // text everywhere

  // After Enter, the title of the next game.
  Picture last = readpng(dir / "last.png");
  ASSERT_EQ(last.w, 320);
  EXPECT_EQ(last.at(8, 8), 61);  // the logo's first block
}

TEST_F(Run, InstructionsRoundTrip) {
  copy("small.dat", "zorvanix.dat");
  ASSERT_EQ(play("instructions.txt"), 0) << err;

  Picture text = readpng(dir / "out" / "instructions.png");
  ASSERT_EQ(text.w, 320);
  EXPECT_EQ(text.count(61), 0);  // no logo: the screen was cleared
  // The full stop of "ZORVANIX>DAT" at x 64, y 144: . . 2 1 . . and . . 1 2 . . below.
  EXPECT_EQ(text.at(66, 148), 11);
  EXPECT_EQ(text.at(67, 148), 12);
  EXPECT_EQ(text.at(66, 149), 12);
  EXPECT_EQ(text.at(67, 149), 11);
  EXPECT_EQ(text.at(65, 148), 0);

  Picture title = readpng(dir / "out" / "title.png");
  EXPECT_EQ(title.at(8, 8), 61);

  // Mission 2, whose levels have electric obstacles (colour 2 only there).
  Picture last = readpng(dir / "last.png");
  ASSERT_EQ(last.w, 320);
  EXPECT_GT(last.count(2), 0);
  EXPECT_EQ(last.at(0, 100), 223);
}

TEST_F(Run, EscapeDuringPlayWritesNothing) {
  copy("small.dat", "zorvanix.dat");
  EXPECT_EQ(play("escape.txt"), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_TRUE(fs::is_empty(dir / "out"));
  EXPECT_FALSE(fs::exists(dir / "zorvanix.sco"));
}

TEST_F(Run, MissingLevelFileIsWrittenFromTheBuiltInOne) {
  ASSERT_EQ(play("escape.txt"), 0) << err;
  EXPECT_EQ(slurp(dir / "out" / "zorvanix.dat"),
            slurp(fs::path(ZX_SCRIPTS) / "../../data/zorvanix.dat"));
  // Playing writes nothing while it goes: the line must not say otherwise.
  EXPECT_EQ(err,
            "zorvanix: zorvanix.dat not found: playing the built-in levels (nothing is written "
            "while a demo plays)\n");
  EXPECT_FALSE(fs::exists(dir / "zorvanix.dat"));  // not into the current directory
}

TEST_F(Run, LevelFileMissingWhenTheDemoWasRecordedIsSaidSo) {
  copy("small.dat", "zorvanix.dat");
  std::ofstream(dir / "demo.txt") << "seed 1\nnofile zorvanix.dat\nwaitkey\nkey F1\n"
                                     "at 6000\nkey Escape\n";
  ASSERT_EQ(zxtest::run_program(dir, "", ZX_PROGRAM, "--headless --play demo.txt", &err), 0) << err;
  EXPECT_EQ(err,
            "zorvanix: zorvanix.dat was missing when the demo was recorded: playing the built-in "
            "levels\n");
  EXPECT_EQ(slurp(dir / "zorvanix.dat"), slurp(fs::path(ZX_SCRIPTS) / "small.dat"));
}

// The initials typed at the end of game.txt, and the script with others in their place and
// no screenshots.
std::string withinitials(const std::string& initials) {
  std::istringstream in(slurp(fs::path(ZX_SCRIPTS) / "game.txt"));
  std::string script;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("shot ", 0) == 0) continue;
    script += (line == "type abc" ? "type " + initials : line) + "\n";
  }
  return script;
}

// Mission 1's initials in the high-score file, best first.
std::vector<std::string> mission1(const std::string& sco) {
  std::istringstream in(sco);
  std::vector<std::string> names;
  std::string line;
  for (int p = 0; p < 10 && std::getline(in, line); p++) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.push_back(line);
    std::getline(in, line);
    std::getline(in, line);
  }
  return names;
}

// Two copies of the game that end together in one folder: neither result may be lost. Each
// pair plays headless from the same folder (--dir) into it (--out); both read an empty table
// at their title screens, so a save that wrote its own table over the other's loses one.
TEST_F(Run, TwoCopiesEndingTogetherKeepBothResults) {
  constexpr int kPairs = 32;
  constexpr int kAtOnce = 8;  // pairs played at the same time
  const std::string copies[2] = {"aaa", "bbb"};
  for (int pair = 0; pair < kPairs; pair++) {
    const fs::path folder = dir / ("pair" + std::to_string(pair));
    fs::create_directory(folder);
    fs::copy_file(fs::path(ZX_SCRIPTS) / "small.dat", folder / "zorvanix.dat");
    for (const std::string& c : copies) {
      fs::create_directory(folder / c);  // each copy's own start folder, for its messages
      std::ofstream(folder / c / "game.txt") << withinitials(c);
    }
  }
  for (int first = 0; first < kPairs; first += kAtOnce) {
    struct Outcome {
      int status = -1;
      std::string err;
    };
    std::vector<Outcome> outcomes(2 * kAtOnce);
    std::vector<std::thread> runs;
    for (int i = 0; i < 2 * kAtOnce; i++) {
      const fs::path cwd = dir / ("pair" + std::to_string(first + i / 2)) / copies[i % 2];
      runs.emplace_back([cwd, &outcome = outcomes[i]] {
        outcome.status = zxtest::run_program(
            cwd, "", ZX_PROGRAM, "--headless --play game.txt --dir .. --out ..", &outcome.err);
      });
    }
    for (std::thread& t : runs) t.join();
    for (const Outcome& o : outcomes) {
      EXPECT_EQ(o.status, 0) << o.err;
      EXPECT_EQ(o.err, "");
    }
  }
  int lost = 0;
  for (int pair = 0; pair < kPairs; pair++) {
    const fs::path folder = dir / ("pair" + std::to_string(pair));
    std::vector<std::string> names = mission1(slurp(folder / "zorvanix.sco"));
    std::sort(names.begin(), names.end());
    if (names != std::vector<std::string>{"AAA", "BBB"}) lost++;
    EXPECT_EQ(names, (std::vector<std::string>{"AAA", "BBB"})) << "pair " << pair;
    // Nothing of the saves is left behind.
    EXPECT_FALSE(fs::exists(folder / ".zorvanix.sco.lock")) << "pair " << pair;
    EXPECT_FALSE(fs::exists(folder / ".zorvanix.sco.tmp")) << "pair " << pair;
  }
  EXPECT_EQ(lost, 0) << "pairs that lost a result";
}

// An output that names one of the game's files in a folder the run reads or writes is
// refused before anything is written: a demo recorded as the table was read back as the
// table, kept as its backup and then replaced by it.
TEST_F(Run, AnOutputThatIsOneOfTheGamesFilesIsRefused) {
  copy("small.dat", "zorvanix.dat");
  copy("game.txt", "game.txt");
  fs::create_directory(dir / "elsewhere");
  struct Case {
    const char* args;
    const char* line;
  } cases[] = {
      {"--record zorvanix.sco --play game.txt --out .",
       "zorvanix: --record zorvanix.sco: that is the game's own zorvanix.sco, which the run "
       "reads or writes; name another file\n"},
      {"--wav zorvanix.dat --play game.txt --out out",
       "zorvanix: --wav zorvanix.dat: that is the game's own zorvanix.dat, which the run reads "
       "or writes; name another file\n"},
      {"--screenshot out/zorvanix.sco.bak --play game.txt --out out",
       "zorvanix: --screenshot out/zorvanix.sco.bak: that is the game's own "
       "out/zorvanix.sco.bak, which the run reads or writes; name another file\n"},
      {"--wav ./game.txt --play game.txt --out out",
       "zorvanix: --wav ./game.txt: that is the script game.txt, which the run reads or writes; "
       "name another file\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zxtest::run_program(dir, "", ZX_PROGRAM, std::string("--headless ") + c.args, &err),
              2)
        << c.args;
    EXPECT_EQ(err, c.line) << c.args;
    EXPECT_FALSE(fs::exists(dir / "zorvanix.sco")) << c.args;
    EXPECT_EQ(zxtest::listing(dir / "out").size(), 0u) << c.args;
    EXPECT_EQ(slurp(dir / "zorvanix.dat"), slurp(fs::path(ZX_SCRIPTS) / "small.dat")) << c.args;
    EXPECT_EQ(slurp(dir / "game.txt"), slurp(fs::path(ZX_SCRIPTS) / "game.txt")) << c.args;
  }
  // The same names in a folder the run does not use are outputs like any other.
  ASSERT_EQ(zxtest::run_program(
                dir, "", ZX_PROGRAM,
                "--headless --record elsewhere/zorvanix.sco --play game.txt --out out", &err),
            0)
      << err;
  EXPECT_EQ(slurp(dir / "elsewhere" / "zorvanix.sco").rfind("format ", 0), 0u);
  EXPECT_EQ(mission1(slurp(dir / "out" / "zorvanix.sco")), std::vector<std::string>{"ABC"});
}

}  // namespace
