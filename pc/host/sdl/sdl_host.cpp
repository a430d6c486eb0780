#include "pc/host/sdl/sdl_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "pc/host/sdl/sdl_host_impl.h"
#include "pc/host/sdl/sdl_input.h"
#include "pc/host/sdl/sdl_shot.h"
#include "pc/host/sdl/video_driver.h"
#include "pc/platform.h"
#include "pc/say.h"
#include "pc/script/player.h"
#include "pc/storage/files.h"
#include "pc/storage/folders.h"

namespace pc {

std::unique_ptr<WindowHost> open_sdl_host(const SdlOptions& options, ScriptPlayer* player,
                                          std::string* error) {
  return sdl::SdlHost::open(options, player, error);
}

namespace sdl {
namespace {

using std::chrono::milliseconds;

// A long wait still pumps the window this often, so it stays responsive.
constexpr auto kPumpInterval = milliseconds(15);
// Delays this short may pass without a wake-up of their own (see plan_delay); the
// window is still pumped this often, at the wake-up of a present while the picture changes.
constexpr auto kRunAheadDelay = milliseconds(4);
constexpr auto kRunAheadPump = milliseconds(20);
// The game pauses for a whole second only after a lost life.
constexpr unsigned kLostLifePauseMs = 1000;
// Longest real-time pause a script may ask for before a key wait.
constexpr std::uint64_t kMaxPacingMs = 24ull * 60 * 60 * 1000;

int button_bit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return kLeftButton;
    case SDL_BUTTON_RIGHT:
      return kRightButton;
    case SDL_BUTTON_MIDDLE:
      return kMiddleButton;
    default:
      return 0;
  }
}

}  // namespace

std::unique_ptr<Session> Session::start(std::string* error) {
  std::unique_ptr<Session> session(new Session());
  SDL_SetHint(SDL_HINT_APP_NAME, ZX_NAME);
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");                 // the game's delays set the pace
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SYSTEM_SCALE, "1");  // the desktop's pointer speed
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");       // one count per pixel of motion
  // X opens its input method in the user's locale, parsing that locale's whole compose
  // table (tens of milliseconds). Keys are read as scan codes here, never as composed text,
  // so the C locale is enough while the video starts.
  const char* lc = std::getenv("LC_ALL");
  const std::optional<std::string> saved_lc = lc ? std::optional<std::string>(lc) : std::nullopt;
  platform::set_environment("LC_ALL", "C", true);
  const int failed = SDL_Init(SDL_INIT_VIDEO);
  if (saved_lc)
    platform::set_environment("LC_ALL", saved_lc->c_str(), true);
  else
    platform::unset_environment("LC_ALL");
  if (failed != 0) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;  // SDL_Quit all the same, which SDL allows
  }
  // With no display SDL falls back to its offscreen driver, and the game would run unseen.
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const char* chosen = SDL_GetCurrentVideoDriver();
  if (!video_driver_allowed(chosen ? chosen : "", requested ? requested : "")) {
    *error = "cannot open a window: " +
             no_display_reason(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    return nullptr;
  }
  return session;
}

Session::~Session() {
  SDL_Quit();
}

std::unique_ptr<SdlHost> SdlHost::open(const SdlOptions& options, ScriptPlayer* player,
                                       std::string* error, Time* time) {
  std::unique_ptr<SdlHost> host(new SdlHost());
  if (time) host->time_ = time;
  host->opened_ = host->time_->now();
  host->session_ = Session::start(error);
  if (!host->session_) return nullptr;
  host->video_ = Video::open(options.fullscreen, options.scale, error, options.size);
  if (!host->video_) return nullptr;
  host->session_->watch(host->video_->window());
  host->video_->set_icon(options.icon);
  host->events_ = std::make_unique<WindowEvents>(host->video_->window());
  host->shot_dir_ = options.screenshot_dir;
  host->note_font_ = NoteFont{options.note_font};
  host->note_window_size();
  host->input_ = InputCore(player != nullptr);
  host->input_.start_focused(SDL_GetWindowFlags(host->video_->window()) & SDL_WINDOW_INPUT_FOCUS);
  SDL_StopTextInput();  // keys are read from key events; no input method in the way
  host->player_ = player;
  host->speaker_ = std::make_unique<Speaker>(options.volume, options.mute);
  host->pads_ =
      std::make_unique<Controllers>(options.controller_mappings, options.rumble, host->input_);
  use_precise_timers();
  if (!options.start_note.empty()) host->show_note(options.start_note, kStartNoteTime);
  return host;
}

SdlHost::~SdlHost() {
  if (captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
  // Members go in reverse order: the window and the speaker before SDL_Quit.
}

void SdlHost::video_mode_changed(Machine&, bool) {
  video_->invalidate();
}

void SdlHost::speaker_changed(Machine& m, unsigned hz) {
  // Stamped with the game's place on its timeline, not the moment it got here, so every tone
  // lasts exactly as long as the game held it.
  const std::uint64_t ms = m.clock_ms();
  const Clock::time_point at = chain_.timeline().value_or(time_->now());
  speaker_->set_tone(hz, at - milliseconds(ms), ms);
}

void SdlHost::capture(Machine& m, bool on) {
  if (on == captured_) return;
  if (on) {
    // Motion made before the mouse is held is no steering: what the system has queued of it
    // so far goes, however long a run of short delays left it unread.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
  }
  SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
  captured_ = on;
  input_.pointer_held(m, on);
}

void SdlHost::update_input(Machine& m) {
  pads_->read_axes();
  input_.update(m, now_ms());
}

Paused SdlHost::paused() const {
  return input_.paused();
}

void SdlHost::follow_input(Machine& m) {
  capture(m, input_.wants_pointer());
  if (std::string note = input_.take_note(); !note.empty()) show_note(note);
}

void SdlHost::update_notes() {
  switch (paused()) {
    case Paused::No:
      notes_.clear(NoteKind::Paused);
      break;
    case Paused::Away:
      notes_.show(NoteKind::Paused, "paused", std::nullopt);
      break;
    case Paused::Key:
      notes_.show(NoteKind::Paused, "paused: press a key", std::nullopt);
      break;
  }
  // The title keeps them too, for the desktop's task bar and dock.
  if (std::string title = window_title(paused(), notes_.text(NoteKind::Message)); title != title_) {
    title_ = std::move(title);
    SDL_SetWindowTitle(video_->window(), title_.c_str());
  }
  if (notes_.generation() == notes_drawn_) return;
  notes_drawn_ = notes_.generation();
  video_->set_notes(note_image(notes_.texts(), note_font_));
}

void SdlHost::handle_window(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      closing_ = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      input_.focus(e.event == SDL_WINDOWEVENT_FOCUS_GAINED);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      input_.visible(false);
      break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      video_->update_refresh();
      video_->invalidate();
      break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      note_window_size();
      video_->invalidate();
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      input_.visible(true);
      video_->invalidate();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      video_->invalidate();
      break;
    default:
      break;
  }
}

static_assert(SDL_SCANCODE_MODE == kModeSwitchKey);

void SdlHost::handle_key(Machine& m, const SDL_KeyboardEvent& e) {
  const int place = e.keysym.scancode;  // SDL's scan codes are the key table's places
  if (e.type == SDL_KEYUP) {
    input_.key_up(place);
    return;
  }
  if (e.repeat) return;  // the desktop's rate; the PC's own comes from the input core
  const auto mod = static_cast<std::uint16_t>(e.keysym.mod);
  switch (input_.key_down(m, place, key_modifiers(mod), layout_symbol(e.keysym.sym), now_ms())) {
    case HostKey::ToggleFullscreen:
      video_->toggle_fullscreen();
      break;
    case HostKey::Screenshot:
      take_screenshot(m);
      break;
    case HostKey::None:
    case HostKey::ReleaseMouse:  // the core no longer wants it held
    case HostKey::Pause:
      break;
  }
}

std::uint64_t SdlHost::now_ms() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<milliseconds>(time_->now() - opened_).count());
}

void SdlHost::handle(Machine& m, const SDL_Event& e) {
  if (pads_->handle(m, e, now_ms())) {
    follow_input(m);
    return;
  }
  switch (e.type) {
    case SDL_QUIT:
      closing_ = true;
      break;
    case SDL_WINDOWEVENT:
      handle_window(e.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      handle_key(m, e.key);
      break;
    case SDL_MOUSEMOTION:
      input_.motion(m, e.motion.xrel, e.motion.yrel);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      input_.button(m, button_bit(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_RENDER_TARGETS_RESET:
      video_->invalidate();
      break;
    case SDL_RENDER_DEVICE_RESET:
      video_->textures_lost();
      break;
    default:
      break;
  }
  follow_input(m);
}

WindowState SdlHost::window_state() const {
  return WindowState{video_->fullscreen(), windowed_};
}

void SdlHost::note_window_size() {
  const Uint32 flags = SDL_GetWindowFlags(video_->window());
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
  SDL_GetWindowSize(video_->window(), &windowed_.w, &windowed_.h);
}

void SdlHost::take_screenshot(const Machine& m) {
  if (shot_dir_.empty()) {
    if (player_) {
      say("no screenshot: a demo being played writes only into --out");
      show_note("no screenshot: a demo writes only into --out");
    } else {
      say("no screenshot: playing without saving, as the game's folder could not be made");
      show_note("no screenshot: playing without saving");
    }
    return;
  }
  std::string error;
  if (!make_folders(shot_dir_, &error)) {
    say("cannot write screenshots in " + shot_dir_ + ": " + error);
    show_note("no screenshot: its folder cannot be made");
    return;
  }
  const auto path = save_screenshot(m, shot_dir_);
  if (!path) {
    show_note("no screenshot: it could not be written");
    return;
  }
  std::printf("%s\n", path->c_str());
  std::fflush(stdout);
  show_note("saved " + name_part(*path));
}

void SdlHost::show_note(const std::string& note, milliseconds time) {
  notes_.show(NoteKind::Message, note, now_ms() + static_cast<std::uint64_t>(time.count()));
  update_notes();
}

void SdlHost::end_note_if_due() {
  if (notes_.expire(now_ms())) update_notes();
}

Clock::duration SdlHost::pump(Machine& m) {
  pumped_ = time_->now();
  video_->collect();
  events_->pump(pumped_, pads_->count() > 0);
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) handle(m, e);
  end_note_if_due();
  // Thrown only once the queue is drained, so SDL's event polling is left in order.
  if (closing_) throw ProgramExit{0};
  const Clock::duration held = hold(m);
  update_input(m);
  return held;
}

Clock::duration SdlHost::hold(Machine& m) {
  if (paused() == Paused::No) return {};
  const auto start = time_->now();
  speaker_->set_paused(true);
  input_.pause_begins(m);
  follow_input(m);
  update_notes();
  while (paused() != Paused::No) {
    present_if_due(m);
    SDL_Event e;
    if (time_->wait_event(&e, event_timeout(m))) {
      handle(m, e);
      while (SDL_PollEvent(&e)) handle(m, e);
    }
    end_note_if_due();
    update_notes();
    if (closing_) throw ProgramExit{0};
  }
  speaker_->set_paused(false);
  const Clock::duration held = time_->now() - start;
  chain_.shift(held);  // the game's time stood still: its timeline moves on by the pause
  follow_input(m);
  update_notes();
  return held;
}

int SdlHost::event_timeout(const Machine& m) const {
  int timeout = -1;
  const auto until = [&](Clock::time_point t) {
    const auto left = std::chrono::ceil<milliseconds>(t - time_->now()).count();
    const int ms = static_cast<int>(std::clamp<long long>(left, 1, 1000));
    timeout = timeout < 0 ? ms : std::min(timeout, ms);
  };
  if (video_->needs_present(m)) until(present_due());
  if (const auto end = notes_.next_end()) until(opened_ + milliseconds(*end));
  if (const auto due = input_.next_due()) until(opened_ + milliseconds(*due));
  return timeout;
}

Clock::time_point SdlHost::follow_speaker(const Machine& m, unsigned ms) {
  // The game's time keeps step with the sound device's clock, so that every tone stays
  // where the game put it.
  if (chain_.timeline()) chain_.shift(timeline_step(speaker_->drift(), milliseconds(ms)));
  const Clock::time_point deadline = chain_.next(time_->now(), ms);
  // No change comes before the end of this delay on the game's clock.
  const std::uint64_t end = m.clock_ms() + ms;
  speaker_->follow(*chain_.timeline() - milliseconds(end), end);
  return deadline;
}

Clock::time_point SdlHost::present_due() const {
  return pacer_.due_at();
}

void SdlHost::present_if_due(Machine& m) {
  if (!pacer_.due(time_->now()) || !video_->needs_present(m)) return;  // the cheap test first
  const auto start = time_->now();
  video_->present(m);
  const auto end = time_->now();
  pacer_.presented(end, video_->refresh_hz());
  presented_at_ = start;
  // A running estimate of what a present costs, so one is not begun too near a deadline.
  const auto took = end - start;
  present_cost_ = presented_ ? (present_cost_ * 7 + took) / 8 : took;
  presented_ = true;
}

void SdlHost::run_until(Machine& m, Clock::time_point t) {
  for (bool first = true;; first = false) {
    t += pump(m);  // a pause stands the wait still where it was
    // The frame just drawn is shown at once when a refresh allows; otherwise at the wake-up
    // that ends this delay (the start of the next), never at a wake-up of its own. A long
    // wait's own wake-ups show it too, if the present ends before the deadline.
    const auto now = time_->now();
    if (first || now + present_cost_ <= t) present_if_due(m);
    if (const auto woke = time_->now(); woke >= t) {
      chain_.woke(woke);
      return;
    }
    const auto after = time_->now();
    if (t - after > kPumpInterval + milliseconds(5)) {
      sleep(after + kPumpInterval);
      continue;
    }
    // The last sleep: the next wait, a moment away, pumps the window.
    sleep(t);
    chain_.woke(time_->now());
    return;
  }
}

void SdlHost::sleep(Clock::time_point t) {
  time_->sleep_until(t);
  ++sleeps_;
}

Clock::time_point SdlHost::next_moment(const Machine& m, Clock::time_point until) const {
  Clock::time_point at = pumped_ + kRunAheadPump;
  if (const auto end = notes_.next_end()) at = std::min(at, opened_ + milliseconds(*end));
  if (const auto due = input_.next_due()) at = std::min(at, opened_ + milliseconds(*due));
  // Asked last, and only when it counts: comparing the picture costs more than the rest.
  const auto present = pacer_.due_from();
  if (present < at && present <= until && video_->needs_present(m)) at = present;
  return at;
}

void SdlHost::catch_up() {
  const auto drawn = chain_.timeline();
  if (drawn && *drawn > time_->now()) sleep(*drawn);
}

void SdlHost::delay(Machine& m, unsigned ms) {
  DelayStart d;
  d.now = time_->now();
  d.drawn = chain_.timeline().value_or(d.now);  // before the chain moves on
  d.end = follow_speaker(m, ms);
  // A delay(0) is the game asking the machine to look around: that always reads the window.
  d.short_delay = ms > 0 && milliseconds(ms) <= kRunAheadDelay;
  switch (plan_delay(d, [&](Clock::time_point until) { return next_moment(m, until); })) {
    case DelayPlan::RunAhead:
      return;  // input is still read at every present, and at least every kRunAheadPump
    case DelayPlan::CatchUp:
      sleep(d.drawn);
      break;
    case DelayPlan::Wait:
      break;
  }
  run_until(m, d.end);
}

void SdlHost::wait_for_key(Machine& m) {
  for (;;) {
    pump(m);
    if (m.key_waiting()) return;
    present_if_due(m);
    SDL_Event e;
    if (time_->wait_event(&e, event_timeout(m))) handle(m, e);
  }
}

void SdlHost::wait(Machine& m, WaitKind kind, unsigned ms) {
  // Blocked for a key, the game is on a screen of its own where the mouse does nothing; once
  // it asks for the mouse's motion again, play is on.
  input_.wait_begins(m, kind);
  follow_input(m);
  if (kind == WaitKind::Delay && ms == kLostLifePauseMs && !player_) pads_->rumble();
  switch (kind) {
    case WaitKind::Delay: {
      if (player_) player_->on_wait(m, kind, ms);
      delay(m, ms);
      break;
    }
    case WaitKind::Poll:
      if (player_) player_->on_wait(m, kind, ms);
      catch_up();
      pump(m);
      present_if_due(m);
      break;
    case WaitKind::Key:
      catch_up();
      if (!player_) {
        wait_for_key(m);
        chain_.restart_at(time_->now());  // the timeline goes on from the key
        break;
      }
      // The script's pause before its key is game time too: it stays on the chain.
      if (auto t = player_->next_time(); t && *t > m.clock_ms()) {
        const auto pause = std::min<std::uint64_t>(*t - m.clock_ms(), kMaxPacingMs);
        run_until(m, chain_.next(time_->now(), static_cast<unsigned>(pause)));
      }
      player_->on_wait(m, kind, ms);
      pump(m);
      present_if_due(m);
      if (!m.key_waiting()) throw ProgramExit{0};  // the script has no key to give
      break;
  }
}

}  // namespace sdl
}  // namespace pc
