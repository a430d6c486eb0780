/*
 * Tracks one held key and works out its repeats from the caller's clock, without a timer.
 */
#include "pc/key_repeat.h"

#include <algorithm>

namespace pc {

void KeyRepeat::press(int key, std::optional<KeyCode> code, std::uint64_t now_ms) {
  key_ = key;
  code_ = code;
  next_ms_ = now_ms + kRepeatDelayMs;
}

void KeyRepeat::release(int key) {
  if (code_ && key == key_) code_.reset();
}

void KeyRepeat::stop() {
  code_.reset();
}

KeyRepeats KeyRepeat::take_due(std::uint64_t now_ms) {
  if (!code_ || now_ms < next_ms_) return {};
  // With next_ms_ at 500 and now_ms at 700, three are due (500, 591, 682) and the next falls at
  // 773.
  const std::uint64_t due = (now_ms - next_ms_) / kRepeatPeriodMs + 1;
  next_ms_ += due * kRepeatPeriodMs;
  return KeyRepeats{*code_, static_cast<int>(std::min<std::uint64_t>(due, kKeyBufferSize))};
}

std::optional<std::uint64_t> KeyRepeat::next_due() const {
  if (!code_) return std::nullopt;
  return next_ms_;
}

}  // namespace pc
