// The high-score file's tables as the PC keeps them, and their text: four missions of ten
// places, each place three lines (initials, score, progress) ending in CR LF.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

struct ScoreEntry {
  std::array<char, 4> name{};  // up to three characters, then zeros
  std::int32_t score = 0;
  std::int16_t progress = 0;
  friend bool operator==(const ScoreEntry&, const ScoreEntry&) = default;
};

inline constexpr int kScoreMissions = 4;
inline constexpr int kScorePlaces = 10;

// [mission - 1][place - 1], best first.
using ScoreTables = std::array<std::array<ScoreEntry, kScorePlaces>, kScoreMissions>;

struct ScoreFileRead {
  ScoreTables tables;
  // Whether writing the tables back keeps everything the file holds. A file that is not a
  // table is kept as a copy before it is replaced.
  bool table = true;
};

// Reads the file's bytes as the game reads it: CR LF, LF or CR end a line, Ctrl-Z ends the
// text, a line shorter than the table leaves the rest of the places empty, a line beyond 80
// characters is looked at only in its first 80, the initials are the first three characters
// of their line, a number is optional blanks, a sign and digits (anything after is ignored,
// a line without digits is 0) held within its field.
ScoreFileRead read_score_file(std::string_view bytes);

// The file's text for the tables, as the game writes it.
std::string score_file_text(const ScoreTables& tables);

}  // namespace pc
