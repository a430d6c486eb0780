// A host between the machine and the real one, for the runners: it passes everything on,
// notes the wait in which the real host ended the run (where a recorded demo must end), and
// hands each change of the speaker, at its game time, to an optional listener (the WAV).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "pc/machine.h"

namespace pc {

class ExitWatch final : public Host {
 public:
  using ToneListener = std::function<void(std::uint64_t ms, unsigned hz)>;
  explicit ExitWatch(Host& inner, ToneListener on_tone = {})
      : inner_(inner), on_tone_(std::move(on_tone)) {}
  void video_mode_changed(Machine& m, bool graphics) override {
    inner_.video_mode_changed(m, graphics);
  }
  void wait(Machine& m, WaitKind kind, unsigned ms) override {
    try {
      inner_.wait(m, kind, ms);
    } catch (const ProgramExit&) {
      exit_wait_ = m.wait_count();
      throw;
    }
  }
  void speaker_changed(Machine& m, unsigned hz) override {
    if (on_tone_) on_tone_(m.clock_ms(), hz);
    inner_.speaker_changed(m, hz);
  }
  std::optional<std::uint64_t> exit_wait() const { return exit_wait_; }

 private:
  Host& inner_;
  ToneListener on_tone_;
  std::optional<std::uint64_t> exit_wait_;
};

}  // namespace pc
