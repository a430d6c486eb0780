// Runs of the host test program, and of the game, through both hosts: headless from a
// script, the SDL host (dummy drivers) in real time, a demo recorded live and replayed
// headless, and the refusals that must come before any window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/picture.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;

const char* const kDummy = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";

using zxtest::listing;
using zxtest::Picture;
using zxtest::readpng;
using zxtest::Rgb;
using zxtest::slurp;

// The samples of a 16-bit mono WAV of the plain 44-byte layout; empty when it is not one.
constexpr int kRate = 44100;
std::vector<std::int16_t> readwav(const fs::path& p) {
  const std::string s = slurp(p);
  std::vector<std::int16_t> samples;
  if (s.size() < 44 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 8, "WAVEfmt ") != 0 ||
      s.compare(36, 4, "data") != 0)
    return samples;
  for (std::size_t i = 44; i + 1 < s.size(); i += 2) {
    const auto lo = static_cast<std::uint8_t>(s[i]);
    const auto hi = static_cast<std::uint8_t>(s[i + 1]);
    samples.push_back(static_cast<std::int16_t>(lo | hi << 8));
  }
  return samples;
}

std::size_t sample_at(int ms) {
  return static_cast<std::size_t>(ms) * kRate / 1000;
}

// Sign changes between from_ms and to_ms: twice the frequency times the window.
int crossings(const std::vector<std::int16_t>& s, int from_ms, int to_ms) {
  int n = 0, sign = 0;
  for (std::size_t i = sample_at(from_ms); i < sample_at(to_ms) && i < s.size(); i++) {
    const int now = s[i] > 0 ? 1 : s[i] < 0 ? -1 : 0;
    if (now != 0 && sign != 0 && now != sign) n++;
    if (now != 0) sign = now;
  }
  return n;
}

int loudest(const std::vector<std::int16_t>& s, int from_ms, int to_ms) {
  int m = 0;
  for (std::size_t i = sample_at(from_ms); i < sample_at(to_ms) && i < s.size(); i++)
    m = std::max(m, std::abs(static_cast<int>(s[i])));
  return m;
}

// What moves.txt makes the program write.
const char* const kMovesOut =
    "IN 12\n"
    "PRESS A KEY\n"
    "KEY 0 59\n"
    "KEY 97\n"
    "KEY 98\n"
    "MOUSE 12 -4\n"
    "BUTTONS 1\n"
    "BUTTONS 2\n"
    "BUTTONS 0\n"
    "KEY 112\n"
    "MOUSE -200 500\n"
    "KEY 27\n";

class HostRuns : public ::testing::Test {
 protected:
  // A fresh working folder holding an empty out/ and the named fixtures.
  fs::path folder(const std::string& name, const std::vector<std::string>& fixtures) {
    const fs::path d = root / name;
    fs::create_directories(d / "out");
    for (const auto& f : fixtures) fs::copy_file(fs::path(ZX_FIXTURES) / f, d / f);
    return d;
  }

  // Runs program in cwd with the environment settings env; returns the exit status and
  // keeps standard error in err.
  int run(const fs::path& cwd, const std::string& env, const std::string& program,
          const std::string& args) {
    return zxtest::run_program(cwd, env, program, args, &err);
  }

  zxtest::TempDir tmp_{"zx-hosttest"};
  const fs::path root = tmp_.path;
  std::string err;
};

TEST_F(HostRuns, HeadlessFromAScript) {
  const fs::path d = folder("h", {"moves.txt", "hosttest.in"});
  // No window is needed: a display that cannot open does not matter.
  ASSERT_EQ(run(d, "SDL_VIDEODRIVER=nonexistent", ZX_HOSTTEST,
                "--headless --play moves.txt --out out --screenshot last.png --wav tones.wav"),
            0)
      << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(slurp(d / "out" / "hosttest.out"), kMovesOut);
  EXPECT_EQ(listing(d / "out"), (std::set<std::string>{"before.png", "hosttest.out"}));

  // The shot at 600 ms: first palette, the mouse's ring moved by (12, -4) to (168, 92).
  const Picture before = readpng(d / "out" / "before.png");
  ASSERT_EQ(before.w, 320);
  ASSERT_EQ(before.h, 200);
  ASSERT_EQ(before.palette.size(), 256u);
  EXPECT_EQ(before.palette[1], (Rgb{255, 0, 0}));
  EXPECT_EQ(before.palette[3], (Rgb{0, 0, 255}));
  EXPECT_EQ(before.palette[15], (Rgb{255, 255, 255}));
  EXPECT_EQ(before.at(0, 0), 4);                          // background
  EXPECT_EQ(before.at(168, 92), 2);                       // ring
  EXPECT_EQ(before.at(175, 99), 2);                       // its far corner
  EXPECT_EQ(before.at(171, 95), 4);                       // masked: the hollow shows the background
  EXPECT_EQ(before.at(176, 92), 4);                       // just past it
  EXPECT_EQ(before.at(40, 40), 1);                        // the opaque block
  EXPECT_EQ(before.at(43, 43), 0);                        // opaque: its centre is colour 0
  EXPECT_GT(64 * 6 - before.count(8, 8, 72, 14, 4), 40);  // ink of "HOSTTEST"

  // The end: the second palette swaps red and blue; colour numbers stay as drawn, and the
  // ring was clamped into the bottom-left corner.
  const Picture last = readpng(d / "last.png");
  ASSERT_EQ(last.w, 320);
  ASSERT_EQ(last.palette.size(), 256u);
  EXPECT_EQ(last.palette[1], (Rgb{0, 0, 255}));
  EXPECT_EQ(last.palette[3], (Rgb{255, 0, 0}));
  EXPECT_EQ(last.at(40, 40), 1);
  EXPECT_EQ(last.at(0, 192), 2);
  EXPECT_EQ(last.at(7, 199), 2);
  EXPECT_EQ(last.at(3, 195), 4);
  EXPECT_EQ(last.at(168, 92), 4);

  // Left held from about 200 to 400 ms (440 Hz), right from 400 to 500 (880 Hz).
  const std::vector<std::int16_t> wav = readwav(d / "tones.wav");
  ASSERT_GE(wav.size(), sample_at(650));
  EXPECT_EQ(loudest(wav, 0, 190), 0);
  EXPECT_NEAR(crossings(wav, 250, 350), 88, 3);
  EXPECT_NEAR(crossings(wav, 420, 480), 106, 3);
  EXPECT_GT(loudest(wav, 420, 480), 1000);
  EXPECT_EQ(crossings(wav, 540, 640), 0);
}

TEST_F(HostRuns, SdlHostMatchesHeadless) {
  const fs::path h = folder("h", {"moves.txt", "hosttest.in"});
  const fs::path s = folder("s", {"moves.txt", "hosttest.in"});
  const std::string args = "--play moves.txt --out out --screenshot last.png";
  ASSERT_EQ(run(h, "", ZX_HOSTTEST, "--headless " + args), 0) << err;
  ASSERT_EQ(run(s, kDummy, ZX_HOSTTEST, args), 0) << err;

  EXPECT_EQ(slurp(s / "out" / "hosttest.out"), kMovesOut);
  EXPECT_EQ(slurp(s / "out" / "before.png"), slurp(h / "out" / "before.png"));
  const std::string shot = slurp(s / "last.png");
  EXPECT_FALSE(shot.empty());
  EXPECT_EQ(shot, slurp(h / "last.png"));
}

TEST_F(HostRuns, DemoRecordedLiveReplaysHeadless) {
  const fs::path live = folder("live", {"moves.txt", "hosttest.in"});
  ASSERT_EQ(run(live, kDummy, ZX_HOSTTEST,
                "--play moves.txt --record demo.txt --out out --screenshot last.png"),
            0)
      << err;
  EXPECT_EQ(slurp(live / "out" / "hosttest.out"), kMovesOut);
  const std::string demo = slurp(live / "demo.txt");
  EXPECT_NE(demo.find("\nfile hosttest.in 12\n"), std::string::npos) << demo;

  // Elsewhere, without hosttest.in: the demo carries it.
  const fs::path replay = root / "replay";
  fs::create_directories(replay / "out");
  fs::copy_file(live / "demo.txt", replay / "demo.txt");
  ASSERT_EQ(
      run(replay, "", ZX_HOSTTEST, "--headless --play demo.txt --out out --screenshot last.png"), 0)
      << err;
  EXPECT_EQ(slurp(replay / "out" / "hosttest.out"), slurp(live / "out" / "hosttest.out"));
  EXPECT_EQ(slurp(replay / "last.png"), slurp(live / "last.png"));
  EXPECT_FALSE(fs::exists(replay / "hosttest.in"));
}

#ifdef ZX_GAME
TEST_F(HostRuns, GameDemoRecordedLiveReplaysHeadless) {
  // No zorvanix.dat: the game plays its built-in levels and writes them out.
  const fs::path live = folder("live", {"game.txt"});
  ASSERT_EQ(run(live, kDummy, ZX_GAME,
                "--play game.txt --record demo.txt --out out --screenshot last.png"),
            0)
      << err;
  const std::string demo = slurp(live / "demo.txt");
  EXPECT_NE(demo.find("\npress left\n"), std::string::npos) << demo;
  EXPECT_NE(demo.find("\nmouse 0 -60\n"), std::string::npos) << demo;
  EXPECT_NE(demo.find("\nkey Escape\n"), std::string::npos) << demo;
  const Picture shot = readpng(live / "last.png");
  ASSERT_EQ(shot.w, 320);
  EXPECT_EQ(shot.at(0, 100), 223);  // the play screen's border

  const fs::path replay = root / "replay";
  fs::create_directories(replay / "out");
  fs::copy_file(live / "demo.txt", replay / "demo.txt");
  ASSERT_EQ(run(replay, "", ZX_GAME, "--headless --play demo.txt --out out --screenshot last.png"),
            0)
      << err;
  EXPECT_EQ(slurp(replay / "last.png"), slurp(live / "last.png"));
  ASSERT_EQ(listing(replay / "out"), listing(live / "out"));
  for (const auto& name : listing(live / "out"))
    EXPECT_EQ(slurp(replay / "out" / name), slurp(live / "out" / name)) << name;
  EXPECT_FALSE(fs::is_empty(live / "out"));

  // The hand-written script itself, headless, ends on the same screen.
  const fs::path direct = folder("direct", {"game.txt"});
  ASSERT_EQ(run(direct, "", ZX_GAME, "--headless --play game.txt --out out --screenshot last.png"),
            0)
      << err;
  EXPECT_EQ(slurp(direct / "last.png"), slurp(live / "last.png"));
}
#endif

// Refusals come before anything opens: with a display that cannot open, the status is
// still 2, and nothing is written.
TEST_F(HostRuns, RefusalsComeFirst) {
  struct Case {
    const char* script;
    const char* args;
    const char* message;  // the whole of standard error
  };
  const Case cases[] = {
      {"seed 1\nwaitkey\nkey Foo\n", "--play bad.txt", "hosttest: bad.txt:3: unknown key 'Foo'\n"},
      {"at soon\nkey a\n", "--play bad.txt", "hosttest: bad.txt:1: "},
      {"# fine\nmouse 3\n", "--play bad.txt", "hosttest: bad.txt:2: "},
      {"jump 3\n", "--play bad.txt", "hosttest: bad.txt:1: "},
      {"key a\n", "--play bad.txt --scale 0", "hosttest: --scale"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const fs::path d = root / ("case" + std::to_string(n++));
    fs::create_directories(d / "out");
    std::ofstream(d / "bad.txt") << c.script;
    EXPECT_EQ(run(d, "SDL_VIDEODRIVER=bogus", ZX_HOSTTEST,
                  std::string(c.args) + " --out out --record rec.txt --screenshot last.png"),
              2);
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(listing(d), (std::set<std::string>{"bad.txt", "out"}));
    EXPECT_TRUE(fs::is_empty(d / "out"));
  }
}

TEST_F(HostRuns, NoWindowIsOneLineAndStatusOne) {
  const fs::path d = folder("w", {"moves.txt", "hosttest.in"});
  EXPECT_EQ(run(d, "SDL_VIDEODRIVER=nonexistent", ZX_HOSTTEST,
                "--play moves.txt --out out --screenshot last.png"),
            1);
  EXPECT_EQ(err.rfind("hosttest: cannot open a window", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_TRUE(fs::is_empty(d / "out"));
  EXPECT_FALSE(fs::exists(d / "last.png"));
}

// With no display at all, SDL would fall back to a driver that shows nothing: the run must
// stop at once with one line rather than play unseen.
TEST_F(HostRuns, NoDisplayIsOneLineAndStatusOne) {
  if (fs::exists("/dev/dri")) GTEST_SKIP() << "a console display could open here";
  const fs::path d = folder("nodisplay", {"moves.txt", "hosttest.in"});
  // A login's runtime folder with no Wayland socket in it (without one, the Wayland library
  // adds a complaint of its own). `timeout` ends a run that went on unseen.
  const std::string env =
      "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "
      "XDG_RUNTIME_DIR='" +
      d.string() + "' timeout 60";
  EXPECT_EQ(run(d, env, ZX_HOSTTEST, "--play moves.txt --out out"), 1);
  EXPECT_EQ(err, "hosttest: cannot open a window: no display (DISPLAY is not set)\n");
  EXPECT_TRUE(fs::is_empty(d / "out"));
}

}  // namespace
