#include "pc/host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/host/web/page.h"
#include "pc/host/web/web_keys.h"
#include "pc/host/window_geometry.h"
#include "pc/media/png.h"
#include "pc/script/player.h"

namespace pc::web {
namespace {

using std::chrono::milliseconds;

// The longest the program runs without giving the browser a turn (a kbhit loop, a demo
// played in virtual time): input and drawing stay live.
constexpr auto kBusyTurn = milliseconds(8);
// A run of delays passes without a turn of its own until the display's next refresh while the
// picture changes, and gives the browser one at least this often for its input.
constexpr auto kRunAheadPump = milliseconds(20);
// The page's animation frames are taken to come at this rate.
constexpr auto kRefresh = std::chrono::microseconds(16'667);
// Longest real-time pause a script may ask for before a key wait.
constexpr std::uint64_t kMaxPacingMs = 24ull * 60 * 60 * 1000;
// While the game waits for a key with a tone sounding, the sound is fed this often.
constexpr int kSoundFeedMs = 20;
constexpr int kTextSize = 32;

WebHost* g_current = nullptr;

// Carries the time still left over to the page's clock, so the two clocks need no common zero:
// with zx_now() at 1000 and t 5 ms ahead, the result is 1005.
double page_ms(Clock::time_point t) {
  return zx_now() + std::chrono::duration<double, std::milli>(t - Clock::now()).count();
}

}  // namespace

WebHost* WebHost::current() {
  return g_current;
}

WebHost::WebHost(const WebOptions& options)
    : player_(options.player),
      fast_(options.fast && options.player),
      speaker_(options.fast ? 0 : zx_audio_rate(), options.mute ? 0 : options.volume),
      input_(options.player != nullptr) {
  input_.start_focused(true);
  take_activity();  // a page that starts hidden or without the focus starts paused
  g_current = this;
}

WebHost::~WebHost() {
  speaker_.flush();  // the run ended in a run of delays: what they sounded still plays
  if (g_current == this) g_current = nullptr;
}

void WebHost::video_mode_changed(Machine& m, bool) {
  machine_ = &m;
  stale_ = true;
}

void WebHost::speaker_changed(Machine& m, unsigned hz) {
  speaker_.change(m.clock_ms(), hz);
}

std::uint64_t WebHost::now_ms() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<milliseconds>(Clock::now() - opened_).count());
}

void WebHost::sleep_until(Clock::time_point t) {
  speaker_.flush();
  zx_sleep_until(page_ms(t));
  last_return_ = Clock::now();
}

void WebHost::wait_input(int timeout_ms) {
  speaker_.flush();
  zx_wait_input(timeout_ms);
  last_return_ = Clock::now();
}

void WebHost::yield_if_busy() {
  if (Clock::now() - last_return_ < kBusyTurn) return;
  speaker_.flush();
  zx_sleep_until(0);  // already due: back at once, after the browser's turn
  last_return_ = Clock::now();
}

void WebHost::handle_key(Machine& m, bool down, int mods, const char* code, const char* key) {
  const int place = usage_of_code(code);
  if (place == 0) return;
  if (!down) {
    input_.key_up(place);
    return;
  }
  const KeyModifiers km = key_modifiers(mods);
  // Waiting for the click that takes the pointer back, the game gets no key (the browser's
  // second Escape would end it); the host's own keys still work.
  if (pointer_lost_ && host_key_at(place, km) == HostKey::None) return;
  switch (input_.key_down(m, place, km, layout_symbol(key), now_ms())) {
    case HostKey::ToggleFullscreen:
      zx_fullscreen_toggle();
      break;
    case HostKey::Screenshot:
      take_screenshot(m);
      break;
    case HostKey::ReleaseMouse:
      let_go_ = true;  // the player's own release pauses nothing
      zx_pointer_release();
      break;
    case HostKey::None:
    case HostKey::Pause:
      break;
  }
}

void WebHost::take_activity() {
  // A demo played in virtual time goes on whatever the page does.
  if (!fast_) input_.focus(zx_page_active() != 0);
}

void WebHost::take_lock(Machine& m, bool locked) {
  if (locked) {
    pointer_lost_ = false;
    let_go_ = false;
  } else if (!player_ && input_.pointer() && !let_go_) {
    // The browser let the pointer go (its Escape): in play the ship could not be steered,
    // so the game waits for the click that locks it again; on the game's own screens too,
    // as a lost focus pauses there (and the browser's second Escape would end the run).
    pointer_lost_ = true;
  }
  input_.pointer_held(m, locked);
}

int WebHost::pause_reason() const {
  switch (input_.paused()) {
    case InputCore::Paused::Key:
      return kPausedByKey;
    case InputCore::Paused::Away:
      return pointer_lost_ ? kPausedPointer : kPausedAway;
    case InputCore::Paused::No:
      break;
  }
  return pointer_lost_ ? kPausedPointer : 0;
}

void WebHost::take_events(Machine& m) {
  int numbers[3] = {0, 0, 0};
  char code[kTextSize];
  char key[kTextSize];
  for (;;) {
    const auto kind = static_cast<EventKind>(zx_take_event(numbers, code, key, kTextSize));
    if (kind == EventKind::None) break;
    switch (kind) {
      case EventKind::KeyDown:
      case EventKind::KeyUp:
        handle_key(m, kind == EventKind::KeyDown, numbers[0], code, key);
        break;
      case EventKind::Motion:
        // Deliberate: the pointer stays locked on the game's own screens (a browser locks it
        // again only on a click), so motion made there is dropped rather than kept.
        input_.motion(m, numbers[0], numbers[1]);
        break;
      case EventKind::Button:
        input_.button(m, numbers[0], numbers[1] != 0);
        break;
      case EventKind::Lock:
        take_lock(m, numbers[0] != 0);
        break;
      case EventKind::Activity:
        take_activity();
        break;
      case EventKind::Resize:
        stale_ = true;
        break;
      case EventKind::Sound:
        speaker_.set_volume(numbers[1] != 0 ? 0 : numbers[0]);
        break;
      case EventKind::Pad:
      case EventKind::PadButton:
      case EventKind::PadAxis:
        take_pad_event(m, kind, numbers);
        break;
      case EventKind::None:
        break;
    }
  }
  if (std::string note = input_.take_note(); !note.empty()) zx_note(note.c_str());
}

// The page's pads (the Gamepad API's standard ones, and the touch controls as one more) are
// numbers only: the layout is the input core's.
void WebHost::take_pad_event(Machine& m, EventKind kind, const int* numbers) {
  const int pad = numbers[0];
  switch (kind) {
    case EventKind::Pad:
      if (numbers[1] != 0)
        input_.pad_added(pad);
      else
        input_.pad_removed(pad);
      break;
    case EventKind::PadButton: {
      const int b = numbers[1];
      const PadButton button =
          b >= 0 && b < kPadButtons ? static_cast<PadButton>(b) : PadButton::Other;
      input_.pad_button(m, pad, button, numbers[2] != 0, now_ms());
      break;
    }
    case EventKind::PadAxis:
      if (numbers[1] >= 0 && numbers[1] < kPadAxes)
        input_.pad_axis(pad, static_cast<PadAxis>(numbers[1]),
                        std::clamp(numbers[2], -32768, 32767));
      break;
    default:
      break;
  }
}

Clock::duration WebHost::pump(Machine& m) {
  take_events(m);
  if (stopping_) throw ProgramExit{0};
  const Clock::duration held = hold(m);
  if (stopping_) throw ProgramExit{0};
  input_.update(m, now_ms());
  return held;
}

Clock::duration WebHost::hold(Machine& m) {
  if (!paused()) return {};
  const auto start = Clock::now();
  speaker_.flush();  // before the audio stands still
  zx_audio_hold(1);
  input_.pause_begins(m);
  while (paused() && !stopping_) {
    zx_paused(pause_reason());
    ask_present(m);
    wait_input(-1);
    take_events(m);
  }
  zx_paused(0);
  zx_audio_hold(0);
  chain_.reset();  // the game's time stood still: later delays count from now
  return Clock::now() - start;
}

// A deadline 100 ms off with a 40 ms pause on the way ends 140 ms after the start. The clock is
// checked after each sleep, so one that returns early only leads to another round.
void WebHost::run_until(Machine& m, Clock::time_point t) {
  for (;;) {
    t += pump(m);  // a pause stands the wait still where it was
    const auto now = Clock::now();
    if (now >= t) {
      yield_if_busy();
      return;
    }
    sleep_until(t);
  }
}

void WebHost::wait_for_key(Machine& m) {
  zx_blocked(1);
  for (;;) {
    pump(m);
    if (m.key_waiting()) {
      zx_blocked(0);
      return;
    }
    ask_present(m);
    int timeout = -1;
    if (const auto due = input_.next_due()) {
      const std::uint64_t now = now_ms();
      timeout = static_cast<int>(*due > now ? std::min<std::uint64_t>(*due - now, 1000) : 0);
    }
    if (speaker_.tone() != 0)
      timeout = timeout < 0 ? kSoundFeedMs : std::min(timeout, kSoundFeedMs);
    const auto before = Clock::now();
    wait_input(timeout);
    speaker_.sound_on(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
  }
}

// player_ is set here, because fast_ is true only with a player. Page input is not taken in this
// mode, so a key wait the script leaves unanswered ends the program.
void WebHost::fast_wait(Machine& m, WaitKind kind, unsigned ms) {
  if (stopping_) throw ProgramExit{0};
  player_->on_wait(m, kind, ms);
  if (kind == WaitKind::Key && !m.key_waiting()) throw ProgramExit{0};
  if (Clock::now() - last_return_ >= kBusyTurn) {
    ask_present(m);
    yield_if_busy();
  }
}

bool WebHost::needs_present(const Machine& m) const {
  return stale_ || m.graphics() != shown_graphics_ ||
         (m.graphics() && (m.dac_generation() != shown_generation_ || m.screen() != shown_));
}

void WebHost::ask_present(const Machine& m) {
  if (needs_present(m)) zx_request_frame();
}

// The browser shows the picture and hands over input only at a turn: a run of delays (a wipe
// drawn a step at a time, frames shorter than a refresh) takes one where a refresh falls, or
// a key repeat, and every kRunAheadPump at the latest; the rest end at once, the game's
// timeline running ahead of real time by less than a refresh. Each refresh still shows the
// picture the game held at that moment of its timeline, and the tones, stamped with the
// game's clock, keep their places.
void WebHost::delay(Machine& m, unsigned ms) {
  sdl::DelayStart d;
  d.now = Clock::now();
  d.drawn = chain_.timeline().value_or(d.now);
  d.end = chain_.next(d.now, ms);
  // A delay(0) is the game asking the machine to look around: that always takes a turn.
  d.short_delay = ms > 0;
  const auto plan = sdl::plan_delay(d, [&](Clock::time_point) {
    Clock::time_point at = sdl::next_turn(frame_at_, kRefresh, needs_present(m),
                                          std::max(d.now, d.drawn), last_return_, kRunAheadPump);
    if (const auto due = input_.next_due()) at = std::min(at, opened_ + milliseconds(*due));
    return at;
  });
  switch (plan) {
    case sdl::DelayPlan::RunAhead:
      return;
    case sdl::DelayPlan::CatchUp:
      ask_present(m);
      sleep_until(d.drawn);
      break;
    case sdl::DelayPlan::Wait:
      break;
  }
  ask_present(m);
  run_until(m, d.end);
}

void WebHost::wait(Machine& m, WaitKind kind, unsigned ms) {
  machine_ = &m;
  input_.wait_begins(m, kind);
  if (fast_) {
    fast_wait(m, kind, ms);
    return;
  }
  if (kind == WaitKind::Delay) {
    if (player_) player_->on_wait(m, kind, ms);
    speaker_.play_until(m.clock_ms() + ms);
    delay(m, ms);
    return;
  }
  ask_present(m);
  switch (kind) {
    case WaitKind::Delay:
      break;
    case WaitKind::Poll:
      if (player_) player_->on_wait(m, kind, ms);
      pump(m);
      yield_if_busy();
      break;
    case WaitKind::Key:
      if (!player_) {
        wait_for_key(m);
        chain_.reset();
        break;
      }
      if (auto t = player_->next_time(); t && *t > m.clock_ms()) {
        const auto pause = std::min<std::uint64_t>(*t - m.clock_ms(), kMaxPacingMs);
        run_until(m, Clock::now() + milliseconds(pause));
      }
      player_->on_wait(m, kind, ms);
      pump(m);
      if (!m.key_waiting()) throw ProgramExit{0};  // the script has no key to give
      break;
  }
}

void WebHost::take_screenshot(const Machine& m) {
  const std::string png =
      encode_indexed_png(m.screen().data(), kScreenWidth, kScreenHeight, m.dac().data());
  // A failed encoding offers no file and uses up no number.
  if (png.empty()) return;
  char name[32];
  std::snprintf(name, sizeof name, "%s-%04d.png", ZX_NAME, ++shots_);
  zx_offer_file(name, png.data(), png.size());
}

// Fills the area of the prescaled picture that shows `area` of the game's screen, each pixel
// a block of a x b.
void WebHost::prescale(const Machine& m, const sdl::Area& area) {
  const int a = prescale_.a, b = prescale_.b;
  const std::size_t pitch = static_cast<std::size_t>(kScreenWidth) * a;
  const std::size_t x0 = static_cast<std::size_t>(area.x0) * a;
  const std::size_t len = static_cast<std::size_t>(area.x1 - area.x0) * a;
  for (int y = area.y0; y < area.y1; ++y) {
    std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * b * pitch + x0;
    if (m.graphics()) {
      const std::uint8_t* src = m.screen().data() + y * kScreenWidth;
      std::uint32_t* out = row;
      for (int x = area.x0; x < area.x1; ++x, out += a) std::fill_n(out, a, colours_[src[x]]);
    } else {
      std::fill_n(row, len, 0xFF000000u);
    }
    for (int r = 1; r < b; ++r) std::copy_n(row, len, row + static_cast<std::size_t>(r) * pitch);
  }
}

void WebHost::present() {
  if (!machine_) return;
  const Machine& m = *machine_;
  frame_at_ = Clock::now();  // an animation frame: the display's refreshes fall on its grid
  int size[2] = {0, 0};
  zx_canvas_size(size);
  const int w = size[0], h = size[1];
  if (w != scaler_.width() || h != scaler_.height()) {
    prescale_ = sdl::prescale_for(sdl::Rect{0, 0, w, h});
    scaler_.configure(w, h, prescale_);  // where each area of the screen lands
    pixels_.assign(
        static_cast<std::size_t>(kScreenWidth) * prescale_.a * kScreenHeight * prescale_.b,
        0xFF000000u);
    stale_ = true;
  }
  if (m.dac_generation() != colours_generation_) {
    // The canvas takes bytes in the order red, green, blue, alpha.
    dac_pixels(m.dac(), PixelOrder{0, 8, 16}, colours_);
    colours_generation_ = m.dac_generation();
  }
  const bool full =
      stale_ || m.graphics() != shown_graphics_ || m.dac_generation() != shown_generation_;
  std::array<sdl::Area, sdl::kMaxChangedAreas> changed;
  int n = 0;
  if (full) {
    changed[n++] = sdl::Area{0, 0, kScreenWidth, kScreenHeight};
  } else if (m.graphics()) {
    n = sdl::changed_areas(shown_.data(), m.screen().data(), changed);
  }
  // The page scales: the program fills only the prescaled picture's changed blocks.
  std::array<int, 8 * sdl::kMaxChangedAreas> areas;
  int drawn = 0;
  for (int i = 0; i < n; ++i) {
    const sdl::Area out = full ? sdl::Area{0, 0, w, h} : scaler_.cover(changed[i]);
    if (out.empty()) continue;
    prescale(m, changed[i]);
    const sdl::Area& c = changed[i];
    const int at = 4 * drawn, to = 4 * (n + drawn);
    areas[at] = c.x0 * prescale_.a;
    areas[at + 1] = c.y0 * prescale_.b;
    areas[at + 2] = c.x1 * prescale_.a;
    areas[at + 3] = c.y1 * prescale_.b;
    areas[to] = out.x0;
    areas[to + 1] = out.y0;
    areas[to + 2] = out.x1;
    areas[to + 3] = out.y1;
    ++drawn;
  }
  if (drawn > 0) {
    // The output areas follow the n picture areas: close the gap of those left out.
    if (drawn < n) std::copy_n(areas.begin() + 4 * n, 4 * drawn, areas.begin() + 4 * drawn);
    zx_draw(pixels_.data(), kScreenWidth * prescale_.a, kScreenHeight * prescale_.b, w, h,
            areas.data(), drawn);
  }
  shown_ = m.screen();
  shown_generation_ = m.dac_generation();
  shown_graphics_ = m.graphics();
  stale_ = false;
}

}  // namespace pc::web

extern "C" {

// With no host alive, before one is made or after it has ended, the call does nothing.
EMSCRIPTEN_KEEPALIVE void zx_web_present() {
  if (pc::web::WebHost* host = pc::web::WebHost::current()) host->present();
}

EMSCRIPTEN_KEEPALIVE void zx_web_stop() {
  if (pc::web::WebHost* host = pc::web::WebHost::current()) host->stop();
}

}  // extern "C"
