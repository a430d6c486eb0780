// The desktop host's class, for open_sdl_host and the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pc/host/clock.h"
#include "pc/host/input_core.h"
#include "pc/host/notes.h"
#include "pc/host/sdl/sdl_audio.h"
#include "pc/host/sdl/sdl_controller.h"
#include "pc/host/sdl/sdl_events.h"
#include "pc/host/sdl/sdl_host.h"
#include "pc/host/sdl/sdl_time.h"
#include "pc/host/sdl/sdl_video.h"
#include "pc/host/sdl/sdl_x_errors.h"

namespace pc::sdl {

// SDL itself: hints, the video subsystem, and SDL_Quit at the end.
class Session {
 public:
  static std::unique_ptr<Session> start(std::string* error);
  ~Session();
  // The game's window, once open (see XErrorGuard).
  void watch(SDL_Window* window) { x_errors_.watch(window); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

 private:
  Session() = default;
  XErrorGuard x_errors_;  // from before SDL's start to after its end
};

class SdlHost final : public WindowHost {
 public:
  // How long a note is shown; a run's note at the start, longer.
  static constexpr std::chrono::milliseconds kNoteTime{2000};
  static constexpr std::chrono::milliseconds kStartNoteTime{6000};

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
  // Holds the mouse or lets it go as the input core wishes, and shows its note.
  void follow_input(Machine& m);
  // The notes over the picture and in the window's title, after a change of either the
  // notes or the pause.
  void update_notes();
  // How long SDL_WaitEventTimeout may sleep: until a present, the end of the note, the next
  // key repeat, whichever comes first (-1: until an event).
  int event_timeout(const Machine& m) const;
  void handle(Machine& m, const SDL_Event& e);
  void handle_window(const SDL_WindowEvent& e);
  void handle_key(Machine& m, const SDL_KeyboardEvent& e);
  std::uint64_t now_ms() const;  // real time since the host opened
  // The repeats that fell due, the controllers' sticks and the buttons, after the events.
  void update_input(Machine& m);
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
  // A note for a moment, over the picture and in the window's title (a screenshot's name).
  void show_note(const std::string& note, std::chrono::milliseconds time = kNoteTime);
  void end_note_if_due();
  void note_window_size();

  std::unique_ptr<Session> session_;  // first in, last out
  std::unique_ptr<Video> video_;
  std::unique_ptr<WindowEvents> events_;  // after the window, gone before it
  std::unique_ptr<Speaker> speaker_;
  InputCore input_;  // before the controllers, which hand it their input
  std::unique_ptr<Controllers> pads_;
  ScriptPlayer* player_ = nullptr;
  Time* time_ = &system_time();
  DelayChain chain_;
  Clock::time_point opened_{};
  bool presented_ = false;
  PresentPacer pacer_;
  Clock::duration present_cost_{};
  Clock::time_point presented_at_{};
  Clock::time_point pumped_{};  // the last pump of the window
  unsigned long sleeps_ = 0;
  bool closing_ = false;  // the window was closed: the run ends at the end of this pump
  bool captured_ = false;
  std::string shot_dir_;
  Notes notes_;  // on the clock of now_ms()
  NoteFont note_font_;
  std::uint64_t notes_drawn_ = 0;  // the notes' generation the video was last given
  std::string title_ = kWindowTitle;
  WindowSize windowed_;
};

}  // namespace pc::sdl
