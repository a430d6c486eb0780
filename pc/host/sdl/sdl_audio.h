// The PC speaker through SDL's audio callback. The device is opened on a helper thread so
// that the first picture never waits for the sound system.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "pc/host/sdl/tone_timeline.h"
#include "pc/synth.h"

namespace pc::sdl {

class Speaker {
 public:
  // mute: no device is opened at all. Without a device the game plays silent, after one
  // line on standard error.
  Speaker(int volume, bool mute);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // The tone changes to hz at game time ms, on the timeline whose 0 stands for the real time
  // origin; it sounds a constant latency later (ToneTimeline::kLead).
  void set_tone(unsigned hz, Clock::time_point origin, std::uint64_t ms) {
    timeline_.push(origin, ms, hz);
  }
  // Where the game's timeline stands and the game time before which it makes no more changes
  // (see ToneTimeline::follow), and how far the device's clock has run ahead of it.
  void follow(Clock::time_point origin, std::uint64_t until) { timeline_.follow(origin, until); }
  Clock::duration drift() const { return timeline_.drift(); }
  // While paused the speaker is silent; the tone set goes on when the pause ends.
  void set_paused(bool paused) { paused_.store(paused, std::memory_order_relaxed); }
  bool paused() const { return paused_.load(std::memory_order_relaxed); }

 private:
  void open();
  static int open_thread(void* self);
  static void callback(void* self, Uint8* stream, int len);

  float peak_;
  ToneTimeline timeline_;
  std::atomic<bool> paused_{false};
  std::unique_ptr<SquareSynth> synth_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  SDL_Thread* opener_ = nullptr;  // an SDL thread, so SDL's per-thread state is freed
};

}  // namespace pc::sdl
