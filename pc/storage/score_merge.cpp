/*
 * Replaces a mission's last place with a better result and lifts it to its rank.
 */
#include "pc/storage/score_merge.h"

#include <utility>

namespace pc {

namespace {

bool ranks_above(const ScoreEntry& a, const ScoreEntry& b) {
  return a.progress > b.progress || (a.progress == b.progress && a.score > b.score);
}

}  // namespace

ScoreTables merge_scores(ScoreTables tables, const NewScore& mine) {
  if (mine.mission < 1 || mine.mission > kScoreMissions) return tables;
  auto& table = tables[static_cast<std::size_t>(mine.mission - 1)];
  if (!ranks_above(mine.entry, table.back())) return tables;
  table.back() = mine.entry;
  // With equal progress, scores 50, 40, 30 and a new 45 become 50, 40, 45, then 50, 45, 40.
  for (std::size_t p = table.size() - 1; p > 0; p--) {
    if (ranks_above(table[p], table[p - 1])) std::swap(table[p], table[p - 1]);
  }
  return tables;
}

}  // namespace pc
