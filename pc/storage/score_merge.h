// Adding one game's result to the high-score tables as another copy of the game (or a hand)
// left them in the file. Pure: the callers read and write the file.
#pragma once

#include "pc/storage/score_table.h"

namespace pc {

// A result a game placed in its mission's table, with the initials typed for it.
struct NewScore {
  int mission = 1;  // 1..4
  ScoreEntry entry;
  friend bool operator==(const NewScore&, const NewScore&) = default;
};

// The tables with `mine` entered by the game's rule: it goes in when it ranks above place 10
// (progress first, then score; equal in both is not enough) and takes place 10; then one
// pass from place 10 up to place 2 swaps each entry that ranks above the one over it. So the
// new entry ends below every entry that is equal or better, and a table left out of order
// by a hand is put in order no further than that pass goes.
ScoreTables merge_scores(ScoreTables tables, const NewScore& mine);

}  // namespace pc
