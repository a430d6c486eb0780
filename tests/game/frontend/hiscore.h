// The high-score tests' helpers: entries of the tables in memory and of the file's text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "frontend.h"
#include "game/game.h"
#include "pc/storage/score_merge.h"
#include "pc/storage/score_table.h"

namespace hiscore_fixture {

using namespace frontend;

struct Entry {
  std::string name;
  int score;
  int progress;
  friend bool operator==(const Entry&, const Entry&) = default;
};
inline std::ostream& operator<<(std::ostream& o, const Entry& e) {
  return o << "{'" << e.name << "', " << e.score << ", " << e.progress << "}";
}

inline void set(int m, int p, const Entry& e) {
  std::memset(game::hiname[m][p], 0, 4);
  std::memcpy(game::hiname[m][p], e.name.data(), std::min<std::size_t>(e.name.size(), 3));
  game::hi[m][p] = e.score;
  game::hip[m][p] = static_cast<game::i16>(e.progress);
}
inline Entry entry(int m, int p) {
  return {game::hiname[m][p], game::hi[m][p], game::hip[m][p]};
}

// Lines of a file, without their CR LF.
inline std::vector<std::string> crlflines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  EXPECT_EQ(at, text.size()) << "the file does not end in CR LF";
  return lines;
}

class Hiscore : public Frontend {};

// The file's text for mission 1's first places (every other place empty).
inline std::string sco(const std::vector<Entry>& mission1) {
  pc::ScoreTables t;
  for (std::size_t p = 0; p < mission1.size(); p++) {
    pc::ScoreEntry& e = t[0][p];
    std::memcpy(e.name.data(), mission1[p].name.data(),
                std::min<std::size_t>(mission1[p].name.size(), 3));
    e.score = mission1[p].score;
    e.progress = static_cast<std::int16_t>(mission1[p].progress);
  }
  return pc::score_file_text(t);
}

// Mission 1's places that are not empty, from the tables in memory.
inline std::vector<Entry> shown() {
  std::vector<Entry> rows;
  for (int p = 1; p <= 10; p++)
    if (!(entry(1, p) == Entry{"", 0, 0})) rows.push_back(entry(1, p));
  return rows;
}

// A game's result placed as the end screen places it, with its initials.
inline void finish(int progress, int score, const char* initials) {
  ASSERT_TRUE(game::hiqualifies(1, progress, score));
  game::hiplace(1, progress, score);
  std::memcpy(game::hiname[1][10], initials, std::strlen(initials));
  game::hisort(1);
}

}  // namespace hiscore_fixture
