/*
 * Keeps the state of each connected pad and turns it into keys, mouse motion and button bits for
 * the machine. Events come in through added, removed, axis and button; a press acts at once, while
 * sticks, triggers and the long press of Back wait for the next update. Face buttons and the right
 * stick share one key repeater, which deliver_repeats empties, and next_due tells the caller when
 * time alone calls for more work.
 */
#include "pc/host/pad_mapping.h"

#include <algorithm>
#include <cstdlib>

namespace pc {

namespace {

constexpr int kLetters = 26;
// Starts far above the button numbers 0..16, so that the repeater can tell a stick direction from
// a button.
constexpr int kStickKey = 1000;  // the right stick's key numbers, one a direction

int sign(int v) {
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Compares squares to avoid a root. They are 64-bit because a stick in the corner, -32768 both
// ways, sums to 2147483648, one more than a 32-bit int holds.
bool beyond(int x, int y, int threshold) {
  const long long r = threshold;
  return static_cast<long long>(x) * x + static_cast<long long>(y) * y > r * r;
}

KeyCode letter_key(int i) {
  const char c = static_cast<char>('A' + i);
  return KeyCode{static_cast<std::uint8_t>(c), scan_of_char(c)};
}

int index(PadButton b) {
  return static_cast<int>(b);
}

}  // namespace

Way eight_way(int x, int y) {
  if (x == 0) return Way{0, sign(y)};
  // This is the slope times 100, not an angle: 41 and 240 stand for the tangents of 22.5 and 67.5
  // degrees. For (100, -50) it is 50, so the result is the diagonal (1, -1). x is not 0 here, as
  // the division needs.
  const long long angle = std::llabs(100ll * y / x);
  if (angle <= 41) return Way{sign(x), 0};
  if (angle <= 240) return Way{sign(x), sign(y)};
  return Way{0, sign(y)};
}

KeyCode fire_key(Way w) {
  static constexpr KeyCode kKeys[3][3] = {
      {{'7', scan::kHome}, {'8', scan::kUp}, {'9', scan::kPgUp}},
      {{'4', scan::kLeft}, {}, {'6', scan::kRight}},
      {{'1', scan::kEnd}, {'2', scan::kDown}, {'3', scan::kPgDn}},
  };
  // Adding 1 maps -1..1 to the indexes 0..2; up, (0, -1), is row 0, column 1, the '8'. No
  // direction gives an empty key code, so callers check for it first.
  return kKeys[w.dy + 1][w.dx + 1];
}

// The pointer holds only until pads_ gains or loses an entry.
PadMapping::Pad* PadMapping::find(int pad) {
  const auto it =
      std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == pad; });
  return it == pads_.end() ? nullptr : &*it;
}

// A pad reported twice keeps its state and gets no second entry.
void PadMapping::added(int pad) {
  if (!find(pad)) pads_.push_back(Pad{pad, {}, {}});
}

void PadMapping::removed(int pad) {
  const auto it =
      std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == pad; });
  if (it == pads_.end()) return;
  pads_.erase(it);
  // Its held keys are let go; the sticks and triggers of the rest are read afresh.
  repeat_.stop();
  // The time of the press is kept without its pad, so the removal of any known pad cancels the
  // long press.
  back_since_.reset();
}

void PadMapping::axis(int pad, PadAxis a, int value) {
  if (Pad* p = find(pad)) p->axes[static_cast<std::size_t>(a)] = value;
}

bool PadMapping::held(PadButton b) const {
  return std::any_of(pads_.begin(), pads_.end(),
                     [&](const Pad& p) { return p.down[static_cast<std::size_t>(b)]; });
}

// Each axis is chosen on its own, so x and y may come from different pads. On a tie the earlier
// pad wins.
int PadMapping::axis(PadAxis a) const {
  int best = 0;
  for (const Pad& p : pads_) {
    const int v = p.axes[static_cast<std::size_t>(a)];
    if (std::abs(v) > std::abs(best)) best = v;
  }
  return best;
}

PadRequest PadMapping::button(Machine& m, int pad, PadButton b, bool down, const PadState& s) {
  PadRequest request;
  // PadButton::Other has no place in the down array and must not index it.
  if (index(b) < 0 || index(b) >= kPadButtons) {
    request.pressed = down;  // still a press that ends a pause
    return request;
  }
  // Stored even while input does not reach the game, so that update sees what is held once play
  // goes on.
  if (Pad* p = find(pad)) p->down[static_cast<std::size_t>(index(b))] = down;
  if (down) {
    press(m, b, s, &request);
  } else {
    repeat_.release(index(b));
    if (b == PadButton::Back) back_since_.reset();
  }
  return request;
}

void PadMapping::press(Machine& m, PadButton b, const PadState& s, PadRequest* request) {
  // Set before the test of to_game, because a press during a pause must still be reported.
  request->pressed = true;
  if (!s.to_game) return;
  if (b == PadButton::Back) {
    back_since_ = s.now_ms;
    request->note = "hold Back to quit";
    return;
  }
  if (s.screen) {
    const auto function_key = [&](int n) { m.push_key(extended(scan::function_key(n))); };
    switch (b) {
      case PadButton::X:
        function_key(1);
        break;
      case PadButton::Y:
        function_key(2);
        break;
      case PadButton::B:
        function_key(3);
        break;
      case PadButton::A:
        function_key(4);
        break;
      case PadButton::LeftShoulder:
      case PadButton::RightShoulder:
        function_key(5);
        break;
      case PadButton::Start:
        m.push_key(kEnterKey);
        break;
      case PadButton::Up:
      case PadButton::Down:
        // Down adds 25 instead of subtracting 1, so the remainder is never negative: from A, (0 +
        // 25) % 26 gives Z.
        letter_ = (letter_ + (b == PadButton::Up ? 1 : kLetters - 1)) % kLetters;
        request->note = std::string("letter ") + static_cast<char>('A' + letter_);
        break;
      case PadButton::Right:
        m.push_key(letter_key(letter_));
        break;
      case PadButton::Left:
        m.push_key(kSpaceKey);
        break;
      default:
        break;
    }
    return;
  }
  Way w;
  switch (b) {
    case PadButton::A:
      w = Way{0, 1};
      break;
    case PadButton::B:
      w = Way{1, 0};
      break;
    case PadButton::X:
      w = Way{-1, 0};
      break;
    case PadButton::Y:
      w = Way{0, -1};
      break;
    case PadButton::Start:
      request->pause = true;
      return;
    default:
      // Other buttons fire nothing here; update reads the shoulders and the d-pad from the held
      // state.
      return;
  }
  const KeyCode key = fire_key(w);
  m.push_key(key);
  repeat_.press(index(b), key, s.now_ms);
}

// The pads' stored state stays. With fire_way_ cleared, a stick still held over counts as a new
// direction at the next update and fires again.
void PadMapping::stop() {
  repeat_.stop();
  fire_way_ = Way{};
  buttons_ = 0;
  back_since_.reset();
}

void PadMapping::update(Machine& m, const PadState& s) {
  const bool new_read = m.motion_reads() != motion_reads_;
  // Noted before the early return, so that a read made during a pause does not cause motion
  // afterwards.
  motion_reads_ = m.motion_reads();
  if (!s.to_game) {
    stop();
    return;
  }
  int bits = 0;
  // Bit 2 is the right mouse button and bit 1 the left.
  if (held(PadButton::LeftShoulder) || axis(PadAxis::LeftTrigger) > kTriggerThreshold) bits |= 2;
  if (axis(PadAxis::RightTrigger) > kTriggerThreshold) bits |= 1;
  buttons_ = s.screen ? 0 : bits;  // the game's own screens read no buttons

  // Steering: one stick's worth of motion for each read of the game, so the counts the game
  // sees always have the stick's ratio.
  if (new_read) {
    // Opposite directions cancel to 0. Any d-pad direction takes the place of the stick's motion.
    const int dpad_x = held(PadButton::Right) - held(PadButton::Left);
    const int dpad_y = held(PadButton::Down) - held(PadButton::Up);
    if (dpad_x != 0 || dpad_y != 0) {
      m.add_mouse_motion(dpad_x * kFullMotion, dpad_y * kFullMotion);
    } else {
      const int x = axis(PadAxis::LeftX);
      const int y = axis(PadAxis::LeftY);
      if (beyond(x, y, kStickDeadZone))
        m.add_mouse_motion(x * kFullMotion / 32768, y * kFullMotion / 32768);
    }
  }

  // Fire: the right stick as a held key; a new direction is a new key.
  Way w;
  // On a screen w stays at rest, so a fire key held on the way in is released below.
  if (!s.screen) {
    const int x = axis(PadAxis::RightX);
    const int y = axis(PadAxis::RightY);
    if (beyond(x, y, kFireThreshold)) w = eight_way(x, y);
  }
  if (w != fire_way_) {
    // Way and key number match as in the press below: up and right, (1, -1), is 1000 + 0 + 2 =
    // 1002. From rest this releases 1004, a number that is never pressed.
    repeat_.release(kStickKey + (fire_way_.dy + 1) * 3 + fire_way_.dx + 1);
    fire_way_ = w;
    if (w != Way{}) {
      const KeyCode key = fire_key(w);
      m.push_key(key);
      repeat_.press(kStickKey + (w.dy + 1) * 3 + w.dx + 1, key, s.now_ms);
    }
  }

  if (back_since_ && s.now_ms >= *back_since_ + kEscapeHoldMs) {
    back_since_.reset();  // once for each press
    m.push_key(kEscapeKey);
  }
}

void PadMapping::deliver_repeats(Machine& m, std::uint64_t now_ms) {
  const KeyRepeats due = repeat_.take_due(now_ms);
  for (int i = 0; i < due.count; ++i) m.push_key(due.code);
}

// The earlier of the next repeat and the moment Back becomes Escape; empty when neither is
// pending.
std::optional<std::uint64_t> PadMapping::next_due() const {
  std::optional<std::uint64_t> due = repeat_.next_due();
  if (back_since_) {
    const std::uint64_t escape = *back_since_ + kEscapeHoldMs;
    due = due ? std::min(*due, escape) : escape;
  }
  return due;
}

}  // namespace pc
