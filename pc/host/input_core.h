// The input of every host with a screen, in one place: the keys by their place, the mouse,
// the focus, the pads, turned into what the PC's keyboard buffer, mouse and buttons get,
// with the PC's key repeat, the pauses and what the host should do with the pointer. It
// knows neither SDL nor the page: an adapter turns their events into these calls, and the
// time of each call is the caller's (a steady millisecond clock), so a test can drive it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/host/key_table.h"
#include "pc/host/pad_mapping.h"
#include "pc/host/window_title.h"
#include "pc/key_repeat.h"
#include "pc/machine.h"

namespace pc {

// A key's place past the keyboard page: the mode switch some X layouts put on AltGr. It
// only changes what other keys give.
inline constexpr int kModeSwitchKey = 257;

// The mouse buttons as the PC numbers them.
inline constexpr int kLeftButton = 1, kRightButton = 2, kMiddleButton = 4;

class InputCore {
 public:
  using Paused = sdl::Paused;

  // With `scripted`, input comes from a script: what the devices do reaches no game, but the
  // host's own keys still work.
  explicit InputCore(bool scripted = false) : scripted_(scripted) {}

  // The window had the focus or not when it opened. A window opened without it is not
  // paused (the desktop may hand the focus over later), but the pointer is not taken.
  void start_focused(bool focused) { focused_ = focused; }

  // A key went down at its place (usage id, key_table.h) with these modifiers; `layout` is
  // the key's unshifted symbol in the desktop's layout, 0 when unknown. The host's repeats
  // of a held key are not passed on: the PC's own come from here. Returns what the host
  // must do itself (full screen, screenshot, let the pointer go), or HostKey::None.
  HostKey key_down(Machine& m, int place, KeyModifiers mods, char layout, std::uint64_t now_ms);
  void key_up(int place);

  // Relative motion of the held pointer, and its buttons (kLeftButton...).
  void motion(Machine& m, int dx, int dy);
  void button(Machine& m, int bit, bool down);
  // The host holds the pointer for the game now, or no longer; letting it go lets go the
  // buttons it held.
  void pointer_held(Machine& m, bool held);

  // The window got or lost the focus; it was hidden (minimised) or shown again. Either loss
  // pauses the game until it comes back; a lost focus lets the held keys go.
  void focus(bool focused);
  void visible(bool shown);

  // Pads: plugged in, pulled out, a button pressed or let go, a stick or trigger's place.
  void pad_added(int pad);
  void pad_removed(int pad);
  void pad_button(Machine& m, int pad, PadButton b, bool down, std::uint64_t now_ms);
  void pad_axis(int pad, PadAxis a, int value);
  int pads() const { return pad_map_.count(); }

  // Every wait of the game, before the host waits: blocked for a key it is on a screen of
  // its own, where the mouse does nothing; once it reads the mouse's motion again, play is
  // on.
  void wait_begins(const Machine& m, WaitKind kind);
  // A pause holds from now: nothing held counts any more.
  void pause_begins(Machine& m);
  // After the events of a pump: the repeats that fell due, the pads' motion and fire, the
  // buttons as the game sees them.
  void update(Machine& m, std::uint64_t now_ms);
  // When the next repeat or the long press of Back falls due, if any.
  std::optional<std::uint64_t> next_due() const;

  Paused paused() const;
  // The host should hold the pointer (relative motion, hidden) now: play is on, the window
  // has the focus, nothing pauses the game and the player has not let it go.
  bool wants_pointer() const;
  bool pointer() const { return held_; }
  // A line to show for a moment (the letter chosen on a pad, "hold Back to quit"); empty
  // when there is none. Taking it clears it.
  std::string take_note();

 private:
  bool to_game() const { return !scripted_ && paused() == Paused::No; }
  void send_buttons(Machine& m);

  bool scripted_;
  KeyRepeat keys_;
  PadMapping pad_map_;
  bool focused_ = false;
  bool focus_lost_ = false;  // only a lost focus pauses: a window may start without it
  bool hidden_ = false;
  bool key_paused_ = false;  // the Pause key (or a pad's Start): until the next key press
  bool menu_ = true;
  std::uint64_t menu_reads_ = 0;  // the game's motion reads when it last blocked for a key
  bool let_go_ = false;           // the player let the pointer go (Ctrl+F10)
  bool held_ = false;             // the host holds the pointer
  int buttons_ = 0;
  std::string note_;
};

}  // namespace pc
