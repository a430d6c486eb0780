// pc::run through the headless host with a tiny program: status, outputs, playback safety.
#include "pc/run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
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
#include "tests/support/files.h"
#include "tests/support/picture.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// ---- the tiny program ----

std::vector<std::string> g_log;
bool g_entered = false;
int g_exit_status = -1;  // >= 0: the program ends with exit(status) after its first key

void tiny_program() {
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

const Program kTiny{"zorvanix", "9.8.7", &tiny_program};

// Five minutes of one tone.
void long_tone_program() {
  dos::sound(440);
  for (int minute = 0; minute < 5; ++minute) dos::delay(60000);
  dos::nosound();
}

// ---- helpers ----

using zxtest::slurp;

void spit(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

using zxtest::listing;

// The colour numbers of an indexed PNG (empty if it is not one of 320 x 200).
std::vector<std::uint8_t> png_indices(const fs::path& path) {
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

constexpr const char* kScript =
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

TEST_F(RunTest, PlaysAScriptHeadlessAndWritesOnlyWhereItIsTold) {
  spit("s.txt", kScript);
  spit("in.txt", "hello");
  const fs::path out = outside() / "out";
  fs::create_directories(out);
  const fs::path shot = outside() / "last.png";
  const fs::path wav = outside() / "sound.wav";
  ASSERT_EQ(run_args({"--headless", "--play", "s.txt", "--out", out.string(), "--screenshot",
                      shot.string(), "--wav", wav.string()}),
            0);

  ASSERT_GE(g_log.size(), 3u);
  EXPECT_EQ(g_log[0], "in=hello");
  EXPECT_EQ(g_log.back(), "got 13");
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "2: mouse 3,-4 buttons 2 key 97"), g_log.end());
  // The held Up key, read as 0 and then 72.
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "19: key 1072"), g_log.end());

  // Playing never writes into the current directory.
  EXPECT_EQ(listing("."), (std::set<std::string>{"s.txt", "in.txt"}));
  EXPECT_EQ(slurp("in.txt"), "hello");
  EXPECT_EQ(listing(out), (std::set<std::string>{"mid.png", "out.txt"}));
  EXPECT_EQ(slurp(out / "out.txt"), "wrote 13\n");

  const auto pixels = png_indices(shot);
  ASSERT_EQ(pixels.size(), 64000u);
  EXPECT_EQ(pixels[0], 7);
  EXPECT_EQ(pixels[2], 13);
  EXPECT_EQ(png_indices(out / "mid.png")[2], 0);  // taken before the key was read

  const std::string w = slurp(wav);
  ASSERT_GT(w.size(), 44u);
  EXPECT_EQ(w.substr(0, 4), "RIFF");
  EXPECT_EQ(w.substr(8, 4), "WAVE");
}

TEST_F(RunTest, WithoutOutTheGamesWritesAreDroppedAndShotsLandInTheCurrentDirectory) {
  spit("s.txt", kScript);
  ASSERT_EQ(run_args({"--headless", "--play", "s.txt"}), 0);
  EXPECT_EQ(g_log[0], "in=<none>");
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
  const std::vector<std::string> first = g_log;
  ASSERT_EQ(first[0], "in=from disk");

  fs::remove("in.txt");
  fs::remove("mid.png");
  g_log.clear();
  ASSERT_EQ(run_args({"--headless", "--play", demo.string(), "--screenshot", shot2.string()}), 0)
      << slurp(demo);
  EXPECT_EQ(g_log, first);
  EXPECT_EQ(slurp(shot1), slurp(shot2));
  const std::string text = slurp(demo);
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
    EXPECT_EQ(run_args(args), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind(std::string("zorvanix: cannot write ") + c.taken, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(g_log.back(), "got 13");  // the run itself went to its end
    fs::remove_all(c.taken);
    fs::remove_all("out");
  }
}

// A pipe or a device named for an output is written into and stays what it is; a device
// that fails is one line and status 1 (a private full device: never the machine's own).
TEST_F(RunTest, OutputsIntoPipesAndDevicesAreWrittenIntoAndStayWhatTheyAre) {
  spit("s.txt", kScript);
  ASSERT_EQ(::mkfifo("shot.fifo", 0600), 0);
  ASSERT_EQ(::mkfifo("sound.fifo", 0600), 0);
  {
    zxtest::FifoDrain shot("shot.fifo"), sound("sound.fifo");
    EXPECT_EQ(run_args({"--headless", "--play", "s.txt", "--screenshot", "shot.fifo", "--wav",
                        "sound.fifo"}),
              0);
    EXPECT_EQ(shot.take().substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(sound.take().substr(0, 4), "RIFF");
  }
  // A pipe nobody reads from: the sound is refused at the start, the last screen at the end.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_args({"--headless", "--play", "s.txt", "--wav", "sound.fifo"}), 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zorvanix: cannot write sound.fifo: a pipe that no program reads from\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_args({"--headless", "--play", "s.txt", "--screenshot", "shot.fifo"}), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zorvanix: cannot write shot.fifo: a pipe that no program reads from\n");
  EXPECT_EQ(fs::symlink_status("shot.fifo").type(), fs::file_type::fifo);
  EXPECT_EQ(fs::symlink_status("sound.fifo").type(), fs::file_type::fifo);

  if (!zxtest::make_full_device("full")) GTEST_SKIP() << "no device of its own (not root)";
  for (const char* option : {"--screenshot", "--wav"}) {
    SCOPED_TRACE(option);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_args({"--headless", "--play", "s.txt", option, "full"}), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "zorvanix: cannot write full: No space left on device\n");
    EXPECT_EQ(g_log.back(), "got 13");  // the run itself went to its end
    EXPECT_EQ(fs::symlink_status("full").type(), fs::file_type::character);
  }
  EXPECT_EQ(listing("."),
            (std::set<std::string>{"s.txt", "mid.png", "shot.fifo", "sound.fifo", "full"}));
}

// A demo that could not be written whole fails the run, and none cut short is left.
TEST_F(RunTest, ADemoThatCannotBeWrittenWholeIsStatusOneAndLeavesNoDemo) {
  spit("s.txt", kScript);
  spit("in.txt", std::string(3000, 'x'));  // read, so carried in the demo: more than fits
  int status = 0;
  std::string err;
  {
    zxtest::FileSizeLimit limit(1000);  // a disk that fills part-way
    ASSERT_TRUE(limit.ok());
    ::testing::internal::CaptureStderr();
    status = run_args({"--headless", "--play", "s.txt", "--record", "demo.txt"});
    err = ::testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err,
            "zorvanix: cannot write demo demo.txt: File too large (removed: a demo cut short "
            "would not replay)\n");
  EXPECT_EQ(g_log.back(), "got 13");  // the run itself went to its end
  EXPECT_EQ(listing("."), (std::set<std::string>{"s.txt", "in.txt", "mid.png"}));

  if (!zxtest::make_full_device("full")) GTEST_SKIP() << "no device of its own (not root)";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_args({"--headless", "--play", "s.txt", "--record", "full"}), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zorvanix: cannot write demo full: No space left on device\n");
  EXPECT_EQ(fs::symlink_status("full").type(), fs::file_type::character);
}

TEST_F(RunTest, TheProgramsExitStatusIsTheRunsStatus) {
  spit("s.txt", "waitkey\nkey x\n");
  g_exit_status = 3;
  EXPECT_EQ(run_args({"--headless", "--play", "s.txt"}), 3);
  EXPECT_EQ(g_log.back(), "got 120");
}

TEST_F(RunTest, RefusesBadOptionsAndScriptsWithOneLineAndStatusTwo) {
  spit("bad.txt", "key a\nat 10\nkey NoSuchKey\n");
  spit("s.txt", kScript);
  fs::create_directories("adir");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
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
    EXPECT_FALSE(g_entered) << c.message;
  }
  EXPECT_EQ(slurp("s.txt"), kScript);
  EXPECT_EQ(listing("."), (std::set<std::string>{"s.txt", "bad.txt", "adir"}));
}

TEST_F(RunTest, PipesNobodyUsesAreRefusedAtOnceAndPipesInUseWork) {
  spit("s.txt", kScript);
  // Runs with args; a run still going after a long while is stuck in an open, which
  // unstick then releases so that the test can fail instead of hanging.
  auto run_or_unstick = [&](std::vector<std::string> args, const char* fifo, int unstick_mode) {
    auto run = std::async(std::launch::async, [&] { return run_args(args); });
    if (run.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
      ADD_FAILURE() << "stuck on " << fifo;
      ::close(::open(fifo, unstick_mode | O_NONBLOCK));
    }
    return run.get();
  };

  ASSERT_EQ(::mkfifo("in.fifo", 0600), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_or_unstick({"--headless", "--play", "in.fifo"}, "in.fifo", O_WRONLY), 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zorvanix: cannot read in.fifo: a pipe that no program writes into\n");
  EXPECT_FALSE(g_entered);

  ASSERT_EQ(::mkfifo("out.fifo", 0600), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(
      run_or_unstick({"--headless", "--play", "s.txt", "--record", "out.fifo"}, "out.fifo", 0), 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zorvanix: --record: cannot write out.fifo: a pipe that no program reads from\n");
  EXPECT_FALSE(g_entered);

  // A pipe from a command that takes longer to write than a pipe nobody uses is given.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  std::thread slow([&] {
    std::this_thread::sleep_for(kPipeWriterWait + std::chrono::milliseconds(300));
    EXPECT_EQ(::write(pipe_ends[1], kScript, std::strlen(kScript)),
              static_cast<ssize_t>(std::strlen(kScript)));
    ::close(pipe_ends[1]);
  });
  EXPECT_EQ(run_args({"--headless", "--play", "/dev/fd/" + std::to_string(pipe_ends[0])}), 0);
  slow.join();
  ::close(pipe_ends[0]);
  EXPECT_EQ(g_log.back(), "got 13");

  // A named pipe whose writer comes once the program has opened it to read (an open for
  // writing that does not wait fails until then), and one recorded into with a reader.
  std::thread late([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int fd = -1;
    while ((fd = ::open("in.fifo", O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::yield();
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(::write(fd, kScript, std::strlen(kScript)),
              static_cast<ssize_t>(std::strlen(kScript)));
    ::close(fd);
  });
  const int reader = ::open("out.fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  g_log.clear();
  EXPECT_EQ(run_or_unstick({"--headless", "--play", "in.fifo", "--record", "out.fifo"}, "in.fifo",
                           O_WRONLY),
            0);
  late.join();
  EXPECT_EQ(g_log.back(), "got 13");
  char demo[64] = {};
  EXPECT_GT(::read(reader, demo, sizeof demo - 1), 0);
  ::close(reader);
  EXPECT_EQ(std::string(demo).rfind("format 1\nseed 42\n", 0), 0u) << demo;
}

TEST_F(RunTest, TheWavOfALongRunGoesToTheFileAsItIsMadeNotIntoMemory) {
  spit("s.txt", "seed 1\n");
  const fs::path wav = outside() / "long.wav";
  rusage before{}, after{};
  ::getrusage(RUSAGE_SELF, &before);
  ASSERT_EQ(run_args({"--headless", "--play", "s.txt", "--wav", wav.string()},
                     Program{"zorvanix", "1", &long_tone_program}),
            0);
  ::getrusage(RUSAGE_SELF, &after);
  const std::uintmax_t samples = 5 * 60 * 44100;
  EXPECT_EQ(fs::file_size(wav), 44 + 2 * samples);
  // Held in memory, the 26 MB of samples would raise the peak by at least that much.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 8 * 1024) << "KiB";
}

TEST_F(RunTest, HelpAndVersion) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run_args({"--version"}), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "zorvanix 9.8.7\n");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run_args({"--help"}), 0);
  const std::string help = ::testing::internal::GetCapturedStdout();
  for (const char* option : {"--fullscreen", "--window", "--scale N", "--volume N", "--mute",
                             "--record FILE", "--play FILE", "--out DIR", "--headless",
                             "--screenshot FILE", "--wav FILE", "--help", "--version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  EXPECT_FALSE(g_entered);
}

}  // namespace
}  // namespace pc
