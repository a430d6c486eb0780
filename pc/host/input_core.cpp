#include "pc/host/input_core.h"

#include <algorithm>

namespace pc {

HostKey InputCore::key_down(Machine& m, int place, KeyModifiers mods, char layout,
                            std::uint64_t now_ms) {
  const HostKey own = host_key_at(place, mods);
  // Nothing reaches the game while it is paused. The key that ends a pause of the Pause key
  // is the PC's: it only ends the pause. Modifiers do not end it (Alt+Tab, say).
  const bool modifier = modifier_at(place) || place == kModeSwitchKey;
  const bool ends_pause = key_paused_ && own == HostKey::None && !modifier;
  const std::optional<KeyCode> key = to_game() ? key_at(place, mods, layout) : std::nullopt;
  // Every press ends the repeat of the key held before, the host's own keys too.
  keys_.press(place, own == HostKey::None ? key : std::nullopt, now_ms);
  if (ends_pause) {
    key_paused_ = false;
    return HostKey::None;
  }
  switch (own) {
    case HostKey::None:
      break;
    case HostKey::ReleaseMouse:
      let_go_ = true;
      return own;
    case HostKey::Pause:
      key_paused_ = !key_paused_;  // pressed again, it is the key that ends the pause
      return own;
    case HostKey::ToggleFullscreen:
    case HostKey::Screenshot:
      return own;
  }
  if (key) m.push_key(*key);
  return HostKey::None;
}

void InputCore::key_up(int place) {
  keys_.release(place);
}

void InputCore::motion(Machine& m, int dx, int dy) {
  if (!scripted_ && held_ && !menu_ && paused() == Paused::No) m.add_mouse_motion(dx, dy);
}

void InputCore::button(Machine& m, int bit, bool down) {
  if (scripted_ || bit == 0) return;
  if (down) {
    // A click takes back a pointer the player let go; it never reaches the game (nor does
    // its release, as the game never had it).
    if (!held_) {
      let_go_ = false;
      return;
    }
    buttons_ |= bit;
  } else {
    buttons_ &= ~bit;
  }
  if (held_) send_buttons(m);
}

void InputCore::pointer_held(Machine& m, bool held) {
  if (held == held_) return;
  held_ = held;
  if (!held) {
    buttons_ = 0;
    send_buttons(m);
  }
}

void InputCore::focus(bool focused) {
  focused_ = focused;
  if (focused) {
    focus_lost_ = false;
    let_go_ = false;
  } else {
    focus_lost_ = true;
    keys_.stop();  // the keys held now belong to another window
  }
}

void InputCore::visible(bool shown) {
  hidden_ = !shown;
}

void InputCore::pad_added(int pad) {
  pad_map_.added(pad);
}

void InputCore::pad_removed(int pad) {
  pad_map_.removed(pad);
}

void InputCore::pad_button(Machine& m, int pad, PadButton b, bool down, std::uint64_t now_ms) {
  const PadRequest request = pad_map_.button(m, pad, b, down, PadState{now_ms, to_game(), menu_});
  if (request.pressed && key_paused_)
    key_paused_ = false;  // a button ends a pause of the Pause key, and goes no further
  else if (request.pause)
    key_paused_ = true;
  if (!request.note.empty()) note_ = request.note;
}

void InputCore::pad_axis(int pad, PadAxis a, int value) {
  pad_map_.axis(pad, a, value);
}

void InputCore::wait_begins(const Machine& m, WaitKind kind) {
  if (kind == WaitKind::Key) {
    menu_ = true;
    menu_reads_ = m.motion_reads();
  } else if (menu_ && m.motion_reads() != menu_reads_) {
    menu_ = false;
  }
}

void InputCore::pause_begins(Machine& m) {
  keys_.stop();
  pad_map_.stop();  // what the pads hold counts again only once play goes on
  buttons_ = 0;
  send_buttons(m);
}

void InputCore::update(Machine& m, std::uint64_t now_ms) {
  const KeyRepeats due = keys_.take_due(now_ms);
  for (int i = 0; i < due.count; ++i) m.push_key(due.code);
  const PadState state{now_ms, to_game(), menu_};
  pad_map_.update(m, state);
  send_buttons(m);
  if (state.to_game) pad_map_.deliver_repeats(m, now_ms);
}

std::optional<std::uint64_t> InputCore::next_due() const {
  const std::optional<std::uint64_t> key = keys_.next_due();
  const std::optional<std::uint64_t> pad = pad_map_.next_due();
  if (key && pad) return std::min(*key, *pad);
  return key ? key : pad;
}

InputCore::Paused InputCore::paused() const {
  if (key_paused_) return Paused::Key;
  if (focus_lost_ || hidden_) return Paused::Away;
  return Paused::No;
}

bool InputCore::wants_pointer() const {
  // Deliberate: a pause of the Pause key lets the pointer go as well, since motion made
  // during the pause would otherwise steer the ship the moment play goes on.
  return !scripted_ && focused_ && paused() == Paused::No && !menu_ && !let_go_;
}

std::string InputCore::take_note() {
  std::string note;
  note.swap(note_);
  return note;
}

void InputCore::send_buttons(Machine& m) {
  if (scripted_) return;
  m.set_buttons((held_ ? buttons_ : 0) | pad_map_.buttons());
}

}  // namespace pc
