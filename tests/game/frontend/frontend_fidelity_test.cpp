// Front-end behaviour checked against the game's own rules where an earlier version differed.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend.h"
#include "game/game.h"
#include "pc/storage/files.h"

namespace {

using namespace frontend;

class FrontendFidelity : public Frontend {};

// A high-score file the PC refuses to read is left alone, but the results of the run stay
// in memory from one game to the next, as they do when the file cannot be written.
TEST_F(FrontendFidelity, UnreadableScoreFileKeepsTheRunsResultsInMemory) {
  game::loadhiscores();  // no file yet: the run starts with empty tables

  const std::string sco = path("zorvanix.sco");
  std::ofstream{sco};
  const auto big = static_cast<std::uintmax_t>(pc::kMaxFileBytes) + 1;
  std::filesystem::resize_file(std::filesystem::path(sco), big);

  const std::string err = stderrof([] {
    game::loadhiscores();  // the title screen of the first game
    ASSERT_TRUE(game::hiqualifies(2, 7, 4200));
    game::hiplace(2, 7, 4200);
    std::memcpy(game::hiname[2][10], "ABC", 3);
    game::hisort(2);
    game::savehiscores();  // skipped: the file is never written over
    game::loadhiscores();  // the title screen of the next game
  });

  EXPECT_STREQ(game::hiname[2][1], "ABC");
  EXPECT_EQ(game::hi[2][1], 4200);
  EXPECT_EQ(game::hip[2][1], 7);
  EXPECT_EQ(std::filesystem::file_size(sco), big);
  EXPECT_NE(err.find("will not be saved"), std::string::npos) << err;

  // Leave the reader as a fresh run finds it, for the tests that follow in this process.
  std::filesystem::remove(sco);
  game::loadhiscores();
}

}  // namespace
