/*
 * Turns the text of a script or demo into a Script in one pass, or into a ScriptError for the
 * first thing it refuses. read_lines() cuts the text into lines; read_line() finds the first word
 * in kLineKinds, checks the number of values and calls the member for that kind. Timing lines open
 * a new group, and input lines append events to the latest group through add(). State kept between
 * lines limits what may follow, such as the bytes a file block still lacks. When the lines run out
 * without a failure, finish() checks that nothing was cut short.
 */
#include "pc/script/reader.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "pc/say.h"
#include "pc/script/key_names.h"
#include "pc/script/words.h"
#include "pc/storage/files.h"

namespace pc {

namespace {

using script_text::equal_ignoring_case;
using script_text::parse_unsigned;

// With both the last time and the added value held to this limit, their sum in read_time() stays
// far below what 64 bits can hold.
constexpr std::uint64_t kMaxTime = std::uint64_t{1} << 40;
// The error text in motion() spells this range out, so the two must change together.
constexpr std::int64_t kMaxMotion = 32767;
constexpr std::size_t kMaxLine = 4096;

bool is_shot_name(std::string_view name) {
  // The length test comes before substr(), whose start would otherwise wrap for names under four
  // characters. It also refuses a bare ".png".
  return is_plain_file_name(name) && name.size() > 4 &&
         equal_ignoring_case(name.substr(name.size() - 4), ".png");
}

// Returns -1 for a character that is no hex digit, which the caller must test before combining
// digits.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

// Splits a line into words; `rest` keeps the text after the first word and one separator.
struct Words {
  // Views into the script's text: a name that must outlive the parse is copied into a std::string.
  std::vector<std::string_view> words;
  std::string_view rest;
};

Words split_words(std::string_view line) {
  Words w;
  std::size_t i = 0;
  bool first = true;
  while (i < line.size()) {
    while (i < line.size() && is_space(line[i])) ++i;
    if (i >= line.size()) break;
    std::size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    w.words.push_back(line.substr(start, i - start));
    if (first) {
      first = false;
      // Just one separator is dropped, so "type  a" with two spaces leaves " a", and the extra
      // space is typed.
      w.rest = i < line.size() ? line.substr(i + 1) : std::string_view();
    }
  }
  return w;
}

// Declared ahead because LineKind points to members of Reader, while Reader in turn declares the
// table of LineKind.
class Reader;

// One kind of line: its first word, how many values follow it (kRestOfLine: the text after
// the word, which the kind reads itself) and the member that reads it.
constexpr int kRestOfLine = -1;
struct LineKind {
  std::string_view word;
  int values;
  void (Reader::*read)(const Words&);
};

// Good for one read() call: the state is not reset, and the script is moved out at the end.
class Reader {
 public:
  Reader(std::string_view text, const std::string& filename) : text_(text), file_(filename) {}

  std::optional<Script> read(ScriptError* error) {
    if (text_.size() > kMaxScriptBytes) {
      fail(0, "file too large (over " + std::to_string(kMaxScriptBytes >> 20) + " MiB)");
    } else {
      read_lines();
    }
    if (!failed_) finish();
    if (failed_) {
      if (error) *error = error_;
      return std::nullopt;
    }
    return std::move(script_);
  }

 private:
  // Keeps the first failure and ignores later ones. Returning void lets the line members write
  // `return fail(...)`.
  void fail(int line, std::string reason) {
    if (failed_) return;
    failed_ = true;
    error_ = ScriptError{file_, line, std::move(reason)};
  }

  void read_lines() {
    // Deliberate: a byte-order mark, as some editors put at the start of a UTF-8 file, is
    // skipped rather than refused as part of the first line.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::size_t pos = text_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    // Stopping at ended_ means that text after an `end` line is never looked at.
    while (pos < text_.size() && !failed_ && !ended_) {
      std::size_t nl = text_.find('\n', pos);
      std::size_t stop = nl == std::string_view::npos ? text_.size() : nl;
      std::string_view line = text_.substr(pos, stop - pos);
      // A last line without a newline is still read, and a newline at the very end adds no empty
      // line.
      pos = nl == std::string_view::npos ? text_.size() : nl + 1;
      ++line_;
      // Accepts CRLF line ends; the '\r' would otherwise become part of the last word or of typed
      // text.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.size() > kMaxLine) {
        fail(line_, "line too long (over " + std::to_string(kMaxLine) + " characters)");
        return;
      }
      read_line(line);
    }
  }

  // Runs when the text is used up. An `end` line cannot leave a file block open, because
  // read_line() refuses it while bytes are missing.
  void finish() {
    if (ended_) return;
    if (file_left_ > 0) {
      fail(line_, "truncated demo: file " + file_name_ + " is missing " +
                      std::to_string(file_left_) + " bytes");
    } else if (script_.format >= 1) {
      // A hand-written script has format 0 and may simply stop, but a recorded demo without `end`
      // has lost its tail.
      fail(line_, "truncated demo: no 'end' line");
    }
  }

  static const LineKind kLineKinds[];
  void read_line(std::string_view line);

  // The kinds of line, one member each.
  void read_format(const Words& w) {
    if (seen_line_) return fail(line_, "'format' must be the first line");
    std::uint64_t v;
    // The minimum is 1 because 0 in Script::format marks a hand-written script.
    if (!number(w.words[1], 1, kMaxTime, &v)) return;
    if (v > static_cast<std::uint64_t>(kDemoFormat)) {
      return fail(line_, "demo of a newer format " + std::string(w.words[1]));
    }
    script_.format = static_cast<int>(v);
  }

  void read_seed(const Words& w) {
    // The flag is needed because the seed has a default, so its value cannot tell whether one was
    // given.
    if (script_.has_seed) return fail(line_, "seed given twice");
    std::uint64_t v;
    if (!number(w.words[1], 0, 0xFFFFFFFFu, &v)) return;
    script_.seed = static_cast<std::uint32_t>(v);
    script_.has_seed = true;
  }

  // at MS, after MS.
  void read_time(const Words& w) {
    std::uint64_t v;
    if (!number(w.words[1], 0, kMaxTime, &v)) return;
    const bool after = w.words[0] == "after";
    ScriptGroup g;
    g.trigger = ScriptGroup::Trigger::Time;
    // The game time of a waitkey or wait is unknown here, so the distance is stored as it is.
    // last_relative_ stays set, so a further `after` is relative too.
    if (after && last_relative_) {
      g.value = v;
      g.relative = true;
    } else {
      // After `at 100`, `after 50` gives 150; a following `at 120` is refused, while `at 150` is
      // allowed and opens another group.
      std::uint64_t t = after ? last_time_ + v : v;
      if (t > kMaxTime) return fail(line_, "time out of range: " + std::to_string(t));
      if (t < last_time_) {
        return fail(line_, "time goes backwards: " + std::to_string(t) + " after " +
                               std::to_string(last_time_));
      }
      g.value = t;
      last_time_ = t;
      last_relative_ = false;
    }
    script_.groups.push_back(std::move(g));
  }

  void read_waitkey(const Words&) {
    ScriptGroup g;
    g.trigger = ScriptGroup::Trigger::WaitKey;
    script_.groups.push_back(std::move(g));
    // last_time_ is left alone, so a later `at` is still checked against the last absolute time.
    last_relative_ = true;
  }

  void read_wait(const Words& w) {
    std::uint64_t v;
    if (!number(w.words[1], 0, kMaxTime, &v)) return;
    // Equal wait numbers pass, giving two groups for the same wait.
    if (v < last_wait_) {
      return fail(line_, "wait number goes backwards: " + std::to_string(v) + " after " +
                             std::to_string(last_wait_));
    }
    last_wait_ = v;
    ScriptGroup g;
    g.trigger = ScriptGroup::Trigger::Wait;
    g.value = v;
    script_.groups.push_back(std::move(g));
    last_relative_ = true;
  }

  // key NAME, down NAME, up NAME.
  void read_key(const Words& w) {
    auto key = key_by_name(w.words[1]);
    if (!key) return fail(line_, "unknown key " + quoted(w.words[1]));
    ScriptEvent e;
    // The table sends only these three words here, so whatever is neither `key` nor `down` is
    // `up`.
    e.type = w.words[0] == "key"    ? ScriptEvent::Type::Key
             : w.words[0] == "down" ? ScriptEvent::Type::Down
                                    : ScriptEvent::Type::Up;
    e.key = *key;
    add(std::move(e));
  }

  // Adds one Key event per character, all in the same group. It reads `rest` rather than the words
  // so that spaces are typed as well.
  void read_type(const Words& w) {
    if (w.rest.empty()) return fail(line_, "'type' needs text");
    for (char c : w.rest) {
      auto key = key_for_char(c);
      if (!key) return fail(line_, "cannot type character " + quoted(std::string_view(&c, 1)));
      ScriptEvent e;
      e.type = ScriptEvent::Type::Key;
      e.key = *key;
      add(std::move(e));
    }
  }

  void read_mouse(const Words& w) {
    int dx, dy;
    if (!motion(w.words[1], &dx) || !motion(w.words[2], &dy)) return;
    ScriptEvent e;
    e.type = ScriptEvent::Type::Mouse;
    e.dx = dx;
    e.dy = dy;
    add(std::move(e));
  }

  // press BUTTON, release BUTTON.
  void read_button(const Words& w) {
    const std::string_view name = w.words[1];
    // 0 is no button's bit, so it can mark an unknown name.
    int bit = name == "left" ? 1 : name == "right" ? 2 : name == "middle" ? 4 : 0;
    if (bit == 0) return fail(line_, "unknown button " + quoted(name));
    ScriptEvent e;
    e.type = w.words[0] == "press" ? ScriptEvent::Type::Press : ScriptEvent::Type::Release;
    e.button = bit;
    add(std::move(e));
  }

  void read_shot(const Words& w) {
    if (!is_shot_name(w.words[1])) {
      return fail(line_,
                  "shot name must be a plain file name ending in .png: " + quoted(w.words[1]));
    }
    ScriptEvent e;
    e.type = ScriptEvent::Type::Shot;
    e.file = std::string(w.words[1]);
    add(std::move(e));
  }

  // Opens a file block with empty contents for the data lines to fill. A size of 0 completes the
  // block at once, and a data line after it is refused.
  void read_file(const Words& w) {
    const std::string_view name = w.words[1];
    if (!is_plain_file_name(name)) return fail(line_, "not a plain file name: " + quoted(name));
    std::uint64_t size;
    if (!number(w.words[2], 0, kMaxRecordedFile, &size)) return;
    script_.files.emplace_back(std::string(name), std::string());
    // Each byte takes two hex digits, so the contents cannot outgrow the text. Taking the smaller
    // number keeps a short script that states 16 MiB from reserving that much.
    script_.files.back().second->reserve(std::min<std::uint64_t>(size, text_.size()));
    file_name_ = std::string(name);
    file_left_ = size;
  }

  void read_data_line(const Words& w) { read_data(w.words[1]); }

  void read_nofile(const Words& w) {
    const std::string_view name = w.words[1];
    if (!is_plain_file_name(name)) return fail(line_, "not a plain file name: " + quoted(name));
    // nullopt records a missing file, which differs from the empty string of a file of size 0.
    script_.files.emplace_back(std::string(name), std::nullopt);
  }

  void read_end(const Words&) {
    ScriptEvent e;
    e.type = ScriptEvent::Type::End;
    add(std::move(e));
    ended_ = true;
  }

  void read_data(std::string_view hex) {
    // Also guards the access to files.back() below: bytes are outstanding only while the newest
    // entry is a file with contents.
    if (file_left_ == 0) return fail(line_, "'data' outside a file block");
    if (hex.size() % 2 != 0) return fail(line_, "odd number of hex digits");
    if (hex.size() / 2 > kDataBytesPerLine) {
      return fail(line_, "data line over " + std::to_string(kDataBytesPerLine) + " bytes");
    }
    // Keeps the subtraction at the end from wrapping below zero.
    if (hex.size() / 2 > file_left_) return fail(line_, "data beyond the size of " + file_name_);
    std::string& contents = *script_.files.back().second;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      int hi = hex_value(hex[i]), lo = hex_value(hex[i + 1]);
      if (hi < 0 || lo < 0) return fail(line_, "bad hex digits " + quoted(hex.substr(i, 2)));
      // For "4a", hi is 4 and lo is 10, giving byte 74.
      contents += static_cast<char>(hi * 16 + lo);
    }
    file_left_ -= hex.size() / 2;
  }

  // args[0] is the line's own word, so n values make n + 1 words. For `mouse 3 4 5`, n is 2 and
  // args[3], the "5", is reported as unexpected.
  bool want_args(const std::vector<std::string_view>& args, std::size_t n) {
    if (args.size() < n + 1) {
      fail(line_, "'" + std::string(args[0]) + "' needs " + std::to_string(n) +
                      (n == 1 ? " value" : " values"));
      return false;
    }
    if (args.size() > n + 1) {
      fail(line_, "unexpected " + quoted(args[n + 1]) + " after '" + std::string(args[0]) + "'");
      return false;
    }
    return true;
  }

  // Writes *out only on success, so callers must return at once on false.
  bool number(std::string_view s, std::uint64_t min, std::uint64_t max, std::uint64_t* out) {
    std::uint64_t v;
    // Parsing without the caller's limit keeps the two errors apart: digits too large even for 64
    // bits are out of range, anything else is not a number.
    if (!parse_unsigned(s, UINT64_MAX, &v)) {
      bool digits = !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
      fail(line_, (digits ? "number out of range: " : "not a number: ") + quoted(s));
      return false;
    }
    if (v < min || v > max) {
      fail(line_, "number out of range: " + quoted(s) + " (" + std::to_string(min) + ".." +
                      std::to_string(max) + ")");
      return false;
    }
    *out = v;
    return true;
  }

  bool motion(std::string_view s, int* out) {
    // parse_unsigned() takes digits only, so the sign is removed first. A lone "-" leaves nothing
    // and is refused, as is a leading '+'.
    const bool negative = !s.empty() && s[0] == '-';
    const std::string_view digits = negative ? s.substr(1) : s;
    std::uint64_t v;
    if (!parse_unsigned(digits, UINT64_MAX, &v) || v > static_cast<std::uint64_t>(kMaxMotion)) {
      const bool numeric =
          !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
      fail(line_, numeric ? "number out of range: " + quoted(s) + " (-32767..32767)"
                          : "not a number: " + quoted(s));
      return false;
    }
    *out = negative ? -static_cast<int>(v) : static_cast<int>(v);
    return true;
  }

  void add(ScriptEvent e) {
    // Input before the first timing line goes into a default group, a Time trigger with value 0.
    if (script_.groups.empty()) script_.groups.emplace_back();  // at 0
    e.line = line_;
    script_.groups.back().events.push_back(std::move(e));
  }

  // Not a copy: the caller's text must outlive the Reader.
  std::string_view text_;
  std::string file_;
  Script script_;
  int line_ = 0;
  bool failed_ = false;
  bool ended_ = false;
  // Set by any line but blank ones and comments, which may therefore stand before `format`.
  bool seen_line_ = false;
  ScriptError error_;
  std::uint64_t last_time_ = 0;
  bool last_relative_ = false;  // the last timing line was waitkey or wait N
  std::uint64_t last_wait_ = 0;
  std::string file_name_;
  // Bytes the open file block still needs; 0 when no block is open.
  std::uint64_t file_left_ = 0;
};

// The line members index w.words without checking, so each count here must cover the words its
// member uses. A new kind of line needs an entry here.
const LineKind Reader::kLineKinds[] = {
    {"format", 1, &Reader::read_format},   {"seed", 1, &Reader::read_seed},
    {"at", 1, &Reader::read_time},         {"after", 1, &Reader::read_time},
    {"waitkey", 0, &Reader::read_waitkey}, {"wait", 1, &Reader::read_wait},
    {"key", 1, &Reader::read_key},         {"down", 1, &Reader::read_key},
    {"up", 1, &Reader::read_key},          {"type", kRestOfLine, &Reader::read_type},
    {"mouse", 2, &Reader::read_mouse},     {"press", 1, &Reader::read_button},
    {"release", 1, &Reader::read_button},  {"shot", 1, &Reader::read_shot},
    {"file", 2, &Reader::read_file},       {"data", 1, &Reader::read_data_line},
    {"nofile", 1, &Reader::read_nofile},   {"end", 0, &Reader::read_end},
};

void Reader::read_line(std::string_view line) {
  Words w = split_words(line);
  // Blank lines and comments are skipped even inside a file block.
  if (w.words.empty() || w.words[0][0] == '#') return;
  const std::string_view word = w.words[0];
  // Comes before the lookup, so that any other word inside a block, even an unknown one, is
  // reported as a truncated demo.
  if (file_left_ > 0 && word != "data") {
    return fail(line_, "truncated demo: file " + file_name_ + " is missing " +
                           std::to_string(file_left_) + " bytes");
  }
  const LineKind* kind = nullptr;
  for (const LineKind& k : kLineKinds) {
    if (k.word == word) kind = &k;
  }
  if (kind == nullptr) return fail(line_, "unknown line " + quoted(word));
  if (kind->values != kRestOfLine && !want_args(w.words, static_cast<std::size_t>(kind->values)))
    return;
  (this->*kind->read)(w);
  // Set after the member has run, or `format` would refuse itself as the first line.
  seen_line_ = true;
}

}  // namespace

std::string ScriptError::message() const {
  if (line <= 0) return file + ": " + reason;
  return file + ":" + std::to_string(line) + ": " + reason;
}

// *error is written only on failure, and error may be null. The Script holds copies, so the text
// may go once this returns.
std::optional<Script> parse_script(std::string_view text, const std::string& filename,
                                   ScriptError* error) {
  return Reader(text, filename).read(error);
}

}  // namespace pc
