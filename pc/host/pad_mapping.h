// Game pads, read as the PC's mouse and keyboard: the buttons and sticks of a standard pad
// (the layout SDL's game controllers and the browser's standard gamepad share) reach the
// game only through the machine's keyboard buffer, mouse motion and mouse buttons.
//
// In play:
//   left stick, d-pad    steer: mouse motion in the stick's direction, once for each time
//                        the game reads the mouse (full deflection: 256 counts)
//   LB, LT               stop the ship (the right mouse button)
//   right stick          fire in the nearest of eight directions (the number pad's keys),
//                        repeating while held as a held key does
//   A, B, X, Y           fire down, right, left, up
//   RT                   hold the auto-fire (the left mouse button)
//   Start                pause; any button goes on
// On the game's own screens (while it waits for a key):
//   X, Y, B, A           F1, F2, F3, F4 (the missions)
//   LB or RB             F5 (the instructions)
//   Start                Enter
//   d-pad up and down    choose a letter, named for a moment (the window's title)
//   d-pad right, left    type the letter, type a space
// Anywhere: Back held for a second is Escape.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/key_repeat.h"
#include "pc/machine.h"

namespace pc {

// A standard pad's buttons, numbered as the browser's standard gamepad numbers them.
enum class PadButton {
  A = 0,
  B = 1,
  X = 2,
  Y = 3,
  LeftShoulder = 4,
  RightShoulder = 5,
  LeftTrigger = 6,  // read as the axes below; a press alone does nothing
  RightTrigger = 7,
  Back = 8,
  Start = 9,
  LeftStick = 10,
  RightStick = 11,
  Up = 12,
  Down = 13,
  Left = 14,
  Right = 15,
  Guide = 16,
  Other = 17,  // one a standard pad does not name (a paddle, a touchpad's click)
};
inline constexpr int kPadButtons = 17;  // the named ones

// Its sticks (-32768..32767, x right and y down) and triggers (0..32767).
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int kPadAxes = 6;

inline constexpr int kStickDeadZone = 8000;     // of 32767, measured round the centre
inline constexpr int kFireThreshold = 16000;    // the right stick fires beyond this
inline constexpr int kTriggerThreshold = 8000;  // a trigger counts as held beyond this
inline constexpr int kFullMotion = 256;         // counts a read at full deflection
inline constexpr std::uint64_t kEscapeHoldMs = 1000;

// The nearest of eight directions to (x, y), x right and y down, with the boundaries the
// ship's own steering uses (22.5 and 67.5 degrees from the horizontal). Each of dx, dy is
// -1, 0 or +1; (0, 0) for (0, 0).
struct Way {
  int dx = 0, dy = 0;
  friend bool operator==(const Way&, const Way&) = default;
};
Way eight_way(int x, int y);
// The number pad's key for a direction (with Num Lock on, as the game reads it).
KeyCode fire_key(Way w);

// How the pads' input may reach the game now.
struct PadState {
  std::uint64_t now_ms = 0;  // a steady clock
  bool to_game = false;      // live, and nothing pauses the game
  bool screen = false;       // the game waits for a key on a screen of its own
};

// What a pad's button asks of the host.
struct PadRequest {
  bool pressed = false;  // a button went down (ends a pause of the Pause key)
  bool pause = false;    // Start in play: the Pause key
  std::string note;      // to show for a moment
};

class PadMapping {
 public:
  void added(int pad);
  void removed(int pad);  // its held keys are let go
  PadRequest button(Machine& m, int pad, PadButton b, bool down, const PadState& s);
  void axis(int pad, PadAxis a, int value);

  // Motion when the game has read the mouse since the last call, the right stick's fire,
  // the long press of Back.
  void update(Machine& m, const PadState& s);
  // Puts the held fire key's repeats that fell due into the buffer.
  void deliver_repeats(Machine& m, std::uint64_t now_ms);
  // The mouse buttons the pads hold for the game (0 unless the input reaches it).
  int buttons() const { return buttons_; }
  // When the next repeat or the long press falls due, if any.
  std::optional<std::uint64_t> next_due() const;
  // Nothing held counts any more (a pause, the focus lost).
  void stop();

  int count() const { return static_cast<int>(pads_.size()); }

 private:
  struct Pad {
    int id = 0;
    std::array<bool, kPadButtons> down{};
    std::array<int, kPadAxes> axes{};
  };
  Pad* find(int pad);
  void press(Machine& m, PadButton b, const PadState& s, PadRequest* request);
  bool held(PadButton b) const;  // on any pad
  int axis(PadAxis a) const;     // the one furthest from rest

  std::vector<Pad> pads_;
  KeyRepeat repeat_;
  Way fire_way_;  // where the right stick points now
  int buttons_ = 0;
  std::uint64_t motion_reads_ = 0;
  std::optional<std::uint64_t> back_since_;  // Back went down then, in play or on a screen
  int letter_ = 0;                           // the letter chosen on a screen, 0 = 'A'
};

}  // namespace pc
