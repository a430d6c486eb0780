// Entering one game's result into the tables another copy of the game left in the file.
#include "pc/storage/score_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

struct E {
  const char* name;
  int score;
  int progress;
};

// Copies at most three letters. A shorter name leaves the other characters as a fresh ScoreEntry
// has them, and show() relies on a zero after the last letter.
ScoreEntry entry(const E& e) {
  ScoreEntry s;
  for (std::size_t i = 0; e.name[i] != 0 && i < 3; i++) s.name[i] = e.name[i];
  s.score = e.score;
  s.progress = static_cast<std::int16_t>(e.progress);
  return s;
}

std::string show(const ScoreEntry& e) {
  return std::string(e.name.data()) + " " + std::to_string(e.score) + " " +
         std::to_string(e.progress);
}

// Mission 2's table from its first places (the rest empty).
ScoreTables with(const std::vector<E>& places) {
  // Index 1 is mission 2. The loop does not check the table's size, so a case must not list more
  // than ten places.
  ScoreTables t;
  for (std::size_t p = 0; p < places.size(); p++) t[1][p] = entry(places[p]);
  return t;
}

// Missions count from 1, the tables from 0. Rows equal to a fresh ScoreEntry are skipped, so a gap
// between entries would not show.
std::vector<std::string> shown(const ScoreTables& t, int mission) {
  std::vector<std::string> rows;
  for (const ScoreEntry& e : t[static_cast<std::size_t>(mission - 1)])
    if (e != ScoreEntry{}) rows.push_back(show(e));
  return rows;
}

TEST(ScoreMerge, EntersOneResultByTheGamesRule) {
  // Ten places that another copy saved: progress 10 - p, score 100.
  std::vector<E> full;
  static const char* const kNames[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
  // Progress falls from 9 for A to 0 for J at equal scores, so progress alone orders this table.
  for (int p = 0; p < 10; p++) full.push_back({kNames[p], 100, 9 - p});
  auto text = [](const E& e) {
    return std::string(e.name) + " " + std::to_string(e.score) + " " + std::to_string(e.progress);
  };
  std::vector<std::string> full_rows;
  for (const E& f : full) full_rows.push_back(text(f));
  // The full table with e entered at index `at`: the last place falls out.
  auto full_with = [&](std::size_t at, const E& e) {
    // With at = 5, ME 100 5 goes below E, which also has 100 and 5, and above F with progress 4; J
    // is dropped, so ten rows remain.
    std::vector<std::string> rows = full_rows;
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), text(e));
    rows.pop_back();
    return rows;
  };
  // Progress ranks before score: 100 with progress 4 goes above 900 with progress 3. The
  // out-of-order cases expect one pass of neighbour swaps from the bottom up: ME 1 stops under P2
  // 900, then P2 passes P3 800 and LOW 5 and stops under P1 1000. A full sort would put LOW below
  // P3.
  struct Case {
    const char* what;
    std::vector<E> file;  // mission 2 as the file holds it now
    E mine;
    std::vector<std::string> want;
  } cases[] = {
      {"an empty file", {}, {"ME", 50, 1}, {"ME 50 1"}},
      {"an empty file, a result of nothing", {}, {"ME", 0, 0}, {}},
      {"the other copy's entry better",
       {{"OTH", 900, 3}},
       {"ME", 500, 3},
       {"OTH 900 3", "ME 500 3"}},
      {"the other copy's entry worse",
       {{"OTH", 900, 3}},
       {"ME", 100, 4},
       {"ME 100 4", "OTH 900 3"}},
      {"equal entries: below the one already there",
       {{"OTH", 500, 3}, {"LOW", 5, 0}},
       {"ME", 500, 3},
       {"OTH 500 3", "ME 500 3", "LOW 5 0"}},
      {"a full table: place 10 is lost", full, {"ME", 100, 5}, full_with(5, {"ME", 100, 5})},
      {"a full table: equal to place 10 stays out", full, {"ME", 100, 0}, full_rows},
      {"a full table: better than place 10 only",
       full,
       {"ME", 101, 0},
       full_with(9, {"ME", 101, 0})},
      {"a hand-edited table out of order: only the one pass",
       {{"P1", 1000, 0}, {"LOW", 5, 0}, {"P3", 800, 0}, {"P2", 900, 0}},
       {"ME", 1, 0},
       {"P1 1000 0", "P2 900 0", "LOW 5 0", "P3 800 0", "ME 1 0"}},
      {"a hand-edited table: the new entry passes a low one",
       {{"P1", 1000, 0}, {"LOW", 5, 0}, {"P3", 800, 0}},
       {"ME", 950, 0},
       {"P1 1000 0", "ME 950 0", "LOW 5 0", "P3 800 0"}},
      {"a hand-edited file's odd values", {{"x!", -7, -2}}, {"ME", 1, 0}, {"ME 1 0", "x! -7 -2"}},
  };
  for (const Case& c : cases) {
    const ScoreTables file = with(c.file);
    const ScoreTables merged = merge_scores(file, {2, entry(c.mine)});
    EXPECT_EQ(shown(merged, 2), c.want) << c.what;
    for (int m : {1, 3, 4})
      EXPECT_EQ(merged[static_cast<std::size_t>(m - 1)], file[static_cast<std::size_t>(m - 1)])
          << c.what;
  }
}

TEST(ScoreMerge, AMissionOutsideTheTablesChangesNothing) {
  // ME's progress of 9 would rank above OTH's 3, so a result entered in mission 2 by mistake would
  // show in the comparison.
  const ScoreTables file = with({{"OTH", 900, 3}});
  for (int mission : {0, 5, -1})
    EXPECT_EQ(merge_scores(file, {mission, entry({"ME", 1, 9})}), file);
}

}  // namespace
}  // namespace pc
