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

#include "pc/host/clock.h"
#include "pc/synth.h"

namespace pc::sdl {

// A change of the game's tone, stamped as ToneTimeline::push describes.
struct ToneChange {
  Clock::time_point origin;
  std::uint64_t ms;
  unsigned hz;
};

// Changes in order, in a fixed ring: when it is full the oldest goes (long past by then: a
// later change overrides it).
class ChangeRing {
 public:
  static constexpr std::size_t kSize = 512;
  void push(const ToneChange& c) {
    if (count_ == kSize) pop();
    ring_[(head_ + count_) % kSize] = c;
    ++count_;
  }
  void pop() {
    head_ = (head_ + 1) % kSize;
    --count_;
  }
  const ToneChange& operator[](std::size_t i) const { return ring_[(head_ + i) % kSize]; }
  std::size_t size() const { return count_; }
  // Every change, in order, to the end of into.
  void move_into(ChangeRing& into) {
    for (; count_ > 0; pop()) into.push(ring_[head_]);
  }

 private:
  std::array<ToneChange, kSize> ring_{};
  std::size_t head_ = 0, count_ = 0;
};

// What the game thread tells the audio thread: its changes, where its timeline stands, and
// the game time before which it makes no more changes (its horizon). All the two threads
// share but the drift, under one mutex.
class GameChanges {
 public:
  // Game thread.
  void push(const ToneChange& c);
  void follow(Clock::time_point origin, std::optional<std::uint64_t> until);

  // Where the game's timeline stands, as last told (none before the first).
  std::optional<Clock::time_point> origin() const;
  // Audio thread: the changes pushed since the last take, to the end of into.
  void take(ChangeRing& into);
  // Audio thread: unless ready(horizon) holds at once, waits up to `wait` for it and then
  // takes the changes. The horizon is none when the game told none, or when a wait for that
  // same horizon timed out before (the game is held up: it is not waited for again).
  template <class Ready>
  void await(Clock::duration wait, Ready&& ready, ChangeRing& into) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto told = [&] { return ready(horizon()); };
    if (told()) return;
    ++waits_;
    if (!told_.wait_for(lock, wait, told)) given_up_ = horizon_ms_;
    changes_.move_into(into);
  }
  // How often the audio thread has begun to wait.
  unsigned long waits() const { return waits_.load(); }

 private:
  static constexpr std::uint64_t kNoHorizon = UINT64_MAX;
  static constexpr std::int64_t kNoOrigin = INT64_MIN;
  std::optional<std::uint64_t> horizon() const;  // the mutex held

  std::mutex mutex_;
  std::condition_variable told_;
  ChangeRing changes_;
  std::uint64_t horizon_ms_ = kNoHorizon;
  std::uint64_t given_up_ = kNoHorizon;  // the horizon a wait timed out on
  std::atomic<std::int64_t> origin_ns_{kNoOrigin};
  std::atomic<unsigned long> waits_{0};
};

// How far the device's clock has run from the game's timeline within a segment, in samples:
// the best of a window of callbacks, wake-up lateness left out. The audio thread adds to it;
// the game thread reads drift().
class DriftEstimate {
 public:
  static constexpr std::size_t kWindow = 64;  // callbacks the drift is judged over
  // A burst of early callbacks after a hiccup of the sound server leaves a window's best far
  // out for as long as it is in the window; only a longer run is the device's own clock.
  static constexpr std::size_t kFarForGood = 2 * kWindow;

  void reset();
  // One callback's offset (above 0: the device ahead), with the lead in samples. Returns how
  // far the segment must move at once, if it must: when the window's best is out by more
  // than half the lead for good, or at all on a segment nothing has played on yet (played
  // false). Otherwise drift() tells the game.
  std::optional<std::int64_t> add(std::int64_t offset, std::int64_t lead, bool played, int rate);
  // How far the device's clock is ahead of the game's timeline (behind when negative).
  Clock::duration drift() const { return std::chrono::nanoseconds(drift_ns_.load()); }

 private:
  std::array<std::int64_t, kWindow> offsets_{};
  std::size_t count_ = 0;
  std::size_t far_count_ = 0;  // callbacks in a row whose window's best was far out
  std::atomic<std::int64_t> drift_ns_{0};
};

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
  void push(Clock::time_point origin, std::uint64_t ms, unsigned hz) {
    game_.push(ToneChange{origin, ms, hz});
  }
  // Game thread: where the game's timeline stands now, told once a delay, and the game time
  // before which no more changes come (none: unknown).
  void follow(Clock::time_point origin, std::optional<std::uint64_t> until = std::nullopt) {
    game_.follow(origin, until);
  }
  // How far the device's clock is ahead of the game's timeline (behind when negative).
  Clock::duration drift() const { return drift_.drift(); }

  // Audio thread: the next n samples of synth into out, for a callback that came at now.
  // While paused the output is silent; the game's tone plays on when the pause ends.
  void render(SquareSynth& synth, float* out, std::size_t n, Clock::time_point now, bool paused);

  // Audio thread: how often the map was moved.
  unsigned long reanchors() const { return reanchors_; }
  // How often a callback has begun to wait for the game.
  unsigned long waits() const { return game_.waits(); }

 private:
  static constexpr std::size_t kWindow = 512;      // callbacks the map's error is judged over
  static constexpr std::size_t kShortWindow = 32;  // and the same for a gross error

  // The callback's position against the map: moves the map when due.
  void follow_clock(const SquareSynth& synth, Clock::time_point now);
  std::int64_t sample_of(Clock::time_point t, int rate) const;
  std::int64_t sample_of(const ToneChange& c, int rate);
  // The segment the origin belongs to, started if it is a new one.
  void view(Clock::time_point origin, int rate);
  // The segment of the origin the game told last, if it told one.
  void view_told(int rate);
  // The callback's position against the segment: the drift, and a gross error mended.
  void follow_segment(const SquareSynth& synth, Clock::time_point now);
  // Whether the game has made every change before sample end, for its horizon.
  bool told_up_to(std::int64_t end, int rate, std::optional<std::uint64_t> horizon);
  // Waits for the game until it has made every change the next n samples hold.
  void await_game(const SquareSynth& synth, std::size_t n);

  Clock::duration lead_;
  Clock::duration wait_;

  GameChanges game_;     // shared with the game thread
  DriftEstimate drift_;  // read by the game thread

  // Audio thread only.
  ChangeRing pending_;
  std::array<ToneAt, ChangeRing::kSize> block_{};  // the changes of one callback, for the renderer
  bool anchored_ = false;
  Clock::time_point base_time_{};
  std::int64_t base_sample_ = 0;
  bool have_segment_ = false;
  bool segment_played_ = false;         // a change has been rendered at the segment's place
  Clock::time_point segment_origin_{};  // as last seen, following the game's small moves
  std::int64_t segment_sample_ = 0;     // the sample of its game time 0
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
