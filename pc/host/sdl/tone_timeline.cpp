#include "pc/host/sdl/tone_timeline.h"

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

// Further out than half the lead, a change would be played late or a segment misplaced by
// more than a wake-up's jitter: the map or the segment moves at once.
bool far_out(std::int64_t best, std::int64_t lead) {
  return best > lead / 2 || best < -lead / 2;
}

// The game moves its timeline by microseconds to follow the device; a move of more is a new
// segment (a restart, a pause, a key waited for).
constexpr auto kSameSegment = std::chrono::milliseconds(2);

// A quiet map stays while its callbacks come within these of it. Callbacks later than the
// map leave less time for a change to arrive, so that side is corrected sooner; earlier ones
// only add to the latency.
constexpr auto kMapLate = std::chrono::microseconds(1500);
constexpr auto kMapEarly = std::chrono::milliseconds(3);

// The game follows the device by this fraction of each delay at most, enough for any
// device's clock and far under what pacing can show, and not within the dead band.
constexpr int kStepPerDelay = 1000;
constexpr auto kDeadBand = std::chrono::microseconds(300);
// A long delay moves no further than a segment's bound allows (see kSameSegment).
constexpr Clock::duration kMostStep = std::chrono::microseconds(100);

}  // namespace

void GameChanges::push(const ToneChange& c) {
  const std::lock_guard<std::mutex> lock(mutex_);
  changes_.push(c);
}

void GameChanges::follow(Clock::time_point origin, std::optional<std::uint64_t> until) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    origin_ns_.store(
        std::chrono::duration_cast<std::chrono::nanoseconds>(origin.time_since_epoch()).count());
    horizon_ms_ = until.value_or(kNoHorizon);
  }
  told_.notify_one();
}

std::optional<Clock::time_point> GameChanges::origin() const {
  const std::int64_t told = origin_ns_.load();
  if (told == kNoOrigin) return std::nullopt;
  return Clock::time_point(std::chrono::nanoseconds(told));
}

void GameChanges::take(ChangeRing& into) {
  const std::lock_guard<std::mutex> lock(mutex_);
  changes_.move_into(into);
}

std::optional<std::uint64_t> GameChanges::horizon() const {
  if (horizon_ms_ == kNoHorizon || horizon_ms_ == given_up_) return std::nullopt;
  return horizon_ms_;
}

void DriftEstimate::reset() {
  count_ = 0;
  far_count_ = 0;
  drift_ns_.store(0);
}

std::optional<std::int64_t> DriftEstimate::add(std::int64_t offset, std::int64_t lead, bool played,
                                               int rate) {
  offsets_[count_ % kWindow] = offset;
  ++count_;
  if (count_ < kWindow) return std::nullopt;
  const std::int64_t best = *std::max_element(offsets_.begin(), offsets_.end());
  const bool out = far_out(best, lead);
  far_count_ = out ? far_count_ + 1 : 0;
  if (out && (!played || far_count_ > kFarForGood)) {
    reset();
    return best;
  }
  drift_ns_.store(best * kNs / rate);
  return std::nullopt;
}

std::int64_t ToneTimeline::sample_of(Clock::time_point t, int rate) const {
  return base_sample_ + samples(t - base_time_, rate);
}

Clock::duration timeline_step(Clock::duration drift, Clock::duration delay) {
  const Clock::duration step = std::min<Clock::duration>(delay / kStepPerDelay, kMostStep);
  if (drift > kDeadBand) return -step;
  if (drift < -kDeadBand) return step;
  return {};
}

void ToneTimeline::view(Clock::time_point origin, int rate) {
  if (have_segment_ && origin - segment_origin_ < kSameSegment &&
      segment_origin_ - origin < kSameSegment) {
    segment_origin_ = origin;
    return;
  }
  segment_origin_ = origin;
  segment_sample_ = sample_of(origin, rate);
  have_segment_ = true;
  segment_played_ = false;
  drift_.reset();
}

void ToneTimeline::view_told(int rate) {
  if (const auto origin = game_.origin()) view(*origin, rate);
}

std::int64_t ToneTimeline::sample_of(const ToneChange& c, int rate) {
  view(c.origin, rate);
  return segment_sample_ + static_cast<std::int64_t>(tone_sample(c.ms, rate));
}

void ToneTimeline::follow_segment(const SquareSynth& synth, Clock::time_point now) {
  const int rate = synth.rate();
  view_told(rate);
  if (!have_segment_) return;
  // Where the callback's first sample is against where the segment puts the game's now, less
  // the lead: 0 in step, above 0 when the device runs ahead.
  const auto pos = static_cast<std::int64_t>(synth.position());
  const std::int64_t lead = samples(lead_, rate);
  const std::int64_t offset = pos + lead - (segment_sample_ + samples(now - segment_origin_, rate));
  // Far out for good (the device stalled, or buffers more): the segment moves.
  if (const auto move = drift_.add(offset, lead, segment_played_, rate)) segment_sample_ += *move;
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
  if (error_count_ >= kShortWindow && far_out(best = best_of(kShortWindow), lead)) {
    // Far off (the device stalled, or started late): changes would be lost, so at once.
  } else if (error_count_ >= kWindow && hz_ == 0 && pending_.size() == 0) {
    best = best_of(kWindow);
    if (best >= -samples(kMapLate, rate) && best <= samples(kMapEarly, rate)) return;
  } else {
    return;
  }
  base_sample_ += best;
  error_count_ = 0;
  ++reanchors_;
}

bool ToneTimeline::told_up_to(std::int64_t end, int rate, std::optional<std::uint64_t> horizon) {
  if (!horizon) return true;
  view_told(rate);
  if (!have_segment_) return true;
  const std::int64_t at = segment_sample_ + static_cast<std::int64_t>(tone_sample(*horizon, rate));
  // Further behind than a wait makes up (a key waited for, a stall), nothing is waited for.
  return at >= end || end - at > samples(wait_, rate);
}

void ToneTimeline::await_game(const SquareSynth& synth, std::size_t n) {
  const auto end = static_cast<std::int64_t>(synth.position() + n);
  const int rate = synth.rate();
  game_.await(
      wait_, [&](std::optional<std::uint64_t> horizon) { return told_up_to(end, rate, horizon); },
      pending_);
}

void ToneTimeline::render(SquareSynth& synth, float* out, std::size_t n, Clock::time_point now,
                          bool paused) {
  game_.take(pending_);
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
  for (; count < pending_.size(); ++count) {
    const ToneChange& c = pending_[count];
    const std::int64_t at = std::max(sample_of(c, synth.rate()), last);
    if (at > end) break;
    block_[count] = ToneAt{static_cast<std::uint64_t>(at), paused_ ? 0u : c.hz};
    last = at;
  }
  const std::size_t applied =
      render_timeline(synth, std::span<const ToneAt>(block_.data(), count), 0, out, n);
  segment_played_ = segment_played_ || applied > 0;
  for (std::size_t i = 0; i < applied; ++i) {
    hz_ = pending_[0].hz;
    pending_.pop();
  }
}

}  // namespace pc::sdl
