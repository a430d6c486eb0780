#include "pc/host/tone_timeline.h"

#include <algorithm>
#include <cstdlib>

namespace pc::sdl {
namespace {

constexpr std::int64_t kNs = 1'000'000'000;

// floor(ns * rate / 1e9) for ns >= 0, without overflow for any time a run can last.
std::int64_t down(std::int64_t ns, std::int64_t rate) {
  return ns / kNs * rate + ns % kNs * rate / kNs;
}

// The same rounded towards minus infinity for any sign.
std::int64_t samples(Clock::duration d, int rate) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  if (ns >= 0) return down(ns, rate);
  const std::int64_t m = -ns;
  const std::int64_t q = down(m, rate);
  // -floor(-x) is ceil(x): one more when the division left something over.
  const bool exact = m % kNs * rate % kNs == 0;
  return -(q + (exact ? 0 : 1));
}

}  // namespace

void ToneTimeline::push(Clock::time_point origin, std::uint64_t ms, unsigned hz) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (shared_count_ == kQueue) {  // the oldest change is long past: a later one overrides it
    shared_head_ = (shared_head_ + 1) % kQueue;
    --shared_count_;
  }
  shared_[(shared_head_ + shared_count_) % kQueue] = Change{origin, ms, hz};
  ++shared_count_;
}

std::int64_t ToneTimeline::sample_of(Clock::time_point t, int rate) const {
  return base_sample_ + samples(t - base_time_, rate);
}

Clock::duration timeline_step(Clock::duration drift, Clock::duration delay) {
  constexpr auto kDeadBand = std::chrono::microseconds(300);
  // A long delay moves no further than a segment's bound allows (see view()).
  constexpr Clock::duration kMostStep = std::chrono::microseconds(100);
  const Clock::duration step = std::min<Clock::duration>(delay / 1000, kMostStep);
  if (drift > kDeadBand) return -step;
  if (drift < -kDeadBand) return step;
  return {};
}

void ToneTimeline::follow(Clock::time_point origin, std::optional<std::uint64_t> until) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    origin_ns_.store(
        std::chrono::duration_cast<std::chrono::nanoseconds>(origin.time_since_epoch()).count());
    horizon_ms_ = until.value_or(kNoHorizon);
  }
  told_.notify_one();
}

void ToneTimeline::view(Clock::time_point origin, int rate) {
  // The game moves its timeline by microseconds to follow the device; more is a new segment
  // (a restart, a pause, a key waited for).
  constexpr auto kSame = std::chrono::milliseconds(2);
  if (have_segment_ && origin - segment_origin_ < kSame && segment_origin_ - origin < kSame) {
    segment_origin_ = origin;
    return;
  }
  segment_origin_ = origin;
  segment_sample_ = sample_of(origin, rate);
  have_segment_ = true;
  segment_played_ = false;
  drift_count_ = 0;
  far_count_ = 0;
  drift_ns_.store(0);
}

std::int64_t ToneTimeline::sample_of(const Change& c, int rate) {
  view(c.origin, rate);
  return segment_sample_ + static_cast<std::int64_t>(tone_sample(c.ms, rate));
}

void ToneTimeline::follow_segment(const SquareSynth& synth, Clock::time_point now) {
  const int rate = synth.rate();
  const std::int64_t told = origin_ns_.load();
  if (told != kNoOrigin) view(Clock::time_point(std::chrono::nanoseconds(told)), rate);
  if (!have_segment_) return;
  // Where the callback's first sample is against where the segment puts the game's now, less
  // the lead: 0 in step, above 0 when the device runs ahead. The best of a window is the
  // device's own clock, wake-up lateness left out.
  const auto pos = static_cast<std::int64_t>(synth.position());
  const std::int64_t lead = samples(lead_, rate);
  drifts_[drift_count_ % kDriftWindow] =
      pos + lead - (segment_sample_ + samples(now - segment_origin_, rate));
  ++drift_count_;
  if (drift_count_ < kDriftWindow) return;
  const std::int64_t best = *std::max_element(drifts_.begin(), drifts_.end());
  const bool far = best > lead / 2 || best < -lead / 2;
  far_count_ = far ? far_count_ + 1 : 0;
  // A burst of early callbacks after a hiccup of the sound server leaves one window's best far
  // out for as long as it is in the window; only a longer run is the device's own clock. A
  // segment nothing has played on yet moves at once.
  if (far && (!segment_played_ || far_count_ > 2 * kDriftWindow)) {
    // Far out for good (the device stalled, or buffers more): the segment moves.
    segment_sample_ += best;
    drift_count_ = 0;
    far_count_ = 0;
    drift_ns_.store(0);
    return;
  }
  drift_ns_.store(best * kNs / rate);
}

void ToneTimeline::follow_clock(const SquareSynth& synth, Clock::time_point now) {
  const int rate = synth.rate();
  const auto pos = static_cast<std::int64_t>(synth.position());
  if (!anchored_) {
    base_time_ = now;
    base_sample_ = pos + samples(lead_, rate);
    anchored_ = true;
    return;
  }
  // How far the callback's first sample is from where the map puts it: 0 for a callback on
  // time, below 0 for a late one. The best of a window is the device's own clock.
  errors_[error_count_ % kWindow] = pos + samples(lead_, rate) - sample_of(now, rate);
  ++error_count_;
  const auto best_of = [&](std::size_t last) {
    std::int64_t best = errors_[(error_count_ - 1) % kWindow];
    for (std::size_t i = 1; i < last; ++i)
      best = std::max(best, errors_[(error_count_ - 1 - i) % kWindow]);
    return best;
  };
  std::int64_t best = 0;
  const std::int64_t lead = samples(lead_, rate);
  if (error_count_ >= kShortWindow && std::abs(best = best_of(kShortWindow)) > lead / 2) {
    // Far off (the device stalled, or started late): changes would be lost, so at once.
  } else if (error_count_ >= kWindow && hz_ == 0 && pending_count_ == 0) {
    best = best_of(kWindow);
    // Callbacks later than the map leave less time for a change to arrive, so that side is
    // corrected sooner; earlier ones only add to the latency.
    if (best >= -rate * 3 / 2000 && best <= rate * 3 / 1000) return;
  } else {
    return;
  }
  base_sample_ += best;
  error_count_ = 0;
  ++reanchors_;
}

void ToneTimeline::take() {
  for (; shared_count_ > 0; --shared_count_) {
    if (pending_count_ == kQueue) {
      pending_head_ = (pending_head_ + 1) % kQueue;
      --pending_count_;
    }
    pending_[(pending_head_ + pending_count_) % kQueue] = shared_[shared_head_];
    ++pending_count_;
    shared_head_ = (shared_head_ + 1) % kQueue;
  }
}

bool ToneTimeline::told_up_to(std::int64_t end, int rate) {
  if (horizon_ms_ == kNoHorizon || horizon_ms_ == given_up_) return true;
  const std::int64_t told = origin_ns_.load();
  if (told != kNoOrigin) view(Clock::time_point(std::chrono::nanoseconds(told)), rate);
  if (!have_segment_) return true;
  const std::int64_t horizon =
      segment_sample_ + static_cast<std::int64_t>(tone_sample(horizon_ms_, rate));
  // Further behind than a wait makes up (a key waited for, a stall), nothing is waited for.
  return horizon >= end || end - horizon > samples(wait_, rate);
}

void ToneTimeline::await_game(const SquareSynth& synth, std::size_t n) {
  const auto end = static_cast<std::int64_t>(synth.position() + n);
  std::unique_lock<std::mutex> lock(mutex_);
  const auto ready = [&] { return told_up_to(end, synth.rate()); };
  if (ready()) return;
  ++waits_;
  // Timed out: the game is held up; this horizon is not waited for again.
  if (!told_.wait_for(lock, wait_, ready)) given_up_ = horizon_ms_;
  take();
}

void ToneTimeline::render(SquareSynth& synth, float* out, std::size_t n, Clock::time_point now,
                          bool paused) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    take();
  }
  follow_clock(synth, now);
  follow_segment(synth, now);
  if (paused != paused_) {
    paused_ = paused;
    synth.set_tone(paused ? 0 : hz_);
  }
  if (!paused_ && wait_ > Clock::duration::zero()) await_game(synth, n);
  // This block's changes at their samples, in order; the shared renderer plays them.
  const auto end = static_cast<std::int64_t>(synth.position() + n);
  std::size_t count = 0;
  std::int64_t last = 0;
  for (; count < pending_count_; ++count) {
    const Change& c = pending_[(pending_head_ + count) % kQueue];
    const std::int64_t at = std::max(sample_of(c, synth.rate()), last);
    if (at > end) break;
    block_[count] = ToneAt{static_cast<std::uint64_t>(at), paused_ ? 0u : c.hz};
    last = at;
  }
  const std::size_t applied =
      render_timeline(synth, std::span<const ToneAt>(block_.data(), count), 0, out, n);
  segment_played_ = segment_played_ || applied > 0;
  for (std::size_t i = 0; i < applied; ++i) {
    hz_ = pending_[pending_head_].hz;
    pending_head_ = (pending_head_ + 1) % kQueue;
    --pending_count_;
  }
}

}  // namespace pc::sdl
