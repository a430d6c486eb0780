// The speaker's changes on a real-time line, played at one constant latency behind it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "pc/host/sdl_clock.h"
#include "pc/synth.h"

namespace pc::sdl {

// The game thread stamps each change with its game time (ms) and the real time at which that
// timeline's 0 would have been (`origin`: the chained end of the delay the change follows,
// less its game time). While the chain holds, the origin stays put, and the audio thread
// renders every change at the sample its game time gives (as the WAV does), placed `lead`
// after the real time it stands for. The map from real time to samples is taken from the
// audio callbacks' own times and moved only while the speaker is silent, so tones keep their
// exact lengths and gaps.
class ToneTimeline {
 public:
  static constexpr std::chrono::milliseconds kLead{9};

  explicit ToneTimeline(Clock::duration lead = kLead) : lead_(lead) {}

  // Game thread. When the audio thread has not taken changes for a long time the oldest go.
  void push(Clock::time_point origin, std::uint64_t ms, unsigned hz);

  // Audio thread: the next n samples of synth into out, for a callback that came at now.
  // While paused the output is silent; the game's tone plays on when the pause ends.
  void render(SquareSynth& synth, float* out, std::size_t n, Clock::time_point now, bool paused);

  // Audio thread: how often the map was moved.
  unsigned long reanchors() const { return reanchors_; }

 private:
  struct Change {
    Clock::time_point origin;
    std::uint64_t ms;
    unsigned hz;
  };
  static constexpr std::size_t kQueue = 512;
  static constexpr std::size_t kWindow = 512;      // callbacks the map's error is judged over
  static constexpr std::size_t kShortWindow = 32;  // and the same for a gross error

  // The callback's position against the map: moves the map when due.
  void follow_clock(const SquareSynth& synth, Clock::time_point now);
  std::int64_t sample_of(Clock::time_point t, int rate) const;
  std::int64_t sample_of(const Change& c, int rate);

  Clock::duration lead_;

  std::mutex mutex_;  // guards the shared queue only
  std::array<Change, kQueue> shared_{};
  std::size_t shared_head_ = 0, shared_count_ = 0;

  // Audio thread only.
  std::array<Change, kQueue> pending_{};
  std::array<ToneAt, kQueue> block_{};  // the changes of one callback, for the renderer
  std::size_t pending_head_ = 0, pending_count_ = 0;
  bool anchored_ = false;
  Clock::time_point base_time_{};
  std::int64_t base_sample_ = 0;
  bool have_origin_ = false;  // the sample of the last origin seen, kept
  Clock::time_point origin_{};
  std::int64_t origin_sample_ = 0;
  std::array<std::int64_t, kWindow> errors_{};
  std::size_t error_count_ = 0;
  unsigned hz_ = 0;  // the game's tone, paused or not
  bool paused_ = false;
  unsigned long reanchors_ = 0;
};

}  // namespace pc::sdl
