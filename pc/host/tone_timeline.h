// The speaker's changes on a real-time line, played at one constant latency behind it.
#pragma once

#include <array>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "pc/host/sdl_clock.h"
#include "pc/synth.h"

namespace pc::sdl {

// The game thread stamps each change with its game time (ms) and the real time at which that
// timeline's 0 would have been (`origin`: the chained end of the delay the change follows,
// less its game time). While the chain holds, the origin stays put: one segment of the
// timeline, whose every change the audio thread renders at the sample its game time gives
// (as the WAV does), the first one `lead` after the real time it stands for. The map from
// real time to samples is taken from the audio callbacks' own times (and moved only while
// the speaker is silent); it places each new segment. Within a segment the device's clock,
// never quite the system's, is followed by the game instead: drift() tells the game thread
// how far it has fallen out of step, and it moves its timeline (and so the origin, by a few
// microseconds at a time) to match, so that tones keep their exact lengths and gaps.
//
// The game may be busy for longer than the lead between the end of a delay and a change it
// makes at that delay's time. So the game also tells, once a delay, the game time before which
// it makes no more changes (the end of the delay it begins); a callback whose samples reach
// past it waits for the game, up to `wait`, rather than play a change late. Its samples are
// still due much later (the device's own buffer), so the wait costs nothing audible.
class ToneTimeline {
 public:
  static constexpr std::chrono::milliseconds kLead{9};
  static constexpr std::chrono::milliseconds kWait{12};

  explicit ToneTimeline(Clock::duration lead = kLead, Clock::duration wait = kWait)
      : lead_(lead), wait_(wait) {}

  // Game thread. When the audio thread has not taken changes for a long time the oldest go.
  void push(Clock::time_point origin, std::uint64_t ms, unsigned hz);
  // Game thread: where the game's timeline stands now, told once a delay, and the game time
  // before which no more changes come (none: unknown).
  void follow(Clock::time_point origin, std::optional<std::uint64_t> until = std::nullopt);
  // How far the device's clock is ahead of the game's timeline (behind when negative).
  Clock::duration drift() const { return std::chrono::nanoseconds(drift_ns_.load()); }

  // Audio thread: the next n samples of synth into out, for a callback that came at now.
  // While paused the output is silent; the game's tone plays on when the pause ends.
  void render(SquareSynth& synth, float* out, std::size_t n, Clock::time_point now, bool paused);

  // Audio thread: how often the map was moved.
  unsigned long reanchors() const { return reanchors_; }
  // How often a callback has begun to wait for the game.
  unsigned long waits() const { return waits_.load(); }

 private:
  struct Change {
    Clock::time_point origin;
    std::uint64_t ms;
    unsigned hz;
  };
  static constexpr std::size_t kQueue = 512;
  static constexpr std::size_t kWindow = 512;      // callbacks the map's error is judged over
  static constexpr std::size_t kShortWindow = 32;  // and the same for a gross error
  static constexpr std::size_t kDriftWindow = 64;  // callbacks the drift is judged over

  // The callback's position against the map: moves the map when due.
  void follow_clock(const SquareSynth& synth, Clock::time_point now);
  std::int64_t sample_of(Clock::time_point t, int rate) const;
  std::int64_t sample_of(const Change& c, int rate);
  // The segment the origin belongs to, started if it is a new one.
  void view(Clock::time_point origin, int rate);
  // The callback's position against the segment: the drift, and a gross error mended.
  void follow_segment(const SquareSynth& synth, Clock::time_point now);
  // Game changes into the audio thread's queue; the mutex held.
  void take();
  // Whether the game has made every change before sample end; the mutex held.
  bool told_up_to(std::int64_t end, int rate);
  // Waits for the game until it has made every change the next n samples hold.
  void await_game(const SquareSynth& synth, std::size_t n);

  Clock::duration lead_;
  Clock::duration wait_;

  std::mutex mutex_;  // guards the shared queue and the game's horizon
  std::condition_variable told_;
  static constexpr std::uint64_t kNoHorizon = UINT64_MAX;
  std::uint64_t horizon_ms_ = kNoHorizon;  // no change comes before this game time
  std::uint64_t given_up_ = kNoHorizon;    // the horizon a wait timed out on
  std::atomic<std::int64_t> origin_ns_{kNoOrigin};
  std::atomic<std::int64_t> drift_ns_{0};
  std::atomic<unsigned long> waits_{0};
  static constexpr std::int64_t kNoOrigin = INT64_MIN;
  std::array<Change, kQueue> shared_{};
  std::size_t shared_head_ = 0, shared_count_ = 0;

  // Audio thread only.
  std::array<Change, kQueue> pending_{};
  std::array<ToneAt, kQueue> block_{};  // the changes of one callback, for the renderer
  std::size_t pending_head_ = 0, pending_count_ = 0;
  bool anchored_ = false;
  Clock::time_point base_time_{};
  std::int64_t base_sample_ = 0;
  bool have_segment_ = false;
  bool segment_played_ = false;         // a change has been rendered at the segment's place
  Clock::time_point segment_origin_{};  // as last seen, following the game's small moves
  std::int64_t segment_sample_ = 0;     // the sample of its game time 0
  std::array<std::int64_t, kDriftWindow> drifts_{};
  std::size_t drift_count_ = 0;
  std::size_t far_count_ = 0;  // callbacks in a row whose window's best was far out
  std::array<std::int64_t, kWindow> errors_{};
  std::size_t error_count_ = 0;
  unsigned hz_ = 0;  // the game's tone, paused or not
  bool paused_ = false;
  unsigned long reanchors_ = 0;
};

// How far the game moves its timeline in a delay of the given length for a drift of the
// device's clock: a thousandth of the delay (enough for any device's clock, far under what
// pacing can show) up to 100 us, and nothing within a dead band.
Clock::duration timeline_step(Clock::duration drift, Clock::duration delay);

}  // namespace pc::sdl
