// The web host: the game in a browser page. Waits suspend the program and return to the
// browser; the picture goes into a canvas at 4 : 3 with sharp pixels, the speaker through
// Web Audio, input from the page's keyboard and pointer-locked mouse, its game pads and its
// touch controls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/host/clock.h"
#include "pc/host/cpu_scaler.h"
#include "pc/host/input_core.h"
#include "pc/host/web/page.h"
#include "pc/host/web/web_speaker.h"
#include "pc/machine.h"

namespace pc {
class ScriptPlayer;
}

namespace pc::web {

using sdl::Clock;

struct WebOptions {
  ScriptPlayer* player = nullptr;  // input from a demo instead of the page
  bool fast = false;               // with a player: virtual time, as fast as the page allows
  int volume = 40;                 // 0..100
  bool mute = false;
};

// Keys the host keeps for itself, as on the desktop: Alt+Enter full screen, PrintScreen (or
// F12, which the page's Screenshot button sends) a screenshot offered for download, Ctrl+F10
// lets the pointer go, Pause stops the game until the next key. While the page is hidden or has
// lost the focus, or the browser took the pointer back, the game is paused: time stands still
// inside the wait it is in, and the page is told why.
class WebHost final : public Host {
 public:
  explicit WebHost(const WebOptions& options);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void video_mode_changed(Machine& m, bool graphics) override;
  void wait(Machine& m, WaitKind kind, unsigned ms) override;
  void speaker_changed(Machine& m, unsigned hz) override;

  // Draws what changed since the last present (called at an animation frame).
  void present();
  // The page ends the run at the next wait (as closing the window does on the desktop).
  void stop() { stopping_ = true; }

  // The host of the running program, for the page's calls; nullptr when none runs.
  static WebHost* current();

 private:
  bool paused() const { return input_.paused() != InputCore::Paused::No || pointer_lost_; }
  int pause_reason() const;  // for the page: kPausedByKey..., 0 when not paused
  void take_lock(Machine& m, bool locked);
  // Handles the input that came; holds while the game is paused. Returns how long it held.
  Clock::duration pump(Machine& m);
  void take_events(Machine& m);  // the input that came, without holding
  void take_pad_event(Machine& m, EventKind kind, const int* numbers);
  Clock::duration hold(Machine& m);
  void handle_key(Machine& m, bool down, int mods, const char* code, const char* key);
  void take_activity();  // whether the page is shown and has the focus
  std::uint64_t now_ms() const;
  void run_until(Machine& m, Clock::time_point t);
  void sleep_until(Clock::time_point t);
  void wait_input(int timeout_ms);
  // Returns to the browser now and then while the game runs without sleeping.
  void yield_if_busy();
  void wait_for_key(Machine& m);
  void fast_wait(Machine& m, WaitKind kind, unsigned ms);
  void take_screenshot(const Machine& m);
  bool needs_present(const Machine& m) const;
  void ask_present(const Machine& m);
  void delay(Machine& m, unsigned ms);
  void prescale(const Machine& m, const sdl::Area& area);

  ScriptPlayer* player_;
  bool fast_;
  Machine* machine_ = nullptr;  // the machine of the last wait
  WebSpeaker speaker_;
  sdl::DelayChain chain_;
  Clock::time_point opened_ = Clock::now();
  Clock::time_point last_return_ = Clock::now();  // when the browser last had a turn
  std::optional<Clock::time_point> frame_at_;     // the last animation frame that drew
  InputCore input_;  // the pointer counts as held while it is locked to the canvas
  int shots_ = 0;
  // The browser took the pointer back: paused until a click locks it again.
  bool pointer_lost_ = false;
  bool let_go_ = false;  // the player let the pointer go (Ctrl+F10)

  // The picture as last shown: its sharp prescale, which the page scales smooth into the
  // canvas (scaler_ says where each area of the screen lands there).
  sdl::Scaler scaler_;
  sdl::Prescale prescale_;
  std::vector<std::uint32_t> pixels_;
  std::array<std::uint32_t, 256> colours_{};
  std::array<std::uint8_t, kScreenBytes> shown_{};
  std::uint64_t colours_generation_ = ~0ull;
  std::uint64_t shown_generation_ = ~0ull;
  bool shown_graphics_ = false;
  bool stale_ = true;  // everything is drawn at the next present
  bool stopping_ = false;
};

}  // namespace pc::web
