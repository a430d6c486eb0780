#include "pc/host/web/web_speaker.h"

#include <algorithm>
#include <cmath>

#include "pc/host/web/page.h"

namespace pc::web {
namespace {

// Deliberate: the most one delay queues at once; a longer one goes on silent, so one wait
// never queues minutes of sound (the game holds no tone through such a delay).
constexpr std::uint64_t kMaxQueuedSeconds = 30;

}  // namespace

WebSpeaker::WebSpeaker(int rate, int volume) {
  if (rate <= 0) return;
  synth_ = std::make_unique<SquareSynth>(rate);
  synth_->set_volume(speaker_peak(volume));
}

void WebSpeaker::set_volume(int volume) {
  if (!synth_) return;
  apply_changes();  // what was set before now sounds at the old volume
  synth_->set_volume(speaker_peak(volume));
}

std::uint64_t WebSpeaker::timeline_sample(std::uint64_t ms) const {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(tone_sample(ms, synth_->rate())) +
                                    offset_);
}

void WebSpeaker::apply_changes() {
  for (const ToneChange& c : pending_) {
    render_to(timeline_sample(c.ms));
    synth_->set_tone(c.hz);
  }
  pending_.clear();
}

void WebSpeaker::change(std::uint64_t ms, unsigned hz) {
  tone_ = hz;
  if (synth_) pending_.push_back(ToneChange{ms, hz});
}

void WebSpeaker::render_to(std::uint64_t sample) {
  if (sample <= synth_->position()) return;
  const std::size_t n = static_cast<std::size_t>(sample - synth_->position());
  const std::size_t at = samples_.size();
  samples_.resize(at + n);
  synth_->render(samples_.data() + at, n);
}

void WebSpeaker::flush() {
  if (!samples_.empty()) zx_audio_play(samples_.data(), static_cast<int>(samples_.size()));
  samples_.clear();
}

void WebSpeaker::play_until(std::uint64_t ms) {
  if (!synth_) return;
  apply_changes();
  const std::uint64_t end = timeline_sample(ms);
  const std::uint64_t most =
      synth_->position() + kMaxQueuedSeconds * static_cast<std::uint64_t>(synth_->rate());
  if (end > most) {
    // The rest of a very long delay is left out: the timeline closes up behind it.
    offset_ -= static_cast<std::int64_t>(end - most);
    render_to(most);
  } else {
    render_to(end);
  }
}

void WebSpeaker::sound_on(double real_ms) {
  if (!synth_ || real_ms <= 0) return;
  apply_changes();
  carry_ += real_ms * synth_->rate() / 1000.0;
  const double whole = std::floor(carry_);
  carry_ -= whole;
  offset_ += static_cast<std::int64_t>(whole);
  render_to(synth_->position() + static_cast<std::uint64_t>(whole));
  flush();
}

}  // namespace pc::web
