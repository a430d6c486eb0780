// The high-score table: ranking, placing and sorting, and the file in both directions.
#include "hiscore.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "pc/storage/score_merge.h"
#include "pc/storage/score_table.h"

namespace {

using namespace hiscore_fixture;

// Progress decides first and the score only breaks ties, so against place 10's progress 2 and
// 50000 points a result of 3 and 900 gets in while 1 and 999999 does not. The comparison is
// strict: 2 and 50000 equals place 10 and stays out, and one more point gets in.
TEST_F(Hiscore, QualifyingByProgressThenScore) {
  set(2, 10, {"ZZZ", 50000, 2});
  struct Case {
    int progress, score;
    bool in;
  } cases[] = {{3, 900, true},     {2, 50000, false}, {2, 50001, true},
               {1, 999999, false}, {2, 49999, false}, {255, 0, true}};
  for (const Case& c : cases)
    EXPECT_EQ(game::hiqualifies(2, c.progress, c.score), c.in) << c.progress << " " << c.score;
}

TEST_F(Hiscore, PlacingAndTheSingleSortingPass) {
  // Place p gets progress 11 - p and the same 1000 points, so A at place 1 has progress 10, D at
  // place 4 has 7 and J at place 10 has 1. The table must be refilled for each case, because
  // placing a result destroys place 10.
  auto fill = [] {
    for (int p = 1; p <= 10; p++) set(1, p, {std::string(1, char('A' + p - 1)), 1000, 11 - p});
  };
  struct Case {
    int progress, score;
    int place;  // where the new entry ends
  } cases[] = {
      {7, 1000, 5},   // equal to place 4: directly below it
      {7, 1001, 4},   // better than place 4 by score
      {20, 0, 1},     // the best
      {1, 1001, 10},  // better than place 10 only
  };
  for (const Case& c : cases) {
    fill();
    ASSERT_TRUE(game::hiqualifies(1, c.progress, c.score));
    game::hiplace(1, c.progress, c.score);
    // hiplace overwrites place 10 outright, so J is gone before any sorting; the three blanks
    // stand in until the initials are typed.
    EXPECT_EQ(entry(1, 10), (Entry{"   ", c.score, c.progress}));
    std::memcpy(game::hiname[1][10], "NEW", 3);
    game::hisort(1);
    std::vector<std::string> order;
    for (int p = 1; p <= 10; p++) order.push_back(game::hiname[1][p]);
    // J is left out because the new entry took its place; inserting NEW brings the list back to
    // ten names.
    std::vector<std::string> want = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    want.insert(want.begin() + (c.place - 1), "NEW");
    EXPECT_EQ(order, want) << c.progress << " " << c.score;
    EXPECT_EQ(entry(1, c.place), (Entry{"NEW", c.score, c.progress}));
  }
}

// The pass carries place 10 upward until it meets an entry that is at least as good, and
// everything it passes moves down one place. It is no full sort: entries that were already in the
// wrong order relative to each other keep that order.
TEST_F(Hiscore, SortingPassMovesOnlyTheNewEntry) {
  // A hand-edited table out of order at places 2 and 3 stays so.
  for (int p = 1; p <= 10; p++) set(3, p, {"P" + std::to_string(p), 100 * (11 - p), 0});
  set(3, 2, {"LOW", 5, 0});
  // The 950 points replace P10, then pass P9 (200) up to P3 (800) and LOW (5), and stop under P1
  // (1000). LOW therefore ends at place 3, still above the better P3.
  game::hiplace(3, 0, 950);
  game::hisort(3);
  EXPECT_EQ(entry(3, 1), (Entry{"P1", 1000, 0}));
  EXPECT_EQ(entry(3, 2), (Entry{"   ", 950, 0}));
  EXPECT_EQ(entry(3, 3), (Entry{"LOW", 5, 0}));
  EXPECT_EQ(entry(3, 4), (Entry{"P3", 800, 0}));
  EXPECT_EQ(entry(3, 10), (Entry{"P9", 200, 0}));
}

TEST_F(Hiscore, SavedFileHas120CrLfLinesAndReadsBack) {
  set(1, 1, {"ABC", 12345, 7});
  set(1, 2, {"A B", 9, 1});
  set(2, 1, {"   ", 2147483647, 20});
  set(4, 10, {"Z", -3, -1});
  game::savehiscores();
  std::vector<std::string> lines = crlflines(get("zorvanix.sco"));
  ASSERT_EQ(lines.size(), 120u);
  // The seventh line is the name of place 3, which is empty: an unused place still writes its
  // three lines, an empty one and two zeros, so the positions of later entries never shift.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
            (std::vector<std::string>{"ABC", "12345", "7", "A B", "9", "1", ""}));
  EXPECT_EQ(lines[7], "0");
  EXPECT_EQ(lines[30], "   ");  // mission 2, place 1
  EXPECT_EQ(lines[31], "2147483647");
  EXPECT_EQ(lines[117], "Z");
  EXPECT_EQ(lines[118], "-3");

  game::resetstate();
  game::loadhiscores();
  EXPECT_EQ(entry(1, 1), (Entry{"ABC", 12345, 7}));
  EXPECT_EQ(entry(1, 2), (Entry{"A B", 9, 1}));
  EXPECT_EQ(entry(1, 3), (Entry{"", 0, 0}));
  EXPECT_EQ(entry(2, 1), (Entry{"   ", 2147483647, 20}));
  EXPECT_EQ(entry(4, 10), (Entry{"Z", -3, -1}));

  // Written again unchanged, the file is the same.
  std::string before = get("zorvanix.sco");
  game::savehiscores();
  EXPECT_EQ(get("zorvanix.sco"), before);
}

// Lines may end in LF, CR or CR LF. In the mixed case the CR after 3 ends that line and the CR LF
// behind it makes an empty one, which becomes the name of place 2. Numbers are read up to the
// first character that does not fit, so 12abc gives 12 and --5 gives 0, and values out of range
// are clamped: a progress of 70000 becomes 32767.
TEST_F(Hiscore, LoadingForgivesHandEdits) {
  const std::string longline(10000, 'Q');
  struct Case {
    const char* what;
    std::string file;
    std::vector<Entry> want;  // the first entries of mission 1; every other entry is empty
  } cases[] = {
      {"LF only", "ABC\n12\n3\nDE\n4\n5\n", {{"ABC", 12, 3}, {"DE", 4, 5}}},
      {"CR only", "ABC\r12\r3\rDE\r4\r5\r", {{"ABC", 12, 3}, {"DE", 4, 5}}},
      {"CR and CR LF mixed", "ABC\r12\r\n3\r\r\n4\r5\r", {{"ABC", 12, 3}, {"", 4, 5}}},
      {"no last line break", "ABC\r\n12\r\n3", {{"ABC", 12, 3}}},
      {"short: a place cut off", "ABC\r\n12\r\n3\r\nDE\r\n4\r\n", {{"ABC", 12, 3}, {"DE", 4, 0}}},
      {"blanks round numbers", "X\n  42  \n\t7 \n", {{"X", 42, 7}}},
      {"junk", "abc!!\nscore\n--5\n", {{"abc", 0, 0}}},
      {"trailing junk", "A\n12abc\n3.9\n", {{"A", 12, 3}}},
      {"long initials", "ABCDEFG\n1\n2\n", {{"ABC", 1, 2}}},
      {"long lines",
       longline + "\n" + longline + "\n" + "5\nNXT\n6\n7\n",
       {{"QQQ", 0, 5}, {"NXT", 6, 7}}},
      {"negative", "A\n-50\n-2\n", {{"A", -50, -2}}},
      {"huge",
       "A\n99999999999999999999999\n70000\nB\n-99999999999\n-70000\n",
       {{"A", std::numeric_limits<int>::max(), 32767},
        {"B", std::numeric_limits<int>::min(), -32768}}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    // Fill the tables first: every place the file lacks must come back empty.
    for (int m = 1; m <= 4; m++)
      for (int p = 1; p <= 10; p++) set(m, p, {"OLD", 99, 9});
    put("zorvanix.sco", c.file);
    game::loadhiscores();
    for (int m = 1; m <= 4; m++)
      for (int p = 1; p <= 10; p++) {
        // Places count from 1 in the game's tables but from 0 in the list of expected entries.
        std::size_t k = p - 1;
        Entry want = m == 1 && k < c.want.size() ? c.want[k] : Entry{"", 0, 0};
        EXPECT_EQ(entry(m, p), want) << c.what << ": mission " << m << " place " << p;
        // The fourth byte must stay the terminator even when the file's initials are longer than
        // three letters, since the names are read as C strings.
        EXPECT_EQ(game::hiname[m][p][3], 0);
      }
  }
}

// A copy is kept when reading drops or changes something the save would then lose, such as the abc
// of 12abc or a progress of 70000. Differences that lose no entry, such as blanks round numbers,
// other line breaks, missing places or blank lines at the end, do not count.
TEST_F(Hiscore, AFileThatDidNotReadAsATableIsKeptBeforeTheFirstSave) {
  // A real table is made by the game's own save, so that the cases built on it follow the format
  // as written. The file this leaves behind is replaced by each case.
  const std::string table = [&] {
    set(3, 4, {"ABC", 777, 6});
    game::savehiscores();
    return get("zorvanix.sco");
  }();
  struct Case {
    const char* what;
    std::string file;
    bool kept;
  } cases[] = {
      {"a demo", "format 1\nseed 42\nwait 10\nkey F1\nend\n", true},
      {"junk after a number", "A\n12abc\n3\n", true},
      {"no number", "A\n\n3\n", true},
      {"a number too large", "A\n1\n70000\n", true},
      {"initials too long", "ABCD\n1\n2\n", true},
      {"a line too long", "A\n" + std::string(100, '1') + "\n2\n", true},
      {"more than 120 lines", table + "ZZZ\r\n", true},
      {"a table the game wrote", table, false},
      {"blank lines after it", table + "\r\n  \r\n", false},
      {"short, blanks round numbers", "X\n  42  \n\t-7 \n", false},
      {"CR only", "ABC\r12\r3\r", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    // A copy left by the previous case would make the check for a case that keeps none fail.
    std::filesystem::remove(path("zorvanix.sco.bak"));
    put("zorvanix.sco", c.file);
    game::loadhiscores();
    const std::string err = stderrof([] { game::savehiscores(); });
    EXPECT_EQ(has("zorvanix.sco.bak"), c.kept) << c.what;
    if (!c.kept) {
      EXPECT_EQ(err, "") << c.what;
      continue;
    }
    // The copy holds the file's own bytes, not the tables as they were understood.
    EXPECT_EQ(get("zorvanix.sco.bak"), c.file) << c.what;
    EXPECT_EQ(err,
              "zorvanix: zorvanix.sco did not read as a high-score table: kept as "
              "zorvanix.sco.bak\n")
        << c.what;
    EXPECT_EQ(crlflines(get("zorvanix.sco")).size(), 120u) << c.what;
    // Only the first save keeps a copy: the file is a table now.
    put("zorvanix.sco.bak", "older");
    // Saving is tried both straight after the first save and after a fresh load, because either
    // could decide anew that a copy is due; the marker text shows whether the copy was touched.
    EXPECT_EQ(stderrof([] { game::savehiscores(); }), "") << c.what;
    game::loadhiscores();
    EXPECT_EQ(stderrof([] { game::savehiscores(); }), "") << c.what;
    EXPECT_EQ(get("zorvanix.sco.bak"), "older") << c.what;
  }
}

TEST_F(Hiscore, WhileADemoPlaysTheCopyIsNotSaidToBeInTheFolder) {
  const std::string odd = "not\na\ntable\n";
  put("zorvanix.sco", odd);
  // In this mode what is written is held in memory, where written() finds it by name, so the copy
  // has to be looked for there and the message must not claim it is in the folder.
  m.files().set_mode(pc::Files::Mode::Playback);
  game::loadhiscores();
  EXPECT_EQ(stderrof([] { game::savehiscores(); }),
            "zorvanix: zorvanix.sco did not read as a high-score table: zorvanix.sco.bak kept "
            "with what the demo writes (nothing reaches the folder while a demo plays)\n");
  EXPECT_EQ(m.files().written().at("zorvanix.sco.bak"), odd);
  // A run that plays without saving says so, and nothing of a demo.
  m.files() = pc::Files();
  // The new Files object replaces the one the fixture set up, so the directory has to be given
  // again before the odd file can be found.
  m.files().set_directory(dir);
  m.files().set_mode(pc::Files::Mode::Unsaved);
  game::loadhiscores();
  EXPECT_EQ(stderrof([] { game::savehiscores(); }),
            "zorvanix: zorvanix.sco did not read as a high-score table: zorvanix.sco.bak kept "
            "for this run only (playing without saving)\n");
  EXPECT_EQ(m.files().written().at("zorvanix.sco.bak"), odd);
  EXPECT_FALSE(has("zorvanix.sco.bak"));
  // Neither mode may have changed the real file, although a save ran in each.
  EXPECT_EQ(get("zorvanix.sco"), odd);
}

// The old file is replaced only after its copy exists. If the copy fails, the save gives up,
// reports it and leaves the result in memory for a later save.
TEST_F(Hiscore, AFileThatCannotBeKeptIsNotReplaced) {
  const std::string odd = "not\na\ntable\n";
  put("zorvanix.sco", odd);
  std::filesystem::create_directories(path("zorvanix.sco.bak") + "/taken");  // cannot be written
  game::loadhiscores();
  set(1, 1, {"NEW", 900, 2});
  const std::string err = stderrof([] { game::savehiscores(); });
  EXPECT_EQ(get("zorvanix.sco"), odd);
  EXPECT_NE(err.find("cannot keep zorvanix.sco as zorvanix.sco.bak"), std::string::npos) << err;
  // The tables in memory hold the result until a save can keep the file.
  game::loadhiscores();
  // An ordinary load would replace the tables with what the file holds; after a failed save it
  // must not, or the result would be lost at the next title screen.
  EXPECT_EQ(entry(1, 1), (Entry{"NEW", 900, 2}));
  std::filesystem::remove_all(path("zorvanix.sco.bak"));
  stderrof([] { game::savehiscores(); });
  // The copy made on the second try still holds the original text, which shows the failed save
  // left nothing half done.
  EXPECT_EQ(get("zorvanix.sco.bak"), odd);
  EXPECT_NE(get("zorvanix.sco").find("NEW\r\n900\r\n2\r\n"), std::string::npos);
}

TEST_F(Hiscore, MissingFileGivesEmptyTables) {
  set(2, 5, {"OLD", 99, 9});
  game::loadhiscores();
  EXPECT_EQ(entry(2, 5), (Entry{"", 0, 0}));
  // Loading alone does not create the file.
  EXPECT_FALSE(has("zorvanix.sco"));
}

TEST_F(Hiscore, UnreadableFileIsNeverWrittenOver) {
  // A file the PC refuses to read (here: one larger than it reads) must survive a game.
  const std::string sco = path("zorvanix.sco");
  // The temporary stream creates an empty file, which resize_file needs, as it only changes the
  // size of a file that exists. Growing it this way saves writing 17 MiB by hand.
  std::ofstream{sco};
  std::filesystem::resize_file(std::filesystem::path(sco), 17u << 20);
  set(1, 1, {"NEW", 900, 2});
  const std::string err = stderrof([] {
    // The load has to come first: it is what finds the file unreadable, and the save that follows
    // must respect that.
    game::loadhiscores();
    game::savehiscores();
  });
  EXPECT_EQ(std::filesystem::file_size(sco), 17u << 20);
  EXPECT_NE(err.find("will not be saved"), std::string::npos) << err;
}

// A save reads the file again and enters only this game's new result into it, rather than writing
// out the tables loaded earlier. Entries that vanished from the file meanwhile therefore stay
// gone: with the file removed or emptied, OLD does not come back and only MIN is left.
TEST_F(Hiscore, AResultIsEnteredIntoWhatAnotherCopySavedMeanwhile) {
  const Entry old{"OLD", 500, 2};
  const Entry mine{"MIN", 700, 3};
  struct Case {
    const char* what;
    // A missing value means the file is deleted, which is a different case from a file that is
    // there but holds an empty table.
    std::optional<std::string> meanwhile;  // the file when this game ends; nullopt: gone
    std::vector<Entry> want;
    bool kept = false;  // the file did not read as a table and is kept as .bak
  } cases[] = {
      {"nothing", sco({old}), {mine, old}},
      {"a better result", sco({{"OTH", 900, 3}, old}), {{"OTH", 900, 3}, mine, old}},
      {"a worse result", sco({{"OTH", 100, 3}, old}), {mine, {"OTH", 100, 3}, old}},
      {"an equal result: ours below", sco({{"OTH", 700, 3}, old}), {{"OTH", 700, 3}, mine, old}},
      {"the file removed", std::nullopt, {mine}},
      {"the table emptied by hand", "\r\n0\r\n0\r\n", {mine}},
      {"a hand edit that is not a table",
       "OLD\n500\n2\nHAND\n1\n1\n",
       {mine, old, {"HAN", 1, 1}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game::resetstate();
    std::filesystem::remove(path("zorvanix.sco.bak"));
    put("zorvanix.sco", sco({old}));
    // The load must precede the result, so that OLD counts as read from the file and MIN as the
    // one new entry.
    game::loadhiscores();
    finish(3, 700, "MIN");
    // What the other copy (or a hand) did while this game was played.
    if (c.meanwhile)
      put("zorvanix.sco", *c.meanwhile);
    else
      std::filesystem::remove(path("zorvanix.sco"));
    const std::string err = stderrof([] { game::savehiscores(); });
    // The save also brings the merged table back into memory, so the screen and the file show the
    // same places.
    EXPECT_EQ(shown(), c.want);  // what the end screen then shows
    EXPECT_EQ(get("zorvanix.sco"), sco(c.want));
    EXPECT_EQ(has("zorvanix.sco.bak"), c.kept);
    if (c.kept) {
      // The copy is of the file as found at the save, not of the one loaded when the game began.
      EXPECT_EQ(get("zorvanix.sco.bak"), *c.meanwhile);
      EXPECT_NE(err.find("kept as zorvanix.sco.bak"), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
    EXPECT_FALSE(has(".zorvanix.sco.lock"));  // the lock is given back and leaves no file
  }
}

// The game's hiplace and hisort work on its own arrays while merge_scores works on the PC's
// tables. Both must choose the same place for a result, above all on ties and in tables that are
// out of order, or the screen and the file could disagree.
TEST_F(Hiscore, TheGamesOwnSortAndThePcsMergeAgree) {
  // Random tables, partly out of order and full of equal keys, and random results.
  unsigned seed = 12345;
  // A small generator with a fixed start gives the same tables on every run, so a failing round
  // can be repeated. The unsigned arithmetic wraps by definition, and the upper bits are used
  // because the low bits of such a generator repeat quickly.
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  for (int round = 0; round < 2000; round++) {
    pc::ScoreTables t;
    for (int p = 1; p <= 10; p++) {
      // Four scores and three progress values give only 12 different keys for ten places, so ties
      // are common. The letters A to J record the starting places and make a wrong order among
      // equals visible.
      const Entry e{std::string(1, char('A' + p - 1)), 10 * next(4), next(3)};
      set(2, p, e);
      std::memcpy(t[1][p - 1].name.data(), e.name.data(), e.name.size());
      t[1][p - 1].score = e.score;
      t[1][p - 1].progress = static_cast<std::int16_t>(e.progress);
    }
    const int progress = next(3);
    const int score = 10 * next(4);
    // The mission is given counting from 1, while the tables are indexed from 0: mission 2 is
    // t[1].
    pc::NewScore mine{2, {}};
    mine.entry.name = {'N', 'E', 'W', 0};
    mine.entry.score = score;
    mine.entry.progress = static_cast<std::int16_t>(progress);
    const pc::ScoreTables merged = pc::merge_scores(t, mine);
    // The merge is handed every result, but the game places only one that qualifies. When it does
    // not, the merge must return the table unchanged to pass the comparison.
    if (game::hiqualifies(2, progress, score)) {
      game::hiplace(2, progress, score);
      std::memcpy(game::hiname[2][10], "NEW", 3);
      game::hisort(2);
    }
    for (int p = 1; p <= 10; p++) {
      const pc::ScoreEntry& e = merged[1][p - 1];
      // The first difference ends the test, which keeps one fault from printing thousands of
      // lines.
      ASSERT_EQ(entry(2, p), (Entry{e.name.data(), e.score, e.progress}))
          << "round " << round << " place " << p;
    }
  }
}

// The game loads each text from disk and the PC's reader parses the same text directly; every
// place of all four missions must match. The texts include control characters and lines beyond the
// table's end, where two readers could easily differ.
TEST_F(Hiscore, ThePcReadsTheFileAsTheGameDoes) {
  const std::string files[] = {
      "ABC\n12\n3\nDE\n4\n5\n",
      "ABC\r12\r3\rDE\r4\r5\r",
      "ABC\r12\r\n3\r\r\n4\r5\r",
      "ABC\r\n12\r\n3",
      "X\n  42  \n\t7 \n",
      "abc!!\nscore\n--5\n",
      "A\n12abc\n3.9\n",
      "ABCDEFG\n1\n2\n",
      std::string(100, 'Q') + "\n5\n7\nN\n1\n2\n",
      "A\n99999999999999999999999\n70000\nB\n-99999999999\n-70000\n",
      "",
      "A\x1A\n5\n6\n",
      std::string("A\0B\n5\n6\n", 9),
      sco({{"ABC", 5, 6}}) + "ZZZ\r\n",
  };
  for (const std::string& file : files) {
    put("zorvanix.sco", file);
    game::loadhiscores();
    const pc::ScoreFileRead read = pc::read_score_file(file);
    for (int m = 1; m <= 4; m++)
      for (int p = 1; p <= 10; p++) {
        const pc::ScoreEntry& e = read.tables[m - 1][p - 1];
        EXPECT_EQ(entry(m, p), (Entry{e.name.data(), e.score, e.progress}))
            << testing::PrintToString(file) << " mission " << m << " place " << p;
      }
  }
}

}  // namespace
