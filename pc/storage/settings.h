// The port's settings file: a few commented "name = value" lines holding the defaults of
// the port's own options and what the window was like when the player last left.
//
// Every setting is one row of the table in settings.cpp (name, kind, range, default,
// comment); the parser, the writer and the accessors all work from that table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class SettingKind {
  Flag,    // yes or no
  Number,  // a whole number within the row's range
  Size,    // WIDTHxHEIGHT within the row's range, or "none"
};

struct SettingRow {
  const char* name;
  SettingKind kind;
  int min, max;         // Number: the value; Size: each side
  const char* initial;  // the default, written as in the file
  const char* comment;  // one line, written above the setting
};

// The table, in the order the file lists them.
const std::vector<SettingRow>& setting_rows();

struct WindowSize {
  int w = 0, h = 0;  // 0 x 0: none
  bool empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

class Settings {
 public:
  Settings();  // every setting at its default

  // Reads path. A missing file is not an error. An unreadable file adds one message; so
  // does each of the first few lines that cannot be read ("path:line: reason", with the
  // line's text as quoted() shows it), and one more message counts the rest. Such a line
  // leaves its setting at its default. Lines are "name = value", with an optional "# note"
  // after the value; '#' starts a comment line; blank lines are ignored.
  static Settings load(const std::string& path, std::vector<std::string>* messages);
  // The same from text already read; name is used in the messages.
  static Settings parse(std::string_view text, const std::string& name,
                        std::vector<std::string>* messages);

  bool flag(std::string_view name) const;
  int number(std::string_view name) const;
  WindowSize size(std::string_view name) const;
  // A change by the player: the file may be written afterwards.
  void set_flag(std::string_view name, bool on);
  void set_number(std::string_view name, int v);
  void set_size(std::string_view name, WindowSize s);

  // The whole file: a heading, the lines that could not be read, then each setting under
  // its comment with the note the player put after it. A setting whose only lines could not
  // be read keeps them in its place, until the player changes it; other such lines are
  // kept after the heading, so that a rewrite never reads as different values.
  std::string text() const;
  // Whether saving would be right: the file was missing, or the player changed something.
  // A file that could not be read, or held a bad line, is kept as the player wrote it
  // until then.
  bool should_save() const { return changed_ || missing_; }
  // Creates the folder when needed and replaces the file atomically. False after one line on
  // standard error.
  bool save(const std::string& path) const;

 private:
  struct Value {
    int a = 0, b = 0;  // Flag, Number: a; Size: a x b
    friend bool operator==(const Value&, const Value&) = default;
  };
  std::size_t index(std::string_view name, SettingKind kind) const;
  void set(std::size_t i, Value v);

  // What the file said of one setting beyond its value, kept when the file is rewritten.
  struct Kept {
    bool read = false;                // a line gave the value
    bool changed = false;             // the player changed it since
    std::string note;                 // "# ..." after the value
    std::vector<std::string> unread;  // its lines that could not be read, as they stood
  };

  std::vector<Value> values_;
  std::vector<Kept> kept_;
  std::vector<std::string> strays_;  // unreadable lines that name no setting, as they stood
  bool changed_ = false;
  bool missing_ = false;
};

// Files above this size are refused as unreadable.
inline constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

}  // namespace pc
