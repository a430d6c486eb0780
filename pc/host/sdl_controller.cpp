/*
 * Turns what all open controllers do into keys, mouse motion and mouse buttons for the machine.
 * Button events arrive through handle and act at once; sticks, triggers, d-pad steering and the
 * long press of Back are polled in update, which the host calls as it pumps the window. Fire
 * buttons and the right stick share one KeyRepeat, whose due keys deliver_repeats pushes. PadState
 * decides whether input reaches the game and whether it is read as play or as a screen, and stop
 * forgets what is held.
 */
#include "pc/host/sdl_controller.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "pc/say.h"

namespace pc::sdl {

namespace {

constexpr int kLetters = 26;
// Kept clear of SDL's small button numbers, since both serve as ids in repeat_. The nine
// directions take 1000 to 1008: right (dx 1, dy 0) is 1005.
constexpr int kStickKey = 1000;  // the right stick's key numbers, one a direction

int sign(int v) {
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Compares squares, so no root is needed. Both axes at -32768 give 2^31, one too many for a 32-bit
// int, hence long long.
bool beyond(int x, int y, int threshold) {
  const long long r = threshold;
  return static_cast<long long>(x) * x + static_cast<long long>(y) * y > r * r;
}

// Hands the mapping file, when there is one, to SDL. Only a regular file: SDL would take
// a folder's size as a length to allocate, and a named pipe would hold the start.
void add_mappings(const std::string& path) {
  struct stat st {};
  // An empty path or a missing file is passed over without a message.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return;
  if (!S_ISREG(st.st_mode))
    say("cannot read the controller mappings in " + path + ": not a regular file");
  else if (SDL_GameControllerAddMappingsFromFile(path.c_str()) < 0)
    say("cannot read the controller mappings in " + path + ": " + SDL_GetError());
}

KeyCode letter_key(int i) {
  const char c = static_cast<char>('A' + i);
  return KeyCode{static_cast<std::uint8_t>(c), scan_of_char(c)};
}

}  // namespace

Way eight_way(int x, int y) {
  if (x == 0) return Way{0, sign(y)};
  // The slope in hundredths, cut to a whole number: tan 22.5° is 0.414 and tan 67.5° is 2.414. For
  // (10000, 4199) it is 41, so horizontal; for (10000, 4200) it is 42, so diagonal. The test for x
  // == 0 must come first, as this divides by x.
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
  return kKeys[w.dy + 1][w.dx + 1];
}

Controllers::Controllers(const std::string& mapping_file, bool rumble) : rumble_(rumble) {
  // SDL would drop a controller's events while no window of ours has the focus, also when
  // the window started without it; a lost focus pauses the game anyway, and the
  // controllers' state stays true to what is held.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    say(std::string("no game controllers: ") + SDL_GetError());
    return;
  }
  // Stays false after a failed start, so the destructor does not quit a subsystem that never
  // began; pads_ is then empty too.
  started_ = true;
  // Must come before the controllers are opened: SDL_IsGameController accepts only a device that
  // has a mapping.
  add_mappings(mapping_file);
  // Those already there; later ones come as events.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

Controllers::~Controllers() {
  for (const Pad& p : pads_) SDL_GameControllerClose(p.controller);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Controllers::open(int device_index) {
  if (!SDL_IsGameController(device_index)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  // SDL can also announce by event a controller the constructor has opened; the instance id keeps
  // it from being listed twice.
  if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; })) return;
  SDL_GameController* c = SDL_GameControllerOpen(device_index);
  if (!c) {
    say(std::string("cannot open a game controller: ") + SDL_GetError());
    return;
  }
  pads_.push_back(Pad{c, id});
}

void Controllers::close(SDL_JoystickID id) {
  const auto it =
      std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
  if (it == pads_.end()) return;
  SDL_GameControllerClose(it->controller);
  pads_.erase(it);
  // Its held keys are let go; the sticks and triggers of the rest are read afresh.
  repeat_.stop();
  // Otherwise a Back held on the controller that went could still ripen into Escape.
  back_since_.reset();
}

bool Controllers::held(SDL_GameControllerButton b) const {
  return std::any_of(pads_.begin(), pads_.end(),
                     [&](const Pad& p) { return SDL_GameControllerGetButton(p.controller, b); });
}

// Keeps the sign of the strongest deflection; 0 with no controller. Two axes are chosen
// separately, so x and y may come from different controllers.
int Controllers::axis(SDL_GameControllerAxis a) const {
  int best = 0;
  for (const Pad& p : pads_) {
    const int v = SDL_GameControllerGetAxis(p.controller, a);
    if (std::abs(v) > std::abs(best)) best = v;
  }
  return best;
}

bool Controllers::handle(Machine& m, const SDL_Event& e, const PadState& s, PadRequest* request) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      open(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Here which is an instance id, while in the added event it is a device index.
      close(e.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
      press(m, static_cast<SDL_GameControllerButton>(e.cbutton.button), s, request);
      return true;
    case SDL_CONTROLLERBUTTONUP:
      release(static_cast<SDL_GameControllerButton>(e.cbutton.button));
      return true;
    case SDL_CONTROLLERAXISMOTION:  // the sticks and triggers are read in update
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_CONTROLLERSENSORUPDATE:
      return true;
    default:
      return false;
  }
}

void Controllers::press(Machine& m, SDL_GameControllerButton b, const PadState& s,
                        PadRequest* request) {
  // Set before the test of to_game, because a press must be able to end a pause while nothing
  // reaches the game.
  request->pressed = true;
  if (!s.to_game) return;
  if (b == SDL_CONTROLLER_BUTTON_BACK) {
    back_since_ = s.now_ms;
    request->note = "hold Back to quit";
    return;
  }
  if (s.screen) {
    const auto function_key = [&](int n) { m.push_key(extended(scan::function_key(n))); };
    switch (b) {
      case SDL_CONTROLLER_BUTTON_X:
        function_key(1);
        break;
      case SDL_CONTROLLER_BUTTON_Y:
        function_key(2);
        break;
      case SDL_CONTROLLER_BUTTON_B:
        function_key(3);
        break;
      case SDL_CONTROLLER_BUTTON_A:
        function_key(4);
        break;
      case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        function_key(5);
        break;
      case SDL_CONTROLLER_BUTTON_START:
        m.push_key(kEnterKey);
        break;
      case SDL_CONTROLLER_BUTTON_DPAD_UP:
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        // Adding 25 modulo 26 steps back without going negative: down from 'A' (0) gives 25, 'Z'.
        letter_ = (letter_ + (b == SDL_CONTROLLER_BUTTON_DPAD_UP ? 1 : kLetters - 1)) % kLetters;
        request->note = std::string("letter ") + static_cast<char>('A' + letter_);
        break;
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        m.push_key(letter_key(letter_));
        break;
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        m.push_key(kSpaceKey);
        break;
      default:
        break;
    }
    return;
  }
  Way w;
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      w = Way{0, 1};
      break;
    case SDL_CONTROLLER_BUTTON_B:
      w = Way{1, 0};
      break;
    case SDL_CONTROLLER_BUTTON_X:
      w = Way{-1, 0};
      break;
    case SDL_CONTROLLER_BUTTON_Y:
      w = Way{0, -1};
      break;
    case SDL_CONTROLLER_BUTTON_START:
      request->pause = true;
      return;
    default:
      return;
  }
  const KeyCode key = fire_key(w);
  m.push_key(key);
  repeat_.press(b, key, s.now_ms);
}

void Controllers::release(SDL_GameControllerButton b) {
  repeat_.release(b);
  if (b == SDL_CONTROLLER_BUTTON_BACK) back_since_.reset();
}

void Controllers::stop() {
  repeat_.stop();
  // With the direction back at rest, a stick still held when play goes on counts as new and fires
  // again.
  fire_way_ = Way{};
  buttons_ = 0;
  back_since_.reset();
}

void Controllers::update(Machine& m, const PadState& s) {
  // Noted even while input is held back, so reads made in a pause leave no motion owing. Several
  // reads between two calls still earn only one helping.
  const bool new_read = m.motion_reads() != motion_reads_;
  motion_reads_ = m.motion_reads();
  if (!s.to_game) {
    stop();
    return;
  }
  int bits = 0;
  if (held(SDL_CONTROLLER_BUTTON_LEFTSHOULDER) ||
      axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerThreshold)
    bits |= 2;
  if (axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerThreshold) bits |= 1;
  buttons_ = s.screen ? 0 : bits;  // the game's own screens read no buttons

  // Steering: one stick's worth of motion for each read of the game, so the counts the game
  // sees always have the stick's ratio.
  if (new_read) {
    // Opposite directions cancel, and the stick is then read instead. Any other d-pad press
    // overrides the stick.
    const int dpad_x =
        held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - held(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    const int dpad_y = held(SDL_CONTROLLER_BUTTON_DPAD_DOWN) - held(SDL_CONTROLLER_BUTTON_DPAD_UP);
    if (dpad_x != 0 || dpad_y != 0) {
      m.add_mouse_motion(dpad_x * kFullMotion, dpad_y * kFullMotion);
    } else {
      // The dead zone is cut off but not subtracted: x = 8001 with y = 0 already gives 62 counts,
      // and x = 16384 gives 128.
      const int x = axis(SDL_CONTROLLER_AXIS_LEFTX);
      const int y = axis(SDL_CONTROLLER_AXIS_LEFTY);
      if (beyond(x, y, kStickDeadZone))
        m.add_mouse_motion(x * kFullMotion / 32768, y * kFullMotion / 32768);
    }
  }

  // Fire: the right stick as a held key; a new direction is a new key.
  Way w;
  if (!s.screen) {
    const int x = axis(SDL_CONTROLLER_AXIS_RIGHTX);
    const int y = axis(SDL_CONTROLLER_AXIS_RIGHTY);
    if (beyond(x, y, kFireThreshold)) w = eight_way(x, y);
  }
  if (w != fire_way_) {
    // Coming from rest this releases 1004, an id that is never pressed. Going from right to
    // up-right releases 1005 and presses 1002.
    repeat_.release(kStickKey + (fire_way_.dy + 1) * 3 + fire_way_.dx + 1);
    fire_way_ = w;
    if (w != Way{}) {
      const KeyCode key = fire_key(w);
      m.push_key(key);
      repeat_.press(kStickKey + (w.dy + 1) * 3 + w.dx + 1, key, s.now_ms);
    }
  }

  // Back pressed at 5000 ms gives Escape at the first update from 6000 on, unless release, stop or
  // a removed controller cleared the mark.
  if (back_since_ && s.now_ms >= *back_since_ + kEscapeHoldMs) {
    back_since_.reset();  // once for each press
    m.push_key(kEscapeKey);
  }
}

void Controllers::deliver_repeats(Machine& m, std::uint64_t now_ms) {
  const KeyRepeats due = repeat_.take_due(now_ms);
  for (int i = 0; i < due.count; ++i) m.push_key(due.code);
}

// Lets the host end its wait in time for a repeat or the Escape, as no event comes for either.
std::optional<std::uint64_t> Controllers::next_due() const {
  std::optional<std::uint64_t> due = repeat_.next_due();
  if (back_since_) {
    const std::uint64_t escape = *back_since_ + kEscapeHoldMs;
    due = due ? std::min(*due, escape) : escape;
  }
  return due;
}

void Controllers::rumble() {
  if (!rumble_) return;
  for (const Pad& p : pads_)
    SDL_GameControllerRumble(p.controller, 0xC000, 0xC000, static_cast<Uint32>(kRumbleMs));
}

}  // namespace pc::sdl
