// Input scripts and demos: the reader, the key names, the player and the recorder.
#include "pc/script.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/png.h"

namespace pc {

namespace {

// Bounds both times and wait numbers. The sum of two such values stays at or below 2^41, so adding
// an 'after' to the last time cannot wrap.
constexpr std::uint64_t kMaxTime = std::uint64_t{1} << 40;
// The range is symmetric: -32768 is refused.
constexpr std::int64_t kMaxMotion = 32767;
constexpr std::size_t kMaxLine = 4096;
constexpr std::size_t kMaxFileName = 255;
// Shared by the recorder, which splits at this size, and the reader, which refuses longer lines. A
// full line is 5 + 128 = 133 characters and must stay within kMaxLine.
constexpr std::size_t kDataBytesPerLine = 64;
// Milliseconds of game time from a 'down' to the first repeat of the held key.
constexpr std::uint64_t kTypematicDelay = 500;
// Milliseconds between the repeats after that.
constexpr std::uint64_t kTypematicPeriod = 91;

// ---- key names ----

struct NamedKey {
  const char* name;
  KeyCode code;
};

// Searched by name when reading and by code when recording, where the first match wins. Renaming
// an entry makes demos that use the old name unreadable.
constexpr NamedKey kNamedKeys[] = {
    {"F1", extended(scan::function_key(1))},
    {"F2", extended(scan::function_key(2))},
    {"F3", extended(scan::function_key(3))},
    {"F4", extended(scan::function_key(4))},
    {"F5", extended(scan::function_key(5))},
    {"F6", extended(scan::function_key(6))},
    {"F7", extended(scan::function_key(7))},
    {"F8", extended(scan::function_key(8))},
    {"F9", extended(scan::function_key(9))},
    {"F10", extended(scan::function_key(10))},
    {"Escape", kEscapeKey},
    {"Enter", kEnterKey},
    {"Space", kSpaceKey},
    {"Backspace", kBackspaceKey},
    {"Tab", kTabKey},
    {"Up", extended(scan::kUp)},
    {"Down", extended(scan::kDown)},
    {"Left", extended(scan::kLeft)},
    {"Right", extended(scan::kRight)},
    {"Home", extended(scan::kHome)},
    {"End", extended(scan::kEnd)},
    {"PgUp", extended(scan::kPgUp)},
    {"PgDn", extended(scan::kPgDn)},
    {"Insert", extended(scan::kInsert)},
    {"Delete", extended(scan::kDelete)},
    // The number pad with Num Lock on: the digit and the key's own scan code.
    {"KP0", {'0', scan::kInsert}},
    {"KP1", {'1', scan::kEnd}},
    {"KP2", {'2', scan::kDown}},
    {"KP3", {'3', scan::kPgDn}},
    {"KP4", {'4', scan::kLeft}},
    {"KP5", {'5', scan::kKp5}},
    {"KP6", {'6', scan::kRight}},
    {"KP7", {'7', scan::kHome}},
    {"KP8", {'8', scan::kUp}},
    {"KP9", {'9', scan::kPgUp}},
};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The key that types character c (printable ASCII, space and tab).
std::optional<KeyCode> key_for_char(char c) {
  // Space and tab lie outside the range tested below, so they are taken first.
  if (c == ' ') return kSpaceKey;
  if (c == '\t') return kTabKey;
  if (c < 33 || c > 126) return std::nullopt;
  return KeyCode{static_cast<std::uint8_t>(c), scan_of_char(c)};
}

// ---- reading ----

bool parse_unsigned(std::string_view s, std::uint64_t max, std::uint64_t* out) {
  // The largest 64-bit value has 20 digits, so anything longer cannot fit.
  if (s.empty() || s.size() > 20) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Twenty digits can still overflow, as 99999999999999999999 does, and from_chars reports that in
  // ec. On failure *out is left untouched.
  if (ec != std::errc() || end != s.data() + s.size() || v > max) return false;
  *out = v;
  return true;
}

// Accepts a single path component: no separators, and no leading dot, which also rules out "." and
// "..".
bool is_plain_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxFileName || name[0] == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool is_shot_name(std::string_view name) {
  // The length test must come before substr: with 3 characters, size() - 4 would wrap and substr
  // would throw.
  return is_plain_name(name) && name.size() > 4 &&
         equal_ignoring_case(name.substr(name.size() - 4), ".png");
}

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
  std::vector<std::string_view> words;
  std::string_view rest;
};

// The views point into `line`, so the result must not outlive it. For "type  a b" with two spaces
// after the first word, rest is " a b": one separator goes, and further spaces stay.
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
      w.rest = i < line.size() ? line.substr(i + 1) : std::string_view();
    }
  }
  return w;
}

// Makes script text fit for a one-line message: at most 40 characters are shown, and a byte
// outside printable ASCII appears as an escape, such as \x07.
std::string quoted(std::string_view s) {
  constexpr std::size_t kShown = 40;
  std::string out = "'";
  for (char c : s.substr(0, kShown)) {
    if (c >= 32 && c <= 126) {
      out += c;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
      out += buf;
    }
  }
  if (s.size() > kShown) out += "...";
  return out + "'";
}

// Turns one text into a Script in a single pass, with the parse state in its fields. Good for one
// read() only, because that moves script_ out. The text is held as a view and must stay alive
// until then.
class Reader {
 public:
  Reader(std::string_view text, const std::string& filename) : text_(text), file_(filename) {}

  std::optional<Script> read(ScriptError* error) {
    if (text_.size() > kMaxScriptBytes) {
      fail(0, "file too large (over " + std::to_string(kMaxScriptBytes >> 20) + " MiB)");
    } else {
      read_lines();
    }
    // The checks for an incomplete text make sense only when the lines themselves were accepted.
    if (!failed_) finish();
    if (failed_) {
      if (error) *error = error_;
      return std::nullopt;
    }
    return std::move(script_);
  }

 private:
  void fail(int line, std::string reason) {
    // The first error wins, so a later failure caused by it cannot hide the real reason.
    if (failed_) return;
    failed_ = true;
    error_ = ScriptError{file_, line, std::move(reason)};
  }

  // Feeds lines to read_line until the text runs out, a line fails or 'end' is met. Text after
  // 'end' is not looked at.
  void read_lines() {
    std::size_t pos = 0;
    while (pos < text_.size() && !failed_ && !ended_) {
      std::size_t nl = text_.find('\n', pos);
      // The last line may lack its line break.
      std::size_t stop = nl == std::string_view::npos ? text_.size() : nl;
      std::string_view line = text_.substr(pos, stop - pos);
      pos = nl == std::string_view::npos ? text_.size() : nl + 1;
      ++line_;
      // Accepts CR LF line ends; the CR does not count towards the length limit.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.size() > kMaxLine) {
        fail(line_, "line too long (over " + std::to_string(kMaxLine) + " characters)");
        return;
      }
      read_line(line);
    }
  }

  // Catches a text that stops too early: a file block with bytes still owed, or a script with a
  // format line but no 'end'.
  void finish() {
    if (ended_) return;
    if (file_left_ > 0) {
      fail(line_, "truncated demo: file " + file_name_ + " is missing " +
                      std::to_string(file_left_) + " bytes");
    } else if (script_.format >= 1) {
      fail(line_, "truncated demo: no 'end' line");
    }
  }

  void read_line(std::string_view line) {
    Words w = split_words(line);
    // Blank lines and comments return before seen_line_ is set, so they may stand above 'format'
    // and even inside a file block.
    if (w.words.empty() || w.words[0][0] == '#') return;
    std::string_view word = w.words[0];
    // args[0] is the command itself, so the first value is args[1].
    const auto& args = w.words;

    // An open file block takes nothing but 'data' until its announced size is reached.
    if (file_left_ > 0 && word != "data") {
      fail(line_, "truncated demo: file " + file_name_ + " is missing " +
                      std::to_string(file_left_) + " bytes");
      return;
    }
    if (word == "format") {
      if (!want_args(args, 1)) return;
      if (seen_line_) return fail(line_, "'format' must be the first line");
      std::uint64_t v;
      if (!number(args[1], 1, kMaxTime, &v)) return;
      if (v > static_cast<std::uint64_t>(kDemoFormat)) {
        return fail(line_, "demo of a newer format " + std::string(args[1]));
      }
      script_.format = static_cast<int>(v);
    } else if (word == "seed") {
      if (!want_args(args, 1)) return;
      if (script_.has_seed) return fail(line_, "seed given twice");
      std::uint64_t v;
      if (!number(args[1], 0, 0xFFFFFFFFu, &v)) return;
      script_.seed = static_cast<std::uint32_t>(v);
      script_.has_seed = true;
    } else if (word == "at" || word == "after") {
      if (!want_args(args, 1)) return;
      std::uint64_t v;
      if (!number(args[1], 0, kMaxTime, &v)) return;
      ScriptGroup g;
      g.trigger = ScriptGroup::Trigger::Time;
      if (word == "after" && last_relative_) {
        // The clock time at which a waitkey or wait group fires is unknown while parsing, so the
        // offset is kept and the player adds it to the time of the group before.
        g.value = v;
        g.relative = true;
      } else {
        // After an absolute time the sum is known now: 'at 1000' then 'after 250' is stored as
        // 1250.
        std::uint64_t t = word == "after" ? last_time_ + v : v;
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
    } else if (word == "waitkey") {
      if (!want_args(args, 0)) return;
      ScriptGroup g;
      g.trigger = ScriptGroup::Trigger::WaitKey;
      script_.groups.push_back(std::move(g));
      // From here on 'after' counts from the moment this group is delivered, until an 'at' line
      // returns to absolute time.
      last_relative_ = true;
    } else if (word == "wait") {
      if (!want_args(args, 1)) return;
      std::uint64_t v;
      if (!number(args[1], 0, kMaxTime, &v)) return;
      // Equal numbers pass; only a step back is refused. Wait numbers are checked apart from clock
      // times.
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
    } else if (word == "key" || word == "down" || word == "up") {
      if (!want_args(args, 1)) return;
      auto key = key_by_name(args[1]);
      if (!key) return fail(line_, "unknown key " + quoted(args[1]));
      ScriptEvent e;
      e.type = word == "key"    ? ScriptEvent::Type::Key
               : word == "down" ? ScriptEvent::Type::Down
                                : ScriptEvent::Type::Up;
      e.key = *key;
      add(std::move(e));
    } else if (word == "type") {
      // Uses rest instead of the split words, so spaces inside the text are typed as written.
      if (w.rest.empty()) return fail(line_, "'type' needs text");
      for (char c : w.rest) {
        auto key = key_for_char(c);
        if (!key) return fail(line_, "cannot type character " + quoted(std::string_view(&c, 1)));
        // Each character becomes its own key event: 'type ab' adds two, both carrying this line's
        // number.
        ScriptEvent e;
        e.type = ScriptEvent::Type::Key;
        e.key = *key;
        add(std::move(e));
      }
    } else if (word == "mouse") {
      if (!want_args(args, 2)) return;
      int dx, dy;
      if (!motion(args[1], &dx) || !motion(args[2], &dy)) return;
      ScriptEvent e;
      e.type = ScriptEvent::Type::Mouse;
      e.dx = dx;
      e.dy = dy;
      add(std::move(e));
    } else if (word == "press" || word == "release") {
      if (!want_args(args, 1)) return;
      // The same bits the recorder writes names for: 1 left, 2 right, 4 middle. Unlike key names,
      // these must be in lower case.
      int bit = args[1] == "left" ? 1 : args[1] == "right" ? 2 : args[1] == "middle" ? 4 : 0;
      if (bit == 0) return fail(line_, "unknown button " + quoted(args[1]));
      ScriptEvent e;
      e.type = word == "press" ? ScriptEvent::Type::Press : ScriptEvent::Type::Release;
      e.button = bit;
      add(std::move(e));
    } else if (word == "shot") {
      if (!want_args(args, 1)) return;
      if (!is_shot_name(args[1])) {
        return fail(line_,
                    "shot name must be a plain file name ending in .png: " + quoted(args[1]));
      }
      ScriptEvent e;
      e.type = ScriptEvent::Type::Shot;
      e.file = std::string(args[1]);
      add(std::move(e));
    } else if (word == "file") {
      if (!want_args(args, 2)) return;
      if (!is_plain_name(args[1])) return fail(line_, "not a plain file name: " + quoted(args[1]));
      std::uint64_t size;
      if (!number(args[2], 0, kMaxRecordedFile, &size)) return;
      // Starts as present but empty; read_data appends to it. With size 0 the block is complete at
      // once and needs no 'data' line.
      script_.files.emplace_back(std::string(args[1]), std::string());
      // Capped by the length of the text, which cannot carry more bytes than it has characters, so
      // a huge announced size does not cause a huge allocation.
      script_.files.back().second->reserve(std::min<std::uint64_t>(size, text_.size()));
      file_name_ = std::string(args[1]);
      file_left_ = size;
    } else if (word == "data") {
      if (!want_args(args, 1)) return;
      read_data(args[1]);
    } else if (word == "nofile") {
      if (!want_args(args, 1)) return;
      if (!is_plain_name(args[1])) return fail(line_, "not a plain file name: " + quoted(args[1]));
      // nullopt records that the file was absent, which differs from a file of 0 bytes.
      script_.files.emplace_back(std::string(args[1]), std::nullopt);
    } else if (word == "end") {
      if (!want_args(args, 0)) return;
      ScriptEvent e;
      e.type = ScriptEvent::Type::End;
      add(std::move(e));
      // Stops read_lines and tells finish that the text is complete.
      ended_ = true;
    } else {
      return fail(line_, "unknown line " + quoted(word));
    }
    // Reached only by lines that did not fail; a later 'format' line is refused because of it.
    seen_line_ = true;
  }

  // Appends one line of hex to the open file block. With 6 bytes left, 'data 4a6f' adds the two
  // bytes 4a and 6f and leaves 4.
  void read_data(std::string_view hex) {
    if (file_left_ == 0) return fail(line_, "'data' outside a file block");
    if (hex.size() % 2 != 0) return fail(line_, "odd number of hex digits");
    if (hex.size() / 2 > kDataBytesPerLine) {
      return fail(line_, "data line over " + std::to_string(kDataBytesPerLine) + " bytes");
    }
    if (hex.size() / 2 > file_left_) return fail(line_, "data beyond the size of " + file_name_);
    // The last entry is the open block, since no other kind of line is accepted while bytes are
    // owed.
    std::string& contents = *script_.files.back().second;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      int hi = hex_value(hex[i]), lo = hex_value(hex[i + 1]);
      if (hi < 0 || lo < 0) return fail(line_, "bad hex digits " + quoted(hex.substr(i, 2)));
      contents += static_cast<char>(hi * 16 + lo);
    }
    file_left_ -= hex.size() / 2;
  }

  // Demands exactly n values after the command and reports the first surplus one.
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

  bool number(std::string_view s, std::uint64_t min, std::uint64_t max, std::uint64_t* out) {
    std::uint64_t v;
    // Parsed against the full 64-bit range first, so that a value that is merely too large gets a
    // message with the allowed range instead of "not a number".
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

  // The sign is cut off because parse_unsigned takes digits only. "-5" gives -5, while "+5" and a
  // lone "-" are refused as not a number.
  bool motion(std::string_view s, int* out) {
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

  // Puts the event in the newest group, so an event belongs to the timing line above it. Events
  // before any timing line need a group made for them.
  void add(ScriptEvent e) {
    if (script_.groups.empty()) script_.groups.emplace_back();  // at 0
    e.line = line_;
    script_.groups.back().events.push_back(std::move(e));
  }

  std::string_view text_;
  std::string file_;
  Script script_;
  int line_ = 0;
  bool failed_ = false;
  bool ended_ = false;
  bool seen_line_ = false;
  ScriptError error_;
  // The last absolute time. Relative groups leave it alone, so an 'at' after a waitkey is compared
  // with the 'at' before it.
  std::uint64_t last_time_ = 0;
  bool last_relative_ = false;  // the last timing line was waitkey or wait N
  std::uint64_t last_wait_ = 0;
  std::string file_name_;
  // Bytes the open file block still owes; 0 means no block is open.
  std::uint64_t file_left_ = 0;
};

std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

std::string ScriptError::message() const {
  // Without a line number the message names just the file.
  if (line <= 0) return file + ": " + reason;
  return file + ":" + std::to_string(line) + ": " + reason;
}

std::optional<Script> parse_script(std::string_view text, const std::string& filename,
                                   ScriptError* error) {
  return Reader(text, filename).read(error);
}

bool is_plain_file_name(std::string_view name) {
  return is_plain_name(name);
}

// Tries a single character, then the table, then the numeric form. Case matters for a single
// character, so "a" and "A" are different keys, but not for table names.
std::optional<KeyCode> key_by_name(std::string_view name) {
  if (name.size() == 1) {
    if (name[0] < 33 || name[0] > 126) return std::nullopt;
    return key_for_char(name[0]);
  }
  for (const NamedKey& k : kNamedKeys) {
    if (equal_ignoring_case(name, k.name)) return k.code;
  }
  // Any other code as "CHARACTER:SCAN", both decimal.
  std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::uint64_t ch, scan;
  // Both halves must be 0..255: "0:72" gives character 0 with scan code 72, and "0:" is refused.
  if (!parse_unsigned(name.substr(0, colon), 255, &ch) ||
      !parse_unsigned(name.substr(colon + 1), 255, &scan)) {
    return std::nullopt;
  }
  return KeyCode{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(scan)};
}

// The inverse of key_by_name: whatever it returns reads back as the same code, which is what lets
// a recorded key replay exactly.
std::string key_name(KeyCode key) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.code == key) return k.name;
  }
  // The bare character will do only if its usual scan code matches, because reading it back
  // restores that scan code. Otherwise both numbers are written.
  if (key.ch >= 33 && key.ch <= 126 && scan_of_char(static_cast<char>(key.ch)) == key.scan) {
    return std::string(1, static_cast<char>(key.ch));
  }
  return std::to_string(key.ch) + ":" + std::to_string(key.scan);
}

// ---- player ----

ScriptPlayer::ScriptPlayer(Script script, std::string shot_dir)
    : script_(std::move(script)), shot_dir_(std::move(shot_dir)) {}

bool ScriptPlayer::used_up() const {
  return next_group_ >= script_.groups.size();
}

// Empty as well when the next group hangs on a key wait or a wait number, since neither has a
// clock time.
std::optional<std::uint64_t> ScriptPlayer::next_time() const {
  if (used_up()) return std::nullopt;
  const ScriptGroup& g = script_.groups[next_group_];
  if (g.trigger != ScriptGroup::Trigger::Time) return std::nullopt;
  return group_time(g);
}

// Meaningful only for the next group to be delivered: a relative value counts from base_ms_, which
// each delivery changes.
std::uint64_t ScriptPlayer::group_time(const ScriptGroup& g) const {
  return g.relative ? base_ms_ + g.value : g.value;
}

void ScriptPlayer::repeat_held(Machine& m, std::uint64_t until) {
  for (Held& h : held_) {
    if (h.next_repeat_ms > until) continue;
    // Counts the repeats due up to and including `until`. With the next at 500 and until 700, (700
    // - 500) / 91 + 1 = 3: at 500, 591 and 682.
    std::uint64_t n = (until - h.next_repeat_ms) / kTypematicPeriod + 1;
    // Past a full buffer every further repeat is dropped, so a long pause costs nothing.
    for (std::uint64_t i = 0; i < std::min<std::uint64_t>(n, kKeyBufferSize); ++i) {
      if (!m.push_key(h.key)) break;
    }
    // Moves on by the full count even when pushes were dropped, to 773 in that case, so missed
    // repeats do not pile up for later.
    h.next_repeat_ms += n * kTypematicPeriod;
  }
}

std::optional<std::uint64_t> ScriptPlayer::next_repeat() const {
  std::optional<std::uint64_t> t;
  for (const Held& h : held_) {
    if (!t || h.next_repeat_ms < *t) t = h.next_repeat_ms;
  }
  return t;
}

// Plays the next group's events in order. `now` is the game time used for the first repeat of a
// newly held key and as the base after a group without a clock time.
void ScriptPlayer::deliver(Machine& m, std::uint64_t now) {
  const ScriptGroup& g = script_.groups[next_group_++];
  // Timed groups use their planned time instead of `now`, so a chain of relative ones does not
  // drift when waits are long.
  base_ms_ = g.trigger == ScriptGroup::Trigger::Time ? group_time(g) : now;
  for (const ScriptEvent& e : g.events) {
    switch (e.type) {
      case ScriptEvent::Type::Key:
        m.push_key(e.key);
        break;
      case ScriptEvent::Type::Down:
        m.push_key(e.key);
        // A second 'down' of a held key types it again but keeps its repeat schedule; a duplicate
        // entry would double the repeats.
        if (std::none_of(held_.begin(), held_.end(),
                         [&](const Held& h) { return h.key == e.key; })) {
          held_.push_back(Held{e.key, now + kTypematicDelay});
        }
        break;
      case ScriptEvent::Type::Up:
        // Only stops further repeats; keys already in the buffer stay there.
        std::erase_if(held_, [&](const Held& h) { return h.key == e.key; });
        break;
      case ScriptEvent::Type::Mouse:
        m.add_mouse_motion(e.dx, e.dy);
        break;
      case ScriptEvent::Type::Press:
        // set_buttons takes the whole state, so the new bit is merged: left held (1) plus right
        // (2) gives 3.
        m.set_buttons(m.buttons() | e.button);
        break;
      case ScriptEvent::Type::Release:
        m.set_buttons(m.buttons() & ~e.button);
        break;
      case ScriptEvent::Type::Shot:
        // The result is ignored, so a shot that cannot be written does not stop the run.
        write_indexed_png(join_path(shot_dir_, e.file), m.screen().data(), kScreenWidth,
                          kScreenHeight, m.dac().data());
        break;
      case ScriptEvent::Type::End:
        // Marks the script as used up before the exception leaves, although later groups may
        // remain.
        next_group_ = script_.groups.size();
        throw ProgramExit{0};
    }
  }
}

// Tells whether the next group belongs to a wait that lasts until `end`.
bool ScriptPlayer::due(const Machine& m, std::uint64_t end) const {
  if (used_up()) return false;
  const ScriptGroup& g = script_.groups[next_group_];
  switch (g.trigger) {
    case ScriptGroup::Trigger::Time:
      return group_time(g) <= end;
    case ScriptGroup::Trigger::WaitKey:
      return false;  // taken by the key wait itself, one group at a time
    case ScriptGroup::Trigger::Wait:
      // The machine raises its count before calling the host, so 'wait 5' fires within the fifth
      // wait. A number already passed fires at the next chance.
      return m.wait_count() >= g.value;
  }
  return false;
}

void ScriptPlayer::on_wait(Machine& m, WaitKind kind, unsigned ms) {
  // The clock still shows the start of a delay here. At 1000 with a delay of 50, a group at 1040
  // or 1050 is due now and one at 1051 is not.
  const std::uint64_t end = m.clock_ms() + (kind == WaitKind::Delay ? ms : 0);
  // One long delay can cover several groups.
  while (due(m, end)) {
    const ScriptGroup& g = script_.groups[next_group_];
    // Repeats that fall before the group go in first, so keys enter the buffer in time order.
    if (g.trigger == ScriptGroup::Trigger::Time) repeat_held(m, std::min(group_time(g), end));
    deliver(m, end);
  }
  repeat_held(m, end);
  if (kind != WaitKind::Key) return;

  // The game blocks for a key: go on as if the player paused until the next input.
  while (!m.key_waiting()) {
    // No input is left, so the key would never come: the run ends with status 0, even if a key is
    // still held down.
    if (used_up()) throw ProgramExit{0};
    const ScriptGroup& g = script_.groups[next_group_];
    const std::optional<std::uint64_t> repeat = next_repeat();
    const std::uint64_t now = m.clock_ms();
    if (g.trigger == ScriptGroup::Trigger::WaitKey) {
      // The group may hold no key at all; the loop then goes on to the next one.
      deliver(m, now);
    } else if (g.trigger == ScriptGroup::Trigger::Time && (!repeat || group_time(g) <= *repeat)) {
      // On a tie the group goes before the repeat, so an 'up' at that very millisecond still
      // prevents it. The group's time may already have passed, hence the max.
      m.jump_clock_to(std::max(now, group_time(g)));
      deliver(m, m.clock_ms());
    } else if (g.trigger == ScriptGroup::Trigger::Wait && !repeat) {
      deliver(m, now);  // a wait that will not come while the game is blocked
    } else {
      // repeat has a value here: either it comes before the next timed group, or a wait group is
      // next while a key is held.
      m.jump_clock_to(std::max(now, *repeat));
      repeat_held(m, m.clock_ms());
    }
  }
}

// ---- recorder ----

namespace {

// Writes a run's input in the line format that Reader parses. Each event is flushed at once, so
// the file holds what was delivered even if the program dies.
class FileRecorder final : public DemoRecorder {
 public:
  FileRecorder(std::FILE* f, std::string path) : f_(f), path_(std::move(path)) {}
  ~FileRecorder() override {
    // Closes without writing 'end', so a recording that was never finished is refused as truncated
    // when read.
    if (f_) std::fclose(f_);
  }

  void start(std::uint32_t seed) {
    // Must come first, as the reader accepts 'format' only at the top.
    line("format " + std::to_string(kDemoFormat));
    line("seed " + std::to_string(seed));
    flush();
  }

  void on_key(std::uint64_t wait, KeyCode key) override {
    at_wait(wait);
    line("key " + key_name(key));
    flush();
  }

  void on_mouse_motion(std::uint64_t wait, int dx, int dy) override {
    at_wait(wait);
    line("mouse " + std::to_string(dx) + " " + std::to_string(dy));
    flush();
  }

  // Gets the complete button state and writes the differences from the last one: going from 1 to 2
  // gives "release left" and then "press right".
  void on_buttons(std::uint64_t wait, int bits) override {
    static constexpr std::pair<int, const char*> kButtons[] = {
        {1, "left"}, {2, "right"}, {4, "middle"}};
    bool any = false;
    for (auto [bit, name] : kButtons) {
      if ((bits & bit) == (buttons_ & bit)) continue;
      // The wait line is held back until a named button is known to have changed.
      if (!any) at_wait(wait);
      any = true;
      line(std::string((bits & bit) ? "press " : "release ") + name);
    }
    buttons_ = bits;
    if (any) flush();
  }

  void on_file_read(const std::string& name, const std::optional<std::string>& contents) override {
    // Only plain names can be carried; any other read is left to the directory on replay.
    if (!is_plain_name(name)) return;
    if (!contents) {
      line("nofile " + name);
    } else if (contents->size() > kMaxRecordedFile) {
      // The reader refuses blocks above this limit, so a larger file is left out completely.
      return;
    } else {
      line("file " + name + " " + std::to_string(contents->size()));
      static constexpr char kHex[] = "0123456789abcdef";
      // 150 bytes become lines of 64, 64 and 22. An empty file gets no 'data' line.
      for (std::size_t i = 0; i < contents->size(); i += kDataBytesPerLine) {
        std::string data = "data ";
        std::size_t n = std::min(kDataBytesPerLine, contents->size() - i);
        for (std::size_t j = 0; j < n; ++j) {
          // A plain char may be negative, which would index outside kHex.
          auto b = static_cast<unsigned char>((*contents)[i + j]);
          data += kHex[b >> 4];
          data += kHex[b & 15];
        }
        line(data);
      }
    }
    flush();
  }

  // Places 'end' under the given wait, so that a replay lasts until then and does not stop with
  // the last input.
  void finish_at(std::uint64_t wait) override {
    if (!f_) return;
    at_wait(wait);
    finish();
  }

  void finish() override {
    // A second call finds no file and does nothing.
    if (!f_) return;
    line("end");
    flush();
    if (std::fclose(f_) != 0) report("cannot close");
    // Keeps the destructor from closing the stream again; fclose releases it even when it fails.
    f_ = nullptr;
  }

 private:
  // Groups events: a 'wait' line is written only when the number differs from the one before.
  void at_wait(std::uint64_t wait) {
    if (wait == wait_) return;
    wait_ = wait;
    line("wait " + std::to_string(wait));
  }

  void line(const std::string& s) {
    if (!f_) return;
    if (std::fputs(s.c_str(), f_) < 0 || std::fputc('\n', f_) == EOF) report("cannot write");
  }

  void flush() {
    if (f_ && std::fflush(f_) != 0) report("cannot write");
  }

  void report(const char* what) {
    // One message per recording is enough; a full disk would otherwise repeat it with each event.
    if (reported_) return;
    reported_ = true;
    std::fprintf(stderr, "zorvanix: %s demo %s: %s\n", what, path_.c_str(), std::strerror(errno));
  }

  std::FILE* f_;
  std::string path_;
  // A value that no real wait number reaches, so the first event writes its 'wait' line even for
  // wait 0.
  std::uint64_t wait_ = UINT64_MAX;
  int buttons_ = 0;
  bool reported_ = false;
};

}  // namespace

std::unique_ptr<DemoRecorder> DemoRecorder::create(const std::string& path, std::uint32_t seed,
                                                   std::string* error) {
  // Opening with "w" empties a file that already exists.
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    if (error) *error = "cannot create demo " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  auto rec = std::make_unique<FileRecorder>(f, path);
  // The header lines are written before the recorder is handed out, so no event can precede them.
  rec->start(seed);
  return rec;
}

}  // namespace pc
