#include "pc/host/tone_timeline.h"

#include <algorithm>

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

void ToneTimeline::push(Clock::time_point stamp, unsigned hz) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (shared_count_ == kQueue) {  // the oldest change is long past: a later one overrides it
    shared_head_ = (shared_head_ + 1) % kQueue;
    --shared_count_;
  }
  shared_[(shared_head_ + shared_count_) % kQueue] = Change{stamp, hz};
  ++shared_count_;
}

std::int64_t ToneTimeline::sample_of(Clock::time_point t, int rate) const {
  return base_sample_ + samples(t - base_time_, rate);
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
  if (error_count_ < kWindow || hz_ != 0 || pending_count_ != 0) return;
  const std::int64_t best = *std::max_element(errors_.begin(), errors_.end());
  if (best >= -rate / 1000 && best <= rate / 1000) return;
  base_sample_ += best;
  error_count_ = 0;
  ++reanchors_;
}

void ToneTimeline::render(SquareSynth& synth, float* out, std::size_t n, Clock::time_point now,
                          bool paused) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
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
  follow_clock(synth, now);
  if (paused != paused_) {
    paused_ = paused;
    synth.set_tone(paused ? 0 : hz_);
  }
  std::size_t done = 0;
  while (done < n) {
    auto run = static_cast<std::int64_t>(n - done);
    if (pending_count_ > 0) {
      const Change& c = pending_[pending_head_];
      const std::int64_t at = sample_of(c.stamp, synth.rate());
      const auto pos = static_cast<std::int64_t>(synth.position());
      if (at < pos + run) {
        if (at <= pos) {  // now, or late: at once
          hz_ = c.hz;
          if (!paused_) synth.set_tone(hz_);
          pending_head_ = (pending_head_ + 1) % kQueue;
          --pending_count_;
          continue;
        }
        run = at - pos;
      }
    }
    synth.render(out + done, static_cast<std::size_t>(run));
    done += static_cast<std::size_t>(run);
  }
}

}  // namespace pc::sdl
