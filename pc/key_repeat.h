// The keyboard's own repeat of a held key, on the PC's default schedule: the key pressed
// last repeats 500 ms after its press and then every 91 ms (about 10.9 a second), until it
// is let go or another key goes down. Any input source with held keys can use one.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/machine.h"

namespace pc {

inline constexpr std::uint64_t kRepeatDelayMs = 500;
inline constexpr std::uint64_t kRepeatPeriodMs = 91;

// Repeated codes that fell due: `count` times `code`.
struct KeyRepeats {
  KeyCode code;
  int count = 0;
};

class KeyRepeat {
 public:
  // A key went down at now_ms (any steady millisecond clock). `key` names the physical key;
  // `code` is what it puts in the buffer, or nullopt for one that puts nothing (a modifier,
  // a key the host keeps): it still ends the repeat of the key held before, as on a PC.
  void press(int key, std::optional<KeyCode> code, std::uint64_t now_ms);
  void release(int key);  // only the repeating key's release matters
  void stop();            // the keys no longer count (focus lost, a pause)

  // The repeats due up to now_ms, at most a full buffer's worth (a longer gap would only
  // overflow the buffer), counted from the schedule so a late caller loses no beat.
  KeyRepeats take_due(std::uint64_t now_ms);
  // When the next repeat falls due, if a key is repeating.
  std::optional<std::uint64_t> next_due() const;

 private:
  std::optional<KeyCode> code_;
  int key_ = 0;
  std::uint64_t next_ms_ = 0;
};

}  // namespace pc
