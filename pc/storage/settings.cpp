/*
 * Turns settings text into values and back, driven by one table of rows that gives each setting
 * its kind, range, default and comment. A row's position in that table is also its index into
 * values_ and kept_. parse starts from the defaults, takes the lines it can read and stores those
 * it cannot; the setters mark a row as changed when its value differs. text then uses both marks,
 * read and changed, to choose between writing a value and putting the stored lines back. load and
 * save add the file access around parse and text.
 */
#include "pc/storage/settings.h"

#include <charconv>
#include <optional>
#include <stdexcept>

#include "pc/say.h"
#include "pc/storage/files.h"
#include "pc/storage/folders.h"

namespace pc {

namespace {

// One row per setting; the file lists them in this order.
const std::vector<SettingRow> kRows = {
    {"fullscreen", SettingKind::Flag, 0, 1, "no",
     "Start full screen (yes or no). Alt+Enter changes it; the game remembers it."},
    {"scale", SettingKind::Number, 0, 16, "0",
     "Window size as a multiple of 320 x 240 (1..16); 0: the largest that fits."},
    {"window", SettingKind::Size, 320, 16384, "none",
     "The window's size when the game was left (WIDTHxHEIGHT or none); used when scale is 0."},
    {"volume", SettingKind::Number, 0, 100, "40", "Speaker volume, 0..100."},
    {"mute", SettingKind::Flag, 0, 1, "no", "No sound at all (yes or no)."},
    {"rumble", SettingKind::Flag, 0, 1, "yes",
     "A game controller rumbles briefly when a life is lost (yes or no)."},
};

constexpr std::size_t kMaxLine = 4096;
// The bad lines named one by one; the rest are counted in one line.
constexpr int kShownBadLines = 5;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // Lines are split at '\n' alone, so a CR LF file leaves a '\r' here; left on, it would make
  // "yes" fail to match.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Digits with an optional leading '-' (from_chars takes no '+' and no blanks).
bool whole_number(std::string_view s, int* out) {
  // from_chars succeeds on a leading number and stops there, so "12x" is refused only by the check
  // of end. A number too large for int comes back as an error in ec.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && end == s.data() + s.size();
}

std::string range(const SettingRow& row) {
  return std::to_string(row.min) + ".." + std::to_string(row.max);
}

// The value of row read from text, or an empty string and the reason in *why.
bool read_value(const SettingRow& row, std::string_view text, int* a, int* b, std::string* why) {
  switch (row.kind) {
    case SettingKind::Flag:
      if (text == "yes" || text == "true" || text == "on" || text == "1") {
        *a = 1;
        return true;
      }
      if (text == "no" || text == "false" || text == "off" || text == "0") {
        *a = 0;
        return true;
      }
      *why = "wants yes or no";
      return false;
    case SettingKind::Number:
      if (whole_number(text, a) && *a >= row.min && *a <= row.max) return true;
      *why = "wants a number " + range(row);
      return false;
    case SettingKind::Size: {
      if (text == "none") {
        *a = *b = 0;
        return true;
      }
      // "640x480" splits into 640 and 480. In "640x480x2" the second part is "480x2", which
      // whole_number refuses.
      const auto x = text.find('x');
      if (x != std::string_view::npos && whole_number(text.substr(0, x), a) &&
          whole_number(text.substr(x + 1), b) && *a >= row.min && *a <= row.max && *b >= row.min &&
          *b <= row.max)
        return true;
      *why = "wants WIDTHxHEIGHT (each " + range(row) + ") or none";
      return false;
    }
  }
  return false;
}

// The inverse of read_value: a value in range reads back the same from what is written here,
// though a flag given as "on" or "1" returns as "yes".
std::string write_value(const SettingRow& row, int a, int b) {
  switch (row.kind) {
    case SettingKind::Flag:
      return a ? "yes" : "no";
    case SettingKind::Number:
      return std::to_string(a);
    case SettingKind::Size:
      if (a == 0) return "none";  // a size is none (0 x 0) or both sides in range
      return std::to_string(a) + "x" + std::to_string(b);
  }
  return {};
}

}  // namespace

const std::vector<SettingRow>& setting_rows() {
  return kRows;
}

Settings::Settings() : values_(kRows.size()), kept_(kRows.size()) {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    std::string unused;
    // Defaults pass through the same reader as the file's values, and the reason for a refusal is
    // dropped, so each row's initial must be valid for its own kind and range.
    read_value(kRows[i], kRows[i].initial, &values_[i].a, &values_[i].b, &unused);
  }
}

Settings Settings::parse(std::string_view text, const std::string& name,
                         std::vector<std::string>* messages) {
  Settings s;
  int line_number = 0;
  int bad_lines = 0;
  // Reads one line. Returns why it cannot be read (empty: it could), with *row the setting
  // it names, if any.
  auto read_line = [&s](std::string_view line, std::size_t* row) -> std::string {
    *row = kRows.size();
    // The length is checked before the key is looked at, so an overlong line belongs to no row and
    // ends up in strays_, even if it is a comment.
    if (line.size() > kMaxLine) return "line too long";
    line = trim(line);
    if (line.empty() || line.front() == '#') return {};
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return "not a setting (name = value)";
    const std::string_view key = trim(line.substr(0, eq));
    std::string_view value = line.substr(eq + 1);
    std::string_view note;
    // The first '#' after the equals sign ends the value: "volume = 30 # quiet" gives 30 and the
    // note "# quiet", which text puts back after the value.
    if (const auto hash = value.find('#'); hash != std::string_view::npos) {
      note = value.substr(hash);
      value = value.substr(0, hash);
    }
    value = trim(value);
    std::size_t i = 0;
    while (i < kRows.size() && key != kRows[i].name) ++i;
    if (i == kRows.size()) return "unknown setting " + quoted(key);
    *row = i;
    // Read into a local first: a refused value may already be stored in it, as 200 for volume is
    // before the range check, and the setting must keep what it had.
    Value v;
    std::string why;
    if (!read_value(kRows[i], value, &v.a, &v.b, &why))
      return std::string(key) + " " + why + ", not " + quoted(value);
    // When a setting has several readable lines the last one wins, and its note replaces the
    // earlier one even when it is empty.
    s.values_[i] = v;
    s.kept_[i].read = true;
    s.kept_[i].note = note;
    return {};
  };
  while (!text.empty()) {
    const auto nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    // A last line without '\n' is taken whole; after a final '\n' nothing is left, so no extra
    // empty line is counted.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++line_number;
    std::size_t row = 0;
    const std::string why = read_line(line, &row);
    if (why.empty()) continue;
    // Only the messages stop at the limit; later bad lines are still stored below. With 8 bad
    // lines, 5 are named and the closing message counts 3 more.
    if (++bad_lines <= kShownBadLines)
      messages->push_back(name + ":" + std::to_string(line_number) + ": " + why);
    // Deliberate: a line the game cannot read is kept as it stands when the file is
    // rewritten, never turned into the value the game used in its place.
    if (row < kRows.size())
      s.kept_[row].unread.emplace_back(line);
    else
      s.strays_.emplace_back(line);
  }
  if (bad_lines > kShownBadLines)
    messages->push_back(name + ": " + std::to_string(bad_lines - kShownBadLines) +
                        (bad_lines - kShownBadLines == 1 ? " more line" : " more lines") +
                        " that cannot be read");
  return s;
}

Settings Settings::load(const std::string& path, std::vector<std::string>* messages) {
  Settings s;
  std::string error;
  const std::optional<std::string> text =
      read_regular_file(path, kMaxSettingsBytes, &s.missing_, &error);
  // Both failures give the defaults, but a missing file is no error and adds no message.
  if (!text) {
    if (!s.missing_) messages->push_back(error);
    return s;
  }
  return parse(*text, path, messages);
}

std::size_t Settings::index(std::string_view name, SettingKind kind) const {
  // The kind must match as well as the name, so asking for "mute" as a number throws instead of
  // returning its flag.
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (name == kRows[i].name && kRows[i].kind == kind) return i;
  throw std::logic_error("no such setting: " + std::string(name));
}

void Settings::set(std::size_t i, Value v) {
  // Setting the value already in force is no change, so an unreadable line for that setting still
  // keeps its place in the file.
  if (values_[i] == v) return;
  values_[i] = v;
  kept_[i].changed = true;
  changed_ = true;
}

bool Settings::flag(std::string_view name) const {
  return values_[index(name, SettingKind::Flag)].a != 0;
}
int Settings::number(std::string_view name) const {
  return values_[index(name, SettingKind::Number)].a;
}
WindowSize Settings::size(std::string_view name) const {
  const Value& v = values_[index(name, SettingKind::Size)];
  return {v.a, v.b};
}

void Settings::set_flag(std::string_view name, bool on) {
  set(index(name, SettingKind::Flag), Value{on ? 1 : 0, 0});
}
void Settings::set_number(std::string_view name, int v) {
  const std::size_t i = index(name, SettingKind::Number);
  // Out of range is ignored, not clamped: 101 leaves volume as it was.
  if (v < kRows[i].min || v > kRows[i].max) return;
  set(i, Value{v, 0});
}
void Settings::set_size(std::string_view name, WindowSize s) {
  const std::size_t i = index(name, SettingKind::Size);
  const SettingRow& row = kRows[i];
  // The sides are judged as a pair: 300 x 500 fails on its width, below 320, and the whole size
  // becomes none.
  const bool fits = s.w >= row.min && s.w <= row.max && s.h >= row.min && s.h <= row.max;
  set(i, fits ? Value{s.w, s.h} : Value{});
}

std::string Settings::text() const {
  std::string out =
      "# " ZX_NAME
      " settings. Options on the command line win for one run.\n"
      "# The game rewrites this file when you change the window; keep your notes elsewhere.\n";
  // A setting's unreadable lines stand in its place while nothing else gives its value.
  auto in_place = [this](std::size_t i) { return !kept_[i].read && !kept_[i].changed; };
  std::vector<std::string> apart = strays_;
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    // A row that also had a readable line gets that value below, so its bad lines move up here:
    // after "volume = loud" and "volume = 30", the first is listed apart and the row writes 30.
    if (!in_place(i) && !kept_[i].changed)
      apart.insert(apart.end(), kept_[i].unread.begin(), kept_[i].unread.end());
  }
  if (!apart.empty()) {
    // This heading and the row comments start with '#', so the next parse skips them without
    // storing them and repeated saves do not pile them up.
    out += "\n# Lines the game could not read, kept as they were:\n";
    for (const std::string& line : apart) out += line + "\n";
  }
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    out += "\n# ";
    out += kRows[i].comment;
    out += "\n";
    // A row with no line in the file at all has nothing stored and goes on to be written with its
    // default.
    if (in_place(i) && !kept_[i].unread.empty()) {
      for (const std::string& line : kept_[i].unread) out += line + "\n";
      continue;
    }
    out += kRows[i].name;
    out += " = " + write_value(kRows[i], values_[i].a, values_[i].b);
    if (!kept_[i].note.empty()) out += " " + kept_[i].note;
    out += "\n";
  }
  return out;
}

bool Settings::save(const std::string& path) const {
  // The folder must exist before the write, which puts its temporary file beside the target. A
  // bare file name has no folder part and skips this step.
  const std::string folder = folder_part(path);
  std::string error;
  if (!folder.empty() && !make_folders(folder, &error)) {
    say("cannot write " + path + ": " + error);
    return false;
  }
  return write_file_atomically(path, text());
}

}  // namespace pc
