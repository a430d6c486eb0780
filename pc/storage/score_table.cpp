#include "pc/storage/score_table.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pc {

namespace {

constexpr std::size_t kLineLooked = 80;

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The file's lines in order, as the game's text reading gives them.
class Lines {
 public:
  explicit Lines(std::string_view bytes) : bytes_(bytes) {
    if (auto end = bytes_.find('\x1A'); end != std::string_view::npos)
      bytes_ = bytes_.substr(0, end);
  }

  // The next line (only its first 80 characters, up to a zero byte), or false at the end.
  // *cut is set when the line was longer.
  bool next(std::string* line, bool* cut) {
    *cut = false;
    if (at_ >= bytes_.size()) return false;
    std::size_t end = bytes_.find_first_of("\r\n", at_);
    if (end == std::string_view::npos) end = bytes_.size();
    std::string_view whole = bytes_.substr(at_, end - at_);
    at_ = end;
    if (at_ < bytes_.size()) {
      // CR LF is one line break, as text mode reads it.
      at_ += bytes_.compare(at_, 2, "\r\n") == 0 ? 2 : 1;
    }
    *cut = whole.size() > kLineLooked;
    std::string_view looked = whole.substr(0, kLineLooked);
    *line = std::string(looked.substr(0, looked.find('\0')));
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The number at the start of s, held within lo..hi; *exact is false when s is more than
// blanks round a number that fits.
long long number(const std::string& s, long long lo, long long hi, bool* exact) {
  std::size_t i = 0;
  while (i < s.size() && blank(s[i])) i++;
  const bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) i++;
  const std::size_t digits = i;
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; i++)
    v = std::min(v * 10 + (s[i] - '0'), 1LL << 40);
  const bool any = i != digits;
  while (i < s.size() && blank(s[i])) i++;
  v = negative ? -v : v;
  *exact = any && i == s.size() && v >= lo && v <= hi;
  return std::clamp(v, lo, hi);
}

}  // namespace

ScoreFileRead read_score_file(std::string_view bytes) {
  ScoreFileRead read;
  Lines lines(bytes);
  std::string line;
  auto next = [&] {
    bool cut = false;
    const bool got = lines.next(&line, &cut);
    if (cut) read.table = false;
    return got;
  };
  auto value = [&](long long lo, long long hi) {
    bool exact = false;
    const long long v = number(line, lo, hi, &exact);
    if (!exact) read.table = false;
    return v;
  };
  for (auto& mission : read.tables) {
    for (ScoreEntry& e : mission) {
      if (next()) {
        std::copy_n(line.begin(), std::min<std::size_t>(line.size(), 3), e.name.begin());
        if (line.size() > 3) read.table = false;
      }
      if (next()) {
        e.score = static_cast<std::int32_t>(value(std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
      }
      if (next()) {
        e.progress = static_cast<std::int16_t>(value(std::numeric_limits<std::int16_t>::min(),
                                                     std::numeric_limits<std::int16_t>::max()));
      }
    }
  }
  // Anything but blank lines after the last place is more than a table.
  while (next()) {
    if (!std::all_of(line.begin(), line.end(), blank)) read.table = false;
  }
  return read;
}

std::string score_file_text(const ScoreTables& tables) {
  std::string text;
  for (const auto& mission : tables) {
    for (const ScoreEntry& e : mission) {
      text.append(e.name.data(), strnlen(e.name.data(), 3));
      text += "\r\n" + std::to_string(e.score) + "\r\n" + std::to_string(e.progress) + "\r\n";
    }
  }
  return text;
}

}  // namespace pc
