// The golden demos: whole recorded games, one a mission, replayed and compared with the
// digests checked in beside them. A difference means the game now plays differently; if
// that is meant, refresh the digests (./build.sh golden) and say why in the commit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/golden/replay.h"
#include "tests/support/files.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;

fs::path demo(int mission) {
  return fs::path(ZX_GOLDEN) / ("mission" + std::to_string(mission) + ".demo");
}

class Golden : public ::testing::TestWithParam<int> {};

TEST_P(Golden, ReplayMatchesTheDigest) {
  const fs::path path = demo(GetParam());
  std::string error;
  const auto outcome = golden::replay(path.string(), &error);
  ASSERT_TRUE(outcome) << error;
  fs::path digest = path;
  digest.replace_extension(".digest");
  EXPECT_EQ(outcome->digest, zxtest::slurp(digest))
      << "the game no longer plays " << path.filename().string()
      << " as recorded; if that is meant, run ./build.sh golden";

  // A game with something in it: every life lost, hostages rescued, levels won.
  EXPECT_GE(outcome->deaths, 3);
  EXPECT_GE(outcome->rescues, 3);
  EXPECT_GE(outcome->levels, 2);
}

TEST(GoldenReplay, AMissingDemoSaysWhy) {
  std::string error;
  EXPECT_FALSE(golden::replay("no-such.demo", &error));
  EXPECT_EQ(error, "cannot read no-such.demo: No such file or directory");
}

// The program itself, playing the same demo headless, ends on the same screen and writes
// the same files as the replay that the digest comes from.
TEST_P(Golden, ProgramPlaysItTheSame) {
  const fs::path path = demo(GetParam());
  std::string error;
  const auto outcome = golden::replay(path.string(), &error);
  ASSERT_TRUE(outcome) << error;

  const zxtest::TempDir tmp("zx-golden");
  const fs::path& dir = tmp.path;
  fs::create_directories(dir / "out");
  const int status = zxtest::run_program(
      dir, "", ZX_PROGRAM,
      "--headless --play " + path.string() + " --out out --screenshot last.png", &error);
  EXPECT_EQ(status, 0) << error;
  EXPECT_EQ(zxtest::slurp(dir / "last.png"), outcome->png);
  EXPECT_EQ(zxtest::listing(dir / "out").size(), outcome->written.size());
  for (const auto& [file, contents] : outcome->written)
    EXPECT_EQ(zxtest::slurp(dir / "out" / file), contents) << file;
}

INSTANTIATE_TEST_SUITE_P(Missions, Golden, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Mission" + std::to_string(info.param); });

}  // namespace
