// Seeded random play of whole games through the program's main loop, with the shipped level
// file and the real front end: the title menu picks the missions F1 to F4 in turn, the end
// screen gets initials and Enter. At every wait of play the invariants of the play state must
// hold, and the high-score file the games leave must be whole and agree with the tables.
// ZX_SOAK_FRAMES sets the number of frames (default 200000), ZX_SOAK_SEED the seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/play.h"
#include "pc/machine.h"
#include "tests/game/soak_checks.h"
#include "tests/support/files.h"
#include "tests/support/random_input.h"
#include "tests/support/test_host.h"

namespace {

namespace fs = std::filesystem;

// Plays through every screen. Where the game is in its run is told from the waits: a key
// wait with no mission is the title, one with a mission the end screen; a level starts with
// a wipe of one-millisecond waits once the field is empty and is ready at the 2-second wait.
struct Player : zxtest::RandomInput {
  enum class Phase { Title, LevelStart, Play, End };

  long target;
  Phase phase = Phase::Title;
  long frames = 0, waits = 0, levels = 0, titles = 0, endscreens = 0, instructions = 0;
  long gamesof[5] = {};
  int furthest = 0;   // the highest level number shown
  std::string fault;  // the first broken invariant, with where it happened
  bool stopped = false;
  bool shown = false;  // the instructions were asked for at this title

  Player(unsigned seed, long frames) : RandomInput(seed), target(frames) {}

  [[noreturn]] void stop() {
    stopped = true;
    throw pc::ProgramExit{0};
  }

  // Called inside every wait of the host.
  void wait(pc::Machine& m, pc::WaitKind kind, unsigned ms) {
    if (kind == pc::WaitKind::Key) return key(m);
    if (kind != pc::WaitKind::Delay) return;
    if (phase == Phase::LevelStart && ms == 2000) {
      phase = Phase::Play;
      levels++;
      if (game::printlevel > furthest) furthest = game::printlevel;
    } else if (phase == Phase::Play && ms == 1 && game::aliens + game::bouncers == 0) {
      phase = Phase::LevelStart;  // the next level's wipe: the field is being set up
    }
    if (phase != Phase::Play) return;

    waits++;
    std::string bad = zxsoak::check();
    if (!bad.empty()) {
      std::ostringstream where;
      where << bad << "at frame " << frames << " (wait of " << ms << " ms) level "
            << int{game::level} << " mission " << int{game::mission} << " lives "
            << int{game::lives};
      fault = where.str();
      stop();
    }
    if (game::lives == 0) {
      if (ms == 2000) {  // the pause after the last life
        phase = Phase::End;
        endscreens++;
      }
      return;
    }
    if (ms == static_cast<unsigned>(game::pauseval) && ++frames >= target) stop();
    give(m, {'x', 45});
  }

  void key(pc::Machine& m) {
    if (game::mission == 0) {
      // The title (or the instructions behind it): now and then the instructions first.
      phase = Phase::Title;
      if (titles % 5 == 3 && !shown) {
        shown = true;
        instructions++;
        m.push_key(pc::extended(pc::scan::kF5));
        return;
      }
      const int next = static_cast<int>(titles % 4);
      titles++;
      shown = false;
      gamesof[next + 1]++;
      m.push_key(pc::extended(pc::scan::function_key(next + 1)));
      phase = Phase::LevelStart;
      return;
    }
    if (phase == Phase::Play && game::lives != 0) {
      std::ostringstream where;
      where << "the game waits for a key in play at frame " << frames;
      fault = where.str();
      stop();
    }
    phase = Phase::End;
    // Initials, now and then something that is not one, and Enter.
    static constexpr pc::KeyCode keys[] = {{'a', 30},        {'Q', 16}, {'z', 44},
                                           {' ', 57},        {'7', 8},  pc::extended(pc::scan::kUp),
                                           pc::kBackspaceKey};
    if (pick(3) == 0)
      m.push_key(pc::kEnterKey);
    else
      m.push_key(keys[pick(sizeof keys / sizeof keys[0])]);
  }
};

using zxtest::TempDir;

using zxtest::slurp;

// A whole number filling the line, as the game writes them.
bool wholenumber(const std::string& s, long long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtoll(s.c_str(), &end, 10);
  return *end == 0 && (s[0] == '-' || (s[0] >= '0' && s[0] <= '9'));
}

TEST(SoakGame, WholeGamesKeepEveryInvariantAndTheScores) {
  const long target = zxsoak::envnumber("ZX_SOAK_FRAMES", 200000);
  const unsigned seed = static_cast<unsigned>(zxsoak::envnumber("ZX_SOAK_SEED", 20261218));

  TempDir dir;
  ASSERT_FALSE(dir.path.empty()) << "no temporary directory";
  fs::copy_file(fs::path(ZX_SOURCE_DIR) / "data" / "zorvanix.dat", dir.path / "zorvanix.dat");

  Player player(seed, target);
  zxtest::TestHost host;
  host.record = false;
  host.on_wait = [&](pc::Machine& mm, pc::WaitKind kind, unsigned ms) {
    player.wait(mm, kind, ms);
  };
  pc::Machine m(host);
  m.set_run_seed(seed);
  m.set_tone_logging(false);
  m.files().set_directory(dir.path.string());
  pc::set_machine(&m);
  game::resetstate();
  try {
    game::gamemain();
  } catch (const pc::ProgramExit&) {
  }
  pc::set_machine(nullptr);

  std::printf(
      "soak: %ld frames (%ld waits of play), %ld levels, games by mission %ld %ld %ld %ld, "
      "furthest level %d, %ld end screens, %ld instructions\n",
      player.frames, player.waits, player.levels, player.gamesof[1], player.gamesof[2],
      player.gamesof[3], player.gamesof[4], player.furthest, player.endscreens,
      player.instructions);
  ASSERT_EQ(player.fault, "");
  ASSERT_TRUE(player.stopped) << "the game left by itself after " << player.frames << " frames";
  EXPECT_GE(player.frames, target);
  for (int k = 1; k <= 4; k++) EXPECT_GT(player.gamesof[k], 0) << "mission " << k;
  EXPECT_GE(player.endscreens, 4);

  // The level file was read where it was, not replaced by the built-in copy.
  EXPECT_EQ(slurp(dir.path / "zorvanix.dat"),
            slurp(fs::path(ZX_SOURCE_DIR) / "data" / "zorvanix.dat"));

  // The table file: 120 lines with CR LF, in places of initials, score and progress, each
  // mission's ten in order, the same as the tables in memory.
  const std::string sco = slurp(dir.path / "zorvanix.sco");
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t n; (n = sco.find("\r\n", at)) != std::string::npos; at = n + 2)
    lines.push_back(sco.substr(at, n - at));
  EXPECT_EQ(at, sco.size()) << "text after the last line break";
  ASSERT_EQ(lines.size(), 120u);
  long long entered = 0;
  for (int mi = 1; mi <= 4; mi++) {
    for (int p = 1; p <= 10; p++) {
      const int line = ((mi - 1) * 10 + p - 1) * 3;
      const std::string& name = lines[line];
      long long points = 0, progress = 0;
      ASSERT_LE(name.size(), 3u) << "line " << line + 1;
      ASSERT_TRUE(wholenumber(lines[line + 1], points)) << "line " << line + 2;
      ASSERT_TRUE(wholenumber(lines[line + 2], progress)) << "line " << line + 3;
      EXPECT_EQ(name, std::string(game::hiname[mi][p])) << "mission " << mi << " place " << p;
      EXPECT_EQ(points, game::hi[mi][p]) << "mission " << mi << " place " << p;
      EXPECT_EQ(progress, game::hip[mi][p]) << "mission " << mi << " place " << p;
      entered += points != 0 || progress != 0;
      if (p > 1) {
        const int before = line - 3;
        long long pp = 0, pr = 0;
        wholenumber(lines[before + 1], pp);
        wholenumber(lines[before + 2], pr);
        EXPECT_TRUE(pr > progress || (pr == progress && pp >= points))
            << "mission " << mi << " place " << p << " out of order";
      }
    }
  }
  EXPECT_GT(entered, 0) << "no game entered the table";
}

}  // namespace
