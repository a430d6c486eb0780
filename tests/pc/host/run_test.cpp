// pc::run through the headless host with a tiny program: status, outputs, playback safety.
#include "pc/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pc/dos.h"
#include "pc/storage/user_files.h"
#include "run_fixture.h"
#include "tests/support/files.h"
#include "tests/support/picture.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

using namespace run_fixture;

TEST_F(RunTest, PlaysAScriptHeadlessAndWritesOnlyWhereItIsTold) {
  spit("s.txt", kScript);
  spit("in.txt", "hello");
  const fs::path out = outside() / "out";
  // --out refuses a folder that does not exist and ends the run with status 2, so the folder is
  // made first.
  fs::create_directories(out);
  const fs::path shot = outside() / "last.png";
  const fs::path wav = outside() / "sound.wav";
  ASSERT_EQ(run_args({"--headless", "--play", "s.txt", "--out", out.string(), "--screenshot",
                      shot.string(), "--wav", wav.string()}),
            0);

  // Fatal on failure, because indexing or calling back() on an empty log is undefined.
  ASSERT_GE(g_log.size(), 3u);
  // With --out given, the program's reads still reach the current directory; only its writes are
  // sent elsewhere.
  EXPECT_EQ(g_log[0], "in=hello");
  // 13 is the code of Enter. The same value comes back in out.txt and in pixel 2 of the last
  // screen, so one key is followed into three places.
  EXPECT_EQ(g_log.back(), "got 13");
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "2: mouse 3,-4 buttons 2 key 97"), g_log.end());
  // The held Up key, read as 0 and then 72.
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "19: key 1072"), g_log.end());

  // Playing never writes into the current directory.
  EXPECT_EQ(listing("."), (std::set<std::string>{"s.txt", "in.txt"}));
  EXPECT_EQ(slurp("in.txt"), "hello");
  // The script's shot lands beside the program's own file, since --out takes both.
  EXPECT_EQ(listing(out), (std::set<std::string>{"mid.png", "out.txt"}));
  EXPECT_EQ(slurp(out / "out.txt"), "wrote 13\n");

  const auto pixels = png_indices(shot);
  // 320 x 200 pixels, one palette index each. A short result must stop here, before the indexing
  // below.
  ASSERT_EQ(pixels.size(), 64000u);
  EXPECT_EQ(pixels[0], 7);
  EXPECT_EQ(pixels[2], 13);
  EXPECT_EQ(png_indices(out / "mid.png")[2], 0);  // taken before the key was read

  const std::string w = slurp(wav);
  // A plain WAV header is 44 bytes, so a larger file holds samples too. Stopping here also keeps
  // substr(8, 4) from throwing on a file that is too short.
  ASSERT_GT(w.size(), 44u);
  EXPECT_EQ(w.substr(0, 4), "RIFF");
  EXPECT_EQ(w.substr(8, 4), "WAVE");
}

TEST_F(RunTest, WithoutOutTheGamesWritesAreDroppedAndShotsLandInTheCurrentDirectory) {
  spit("s.txt", kScript);
  ASSERT_EQ(run_args({"--headless", "--play", "s.txt"}), 0);
  // No in.txt was made for this test, so the log shows the program's read finding nothing.
  EXPECT_EQ(g_log[0], "in=<none>");
  // out.txt is absent although the same script made it under --out, while the shot, which the
  // script asks for, is still written.
  EXPECT_EQ(listing("."), (std::set<std::string>{"s.txt", "mid.png"}));
  EXPECT_TRUE(listing(outside()).empty());
}

TEST_F(RunTest, ARecordedDemoReplaysTheSameRunWithoutTheFilesAtHand) {
  spit("s.txt", kScript);
  spit("in.txt", "from disk");
  const fs::path demo = outside() / "demo.txt";
  const fs::path shot1 = outside() / "1.png", shot2 = outside() / "2.png";
  ASSERT_EQ(run_args({"--headless", "--play", "s.txt", "--record", demo.string(), "--screenshot",
                      shot1.string()}),
            0);
  // A copy, because g_log is emptied and filled again by the replay.
  const std::vector<std::string> first = g_log;
  ASSERT_EQ(first[0], "in=from disk");

  // With the file gone, the replay can log "in=from disk" again only if the demo carries the
  // contents that were read.
  fs::remove("in.txt");
  fs::remove("mid.png");
  g_log.clear();
  ASSERT_EQ(run_args({"--headless", "--play", demo.string(), "--screenshot", shot2.string()}), 0)
      << slurp(demo);
  EXPECT_EQ(g_log, first);
  // Compared byte for byte, so both the picture and its encoding must repeat exactly.
  EXPECT_EQ(slurp(shot1), slurp(shot2));
  const std::string text = slurp(demo);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(text.rfind("format 1\nseed 42\n", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 4), "end\n");
}

// Whatever the run was asked to write and could not (a script's shot, the last screen, the
// game's files for --out): one line each, and the run's status is 1.
TEST_F(RunTest, OutputsThatCannotBeWrittenGiveOneLineEachAndStatusOne) {
  spit("s.txt", kScript);
  struct Case {
    const char* taken;  // a folder stands where this output goes
    std::vector<std::string> args;
  };
  // A file cannot be opened for writing where a folder has its name. In the last case the shot
  // goes into out unhindered, so only out.txt fails and one line is expected.
  const Case cases[] = {
      {"mid.png", {}},
      {"last.png", {"--screenshot", "last.png"}},
      {"out/out.txt", {"--out", "out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taken);
    fs::create_directories("out");
    fs::create_directories(c.taken);
    std::vector<std::string> args = {"--headless", "--play", "s.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ::testing::internal::CaptureStderr();
    // Status 1 means that the run took place but an output was lost; a refusal before the start
    // gives 2.
    EXPECT_EQ(run_args(args), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind(std::string("zorvanix: cannot write ") + c.taken, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(g_log.back(), "got 13");  // the run itself went to its end
    // Both are cleared for the next case: a folder left at mid.png would block that run's shot too
    // and add a second line.
    fs::remove_all(c.taken);
    fs::remove_all("out");
  }
}

TEST_F(RunTest, TheProgramsExitStatusIsTheRunsStatus) {
  spit("s.txt", "waitkey\nkey x\n");
  // 3 differs from the 1 and 2 that the host gives for its own failures, so it can only be the
  // program's.
  g_exit_status = 3;
  EXPECT_EQ(run_args({"--headless", "--play", "s.txt"}), 3);
  // 120 is the character code of 'x'.
  EXPECT_EQ(g_log.back(), "got 120");
}

TEST_F(RunTest, RefusesBadOptionsAndScriptsWithOneLineAndStatusTwo) {
  spit("bad.txt", "key a\nat 10\nkey NoSuchKey\n");
  spit("s.txt", kScript);
  // Serves twice: as a folder given to --play, and as an existing --out folder, so that case fails
  // for want of --play and not for a missing folder.
  fs::create_directories("adir");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The numbers lie just outside their ranges, and 3x shows that digits followed by other
  // characters are refused whole. An impossible --wav path is refused here with status 2, before
  // the run, unlike a failed screenshot, which gives 1 afterwards.
  const Case cases[] = {
      {{"--bogus"}, "zorvanix: unknown option '--bogus' (try --help)"},
      {{"game.dat"}, "zorvanix: unknown option 'game.dat' (try --help)"},
      {{"--scale", "0"}, "zorvanix: --scale wants a number 1..16, not '0'"},
      {{"--scale=3x"}, "zorvanix: --scale wants a number 1..16, not '3x'"},
      {{"--volume", "101"}, "zorvanix: --volume wants a number 0..100, not '101'"},
      {{"--volume", "-1"}, "zorvanix: --volume wants a number 0..100, not '-1'"},
      {{"--headless", "--play"}, "zorvanix: --play needs a value"},
      {{"--mute=1"}, "zorvanix: --mute takes no value"},
      {{"--headless", "--play", "missing.txt"},
       "zorvanix: cannot read missing.txt: No such file or directory"},
      {{"--headless", "--play", "adir"}, "zorvanix: cannot read adir: a directory"},
      {{"--headless", "--play", "bad.txt"}, "zorvanix: bad.txt:3: unknown key 'NoSuchKey'"},
      {{"--headless", "--out", "adir"}, "zorvanix: --out needs --play"},
      {{"--headless", "--play", "s.txt", "--out", "nodir"},
       "zorvanix: --out: no such directory nodir"},
      {{"--headless", "--play", "s.txt", "--record", "s.txt"},
       "zorvanix: --record would overwrite the demo being played, s.txt"},
      {{"--headless"}, "zorvanix: --headless needs --play"},
      {{"--headless", "--screenshot", "x.png"}, "zorvanix: --headless needs --play"},
      {{"--record", "nodir/demo.txt"},
       "zorvanix: --record: cannot create nodir/demo.txt: No such file or directory"},
      {{"--record", "s.txt"},
       "zorvanix: --record: s.txt already exists (a new file is made, never one written over)"},
      {{"--headless", "--play", "s.txt", "--wav", "nodir/x.wav"},
       "zorvanix: cannot write nodir/x.wav: No such file or directory"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    const int status = run_args(c.args);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2) << c.message;
    EXPECT_EQ(err, c.message + "\n");
    // Each refusal has to come before the program is entered, not partway through a run.
    EXPECT_FALSE(g_entered) << c.message;
  }
  // Two cases name s.txt as the file to record into; its contents must survive both.
  EXPECT_EQ(slurp("s.txt"), kScript);
  // No x.png, demo.txt or nodir may be left behind by a refused run.
  EXPECT_EQ(listing("."), (std::set<std::string>{"s.txt", "bad.txt", "adir"}));
}

TEST_F(RunTest, HelpAndVersion) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run_args({"--version"}), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "zorvanix 9.8.7\n");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run_args({"--help"}), 0);
  const std::string help = ::testing::internal::GetCapturedStdout();
  // Only the presence of each option is checked, with its value's placeholder where it has one;
  // order and wording stay free.
  for (const char* option : {"--fullscreen", "--window", "--scale N", "--volume N", "--mute",
                             "--record FILE", "--play FILE", "--out DIR", "--headless",
                             "--screenshot FILE", "--wav FILE", "--help", "--version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  EXPECT_FALSE(g_entered);
}

}  // namespace
}  // namespace pc
