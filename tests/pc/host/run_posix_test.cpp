// The runner's outputs and inputs that are pipes and devices, and a disk that fills.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "pc/storage/user_files.h"
#include "run_fixture.h"
#include "tests/support/posix_files.h"

namespace pc {
namespace {

using namespace run_fixture;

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

}  // namespace
}  // namespace pc
