// Playing a script or demo into a machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/script/script.h"

namespace pc {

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
  // Whether a `shot` could not be written (each failure has printed one line).
  bool shot_failed() const { return shot_failed_; }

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
  bool shot_failed_ = false;
};

}  // namespace pc
