// Input scripts and demos: one text format for hand-written scripts and recorded demos, as
// the README documents it. These are the format's limits and what a script holds once read;
// reader.h reads it, player.h plays it, recorder.h writes a demo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/keys.h"

namespace pc {

inline constexpr int kDemoFormat = 1;  // newest demo format this build reads and writes
inline constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20;   // larger is refused
inline constexpr std::size_t kMaxRecordedFile = std::size_t{16} << 20;  // one file block
inline constexpr std::size_t kDataBytesPerLine = 64;  // bytes of a file on one data line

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

}  // namespace pc
