// The high-score table's save on a disk that fills, and with a pipe where its lock goes.
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "hiscore.h"
#include "tests/support/posix_files.h"

namespace {

using namespace hiscore_fixture;

// Room for a line on standard error, not for the table.
constexpr rlim_t kNoRoomForTheTable = 200;

TEST_F(Hiscore, UnwritableFileKeepsTheOldOneAndTheTablesInMemory) {
  set(1, 1, {"OLD", 500, 1});
  game::savehiscores();
  const std::string old = get("zorvanix.sco");
  set(1, 1, {"NEW", 900, 2});
  std::string err;
  {
    zxtest::FileSizeLimit limit(kNoRoomForTheTable);
    err = stderrof([] { game::savehiscores(); });
  }
  EXPECT_EQ(get("zorvanix.sco"), old);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // The next title screen keeps the result the file could not take.
  game::loadhiscores();
  EXPECT_EQ(entry(1, 1), (Entry{"NEW", 900, 2}));
  // Once the file can be written again, it is.
  game::savehiscores();
  EXPECT_NE(get("zorvanix.sco").find("NEW\r\n900\r\n2\r\n"), std::string::npos);
  game::resetstate();
  game::loadhiscores();
  EXPECT_EQ(entry(1, 1), (Entry{"NEW", 900, 2}));
}

TEST_F(Hiscore, AResultThatCouldNotBeSavedIsEnteredAtTheNextSave) {
  put("zorvanix.sco", sco({{"OLD", 500, 2}}));
  game::loadhiscores();
  finish(3, 700, "ONE");
  {
    zxtest::FileSizeLimit limit(kNoRoomForTheTable);
    stderrof([] { game::savehiscores(); });
  }
  EXPECT_EQ(get("zorvanix.sco"), sco({{"OLD", 500, 2}}));
  // The next game: the title keeps the tables in memory; meanwhile another copy saves.
  game::loadhiscores();
  finish(1, 50, "TWO");
  put("zorvanix.sco", sco({{"OTH", 900, 4}, {"OLD", 500, 2}}));
  EXPECT_EQ(stderrof([] { game::savehiscores(); }), "");
  const std::vector<Entry> want = {
      {"OTH", 900, 4}, {"ONE", 700, 3}, {"OLD", 500, 2}, {"TWO", 50, 1}};
  EXPECT_EQ(shown(), want);
  EXPECT_EQ(get("zorvanix.sco"), sco(want));
}

TEST_F(Hiscore, ATableThatCannotBeLockedIsSavedAllTheSameWithOneLine) {
  // A FIFO where the lock file goes: never waited on, never written into.
  ASSERT_EQ(::mkfifo(path(".zorvanix.sco.lock").c_str(), 0600), 0);
  game::loadhiscores();
  finish(3, 700, "MIN");
  const std::string err = stderrof([] { game::savehiscores(); });
  EXPECT_EQ(err, "zorvanix: cannot lock " + path("zorvanix.sco") + " (" +
                     path(".zorvanix.sco.lock") + "): not a regular file; saving without it\n");
  EXPECT_EQ(get("zorvanix.sco"), sco({{"MIN", 700, 3}}));
  EXPECT_TRUE(std::filesystem::is_fifo(path(".zorvanix.sco.lock")));
}

}  // namespace
