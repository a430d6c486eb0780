// The desktop host's class, for open_sdl_host and the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pc/host/sdl_audio.h"
#include "pc/host/sdl_clock.h"
#include "pc/host/sdl_controller.h"
#include "pc/host/sdl_host.h"
#include "pc/host/sdl_time.h"
#include "pc/host/sdl_video.h"
#include "pc/key_repeat.h"

namespace pc::sdl {

// SDL itself: hints, the video subsystem, and SDL_Quit at the end.
class Session {
 public:
  static std::unique_ptr<Session> start(std::string* error);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

 private:
  Session() = default;
};

class SdlHost final : public WindowHost {
 public:
  // time: where the host reads the clock, sleeps and waits for events (the system's when
  // null); it must outlive the host.
  static std::unique_ptr<SdlHost> open(const SdlOptions& options, ScriptPlayer* player,
                                       std::string* error, Time* time = nullptr);
  ~SdlHost() override;

  void video_mode_changed(Machine& m, bool graphics) override;
  void wait(Machine& m, WaitKind kind, unsigned ms) override;
  void speaker_changed(Machine& m, unsigned hz) override;
  WindowState window_state() const override;

  const Video& video() const { return *video_; }
  std::uint64_t presents() const { return video_->presents(); }
  bool mouse_captured() const { return captured_; }
  bool speaker_paused() const { return speaker_->paused(); }
  const Controllers& controllers() const { return *pads_; }
  // For the tests: the game's timeline, the real time of the last present, and how often
  // the host slept.
  std::optional<Clock::time_point> timeline() const { return chain_.timeline(); }
  Clock::time_point presented_at() const { return presented_at_; }
  unsigned long sleeps() const { return sleeps_; }
  void set_screenshot_dir(std::string dir) { shot_dir_ = std::move(dir); }

 private:
  SdlHost() = default;
  // Handles the events that came, then holds while the game is paused. Returns how long it
  // held (zero when the game was not paused).
  Clock::duration pump(Machine& m);
  Paused paused() const;
  // Blocks while the game is paused: the speaker silent, the mouse let go, the title saying
  // so; the window is still redrawn and the host's keys still work. Returns how long.
  Clock::duration hold(Machine& m);
  // The mouse is held only while play is on, the window has the focus, nothing pauses the
  // game and the player has not let it go.
  void update_capture(Machine& m);
  void update_title();
  // How long SDL_WaitEventTimeout may sleep: until a present, the end of the note, the next
  // key repeat, whichever comes first (-1: until an event).
  int event_timeout(const Machine& m) const;
  void handle(Machine& m, const SDL_Event& e);
  void handle_window(Machine& m, const SDL_WindowEvent& e);
  void handle_key(Machine& m, const SDL_KeyboardEvent& e);
  // Puts the held key's repeats that fell due into the buffer.
  void deliver_repeats(Machine& m);
  std::uint64_t now_ms() const;  // real time since the host opened
  void handle_button(Machine& m, const SDL_MouseButtonEvent& e);
  // The game controllers' part of the event loop.
  PadState pad_state() const;
  bool handle_pad(Machine& m, const SDL_Event& e);
  void update_pads(Machine& m);
  // The buttons of the held mouse and of the controllers, as the game sees them.
  void send_buttons(Machine& m);
  void capture(Machine& m, bool on);
  void present_if_due(Machine& m);
  // Moves the game's timeline a little towards the sound device's clock, begins a delay of
  // ms on it, and tells the speaker where it stands. Returns the delay's deadline.
  Clock::time_point follow_speaker(const Machine& m, unsigned ms);
  Clock::time_point present_due() const;
  // Pumps and presents until t, sleeping in between.
  void run_until(Machine& m, Clock::time_point t);
  // A delay of ms on the chain; a short one may return at once (see there).
  void delay(Machine& m, unsigned ms);
  // The first real moment at which something must be shown or read: a present falling due,
  // the next pump of the window, a key's or a controller's repeat, the end of the note. Exact
  // up to until; a later answer only says that it is later.
  Clock::time_point next_moment(const Machine& m, Clock::time_point until) const;
  // When the game has run ahead of real time, sleeps until real time reaches it.
  void catch_up();
  void sleep(Clock::time_point t);
  void wait_for_key(Machine& m);
  void take_screenshot(const Machine& m);
  // The window's title names the screenshot just taken, for a moment.
  void show_note(const std::string& note);
  void end_note_if_due();
  void note_window_size();

  std::unique_ptr<Session> session_;  // first in, last out
  std::unique_ptr<Video> video_;
  std::unique_ptr<Speaker> speaker_;
  std::unique_ptr<Controllers> pads_;
  ScriptPlayer* player_ = nullptr;
  Time* time_ = &system_time();
  DelayChain chain_;
  Clock::time_point opened_{};
  KeyRepeat repeat_;  // the desktop's own repeats are ignored; these take their place
  bool presented_ = false;
  PresentPacer pacer_;
  Clock::duration present_cost_{};
  Clock::time_point presented_at_{};
  Clock::time_point pumped_{};  // the last pump of the window
  unsigned long sleeps_ = 0;
  bool closing_ = false;  // the window was closed: the run ends at the end of this pump
  bool captured_ = false;
  bool focused_ = false;
  bool focus_lost_ = false;  // only a lost focus pauses: a window may start without it
  bool minimised_ = false;
  bool key_paused_ = false;       // the Pause key: until the next key press
  bool menu_ = true;              // the game blocks for keys on a screen of its own
  std::uint64_t menu_reads_ = 0;  // the game's motion reads when it last blocked for a key
  bool let_go_ = false;           // the player let the mouse go (Ctrl+F10)
  int buttons_ = 0;
  int swallowed_ = 0;  // buttons whose press only took the mouse back
  std::string shot_dir_;
  std::string note_;
  std::optional<Clock::time_point> note_until_;
  std::string title_ = kWindowTitle;
  WindowSize windowed_;
};

}  // namespace pc::sdl
