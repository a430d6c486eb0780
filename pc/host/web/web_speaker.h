// The PC speaker in the browser: the game's tone timeline rendered by the desktop's synth
// and played through Web Audio, each change at its own sample.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/machine.h"
#include "pc/synth.h"

namespace pc::web {

class WebSpeaker {
 public:
  // rate 0: the page has no audio, and nothing is rendered.
  WebSpeaker(int rate, int volume);

  // The game set the tone hz at game time ms.
  void change(std::uint64_t ms, unsigned hz);
  // The game's clock is about to run on to ms (a delay): nothing can change the tone before
  // then, so the timeline is rendered up to there.
  void play_until(std::uint64_t ms);
  // Queues what was rendered (before the browser's turn: a run of delays queues at once).
  void flush();
  // Real time went by while the game's clock stood still (it waits for a key): the tone
  // sounds on, for real_ms more.
  void sound_on(double real_ms);
  // From the samples rendered next on, as loud as the desktop's speaker at volume (0..100).
  void set_volume(int volume);
  unsigned tone() const { return tone_; }
  bool active() const { return synth_ != nullptr; }

 private:
  std::uint64_t timeline_sample(std::uint64_t ms) const;
  void apply_changes();
  void render_to(std::uint64_t sample);  // into samples_

  std::unique_ptr<SquareSynth> synth_;
  std::vector<ToneChange> pending_;
  unsigned tone_ = 0;
  // Samples the timeline gained while the game's clock stood still (less any left out).
  std::int64_t offset_ = 0;
  double carry_ = 0;  // a fraction of a sample not yet played
  std::vector<float> samples_;
};

}  // namespace pc::web
