// Input scripts and demos: one text format for hand-written scripts and recorded demos.
// The README documents the lines. The reader refuses bad input with file, line and reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/machine.h"

namespace pc {

inline constexpr int kDemoFormat = 1;  // newest demo format this build reads and writes
inline constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20;   // larger is refused
inline constexpr std::size_t kMaxRecordedFile = std::size_t{16} << 20;  // one file block

struct ScriptEvent {
  enum class Type { Key, Down, Up, Mouse, Press, Release, Shot, End };
  Type type = Type::Key;
  KeyCode key{};       // Key, Down, Up
  int dx = 0, dy = 0;  // Mouse
  int button = 0;      // Press, Release: button bit (1 left, 2 right, 4 middle)
  std::string file;    // Shot
  int line = 0;        // source line, for messages
};

struct ScriptGroup {
  enum class Trigger {
    Time,     // at/after: the first wait that ends at or after `value` ms of game time
    WaitKey,  // the next time the game blocks for a key
    Wait,     // wait number `value` (recorded demos)
  };
  Trigger trigger = Trigger::Time;
  std::uint64_t value = 0;
  // Time only: value counts from the previous group's delivery (`after` following
  // `waitkey` or `wait N`, whose game time is known only while playing).
  bool relative = false;
  std::vector<ScriptEvent> events;
};

struct Script {
  std::uint32_t seed = 1;
  bool has_seed = false;
  int format = 0;  // 0: a hand-written script; >= 1: a recorded demo of that format
  std::vector<ScriptGroup> groups;
  // Files the game read, in the order it read them (nullopt: the file was missing).
  std::vector<std::pair<std::string, std::optional<std::string>>> files;
};

struct ScriptError {
  std::string file;
  int line = 0;
  std::string reason;
  std::string message() const;  // "file:line: reason"
};

// Parses a script or demo. On failure returns nullopt and fills *error.
std::optional<Script> parse_script(std::string_view text, const std::string& filename,
                                   ScriptError* error);

// A name the format accepts for a shot or a carried file: [A-Za-z0-9._-], no leading '.'.
bool is_plain_file_name(std::string_view name);

// Key names of the format ("F1", "Escape", "KP7", "a", ...) and the codes they give.
std::optional<KeyCode> key_by_name(std::string_view name);
std::string key_name(KeyCode key);  // a name that key_by_name reads back to the same codes

// Feeds a script to a machine from inside the host's waits.
class ScriptPlayer {
 public:
  // Shots named by the script are written into shot_dir.
  ScriptPlayer(Script script, std::string shot_dir);

  // Call at the start of every host wait (the machine has already counted it). Delivers
  // the events whose trigger has come, in order. For a Key wait it goes on taking groups
  // (jumping the clock to a time trigger) until a key is in the buffer. Throws
  // ProgramExit{0} at `end`, or when a Key wait finds the script used up.
  void on_wait(Machine& m, WaitKind kind, unsigned ms);

  // Game time of the next timed group, if the next group is timed (for real-time pacing).
  std::optional<std::uint64_t> next_time() const;
  bool used_up() const;

 private:
  struct Held {
    KeyCode key;
    std::uint64_t next_repeat_ms;
  };
  std::uint64_t group_time(const ScriptGroup& g) const;
  bool due(const Machine& m, std::uint64_t end) const;
  void deliver(Machine& m, std::uint64_t now);
  void repeat_held(Machine& m, std::uint64_t until);
  std::optional<std::uint64_t> next_repeat() const;

  Script script_;
  std::string shot_dir_;
  std::size_t next_group_ = 0;
  std::vector<Held> held_;
  std::uint64_t base_ms_ = 0;  // game time of the last delivered group
};

// Records a demo while a person plays: the seed, every input as it reached the game (timed
// by wait number) and every file read. Writes the demo as it goes, so a crash keeps it.
class DemoRecorder : public InputObserver {
 public:
  // Returns nullptr and fills *error when the file cannot be created.
  static std::unique_ptr<DemoRecorder> create(const std::string& path, std::uint32_t seed,
                                              std::string* error);
  virtual void finish() = 0;  // writes `end` and closes the file
  // Like finish(), with `end` at that wait number: the run ends there on replay. Use the
  // wait in which a host ended the run, or one past the last wait when the game ended it.
  virtual void finish_at(std::uint64_t wait) = 0;
};

}  // namespace pc
