#include "pc/host/sdl/sdl_controller.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "pc/say.h"
#include "pc/storage/files.h"

namespace pc::sdl {

namespace {

// SDL's reason for refusing a mapping, without the copy of the line it ends with (the line
// is shown quoted) and with no control byte left to reach a terminal.
std::string sdl_reason() {
  std::string reason = SDL_GetError();
  if (const auto from = reason.find(" from "); from != std::string::npos) reason.resize(from);
  for (char& c : reason)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return reason;
}

// Hands each mapping of text to SDL, as SDL's own file reader would (a line for another
// platform is left out), and names the lines SDL refuses: the first few, then their count.
void add_mapping_lines(std::string_view text, const std::string& source) {
  const std::string platform = std::string("platform:") + SDL_GetPlatform() + ",";
  int line_number = 0;
  int bad_lines = 0;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.find("platform:") != std::string_view::npos &&
        line.find(platform) == std::string_view::npos)
      continue;
    if (SDL_GameControllerAddMapping(std::string(line).c_str()) >= 0) continue;
    if (++bad_lines <= kShownBadMappings)
      say(source + ":" + std::to_string(line_number) + ": not a controller mapping (" +
          sdl_reason() + "): " + quoted(line));
  }
  if (bad_lines > kShownBadMappings)
    say(source + ": " + std::to_string(bad_lines - kShownBadMappings) +
        (bad_lines - kShownBadMappings == 1 ? " more line" : " more lines") +
        " that are not controller mappings");
}

// The mapping file, when there is one, read by us with a cap on its size (SDL would read a
// file of any size whole), then its lines handed to SDL.
void add_mappings(const std::string& path) {
  if (path.empty()) return;
  bool missing = false;
  std::string error;
  const std::optional<std::string> text =
      read_regular_file(path, kMaxMappingBytes, &missing, &error);
  if (text) {
    add_mapping_lines(*text, path);
  } else if (!missing) {
    const std::string prefix = "cannot read " + path + ": ";
    if (error.rfind(prefix, 0) == 0) error.erase(0, prefix.size());
    say("cannot read the controller mappings in " + path + ": " + error);
  }
}

constexpr std::pair<SDL_GameControllerAxis, PadAxis> kAxes[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, PadAxis::LeftX},
    {SDL_CONTROLLER_AXIS_LEFTY, PadAxis::LeftY},
    {SDL_CONTROLLER_AXIS_RIGHTX, PadAxis::RightX},
    {SDL_CONTROLLER_AXIS_RIGHTY, PadAxis::RightY},
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, PadAxis::LeftTrigger},
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, PadAxis::RightTrigger},
};

}  // namespace

PadButton pad_button(SDL_GameControllerButton b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::Right;
    default:
      return PadButton::Other;
  }
}

Controllers::Controllers(const std::string& mapping_file, bool rumble, InputCore& input)
    : input_(input), rumble_(rumble) {
  // SDL would drop a controller's events while no window of ours has the focus, also when
  // the window started without it; a lost focus pauses the game anyway, and the
  // controllers' state stays true to what is held.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    say(std::string("no game controllers: ") + SDL_GetError());
    return;
  }
  started_ = true;
  // SDL has taken the environment's mappings already, ignoring the lines it could not read:
  // they are handed over again here only to name those.
  if (const char* env = std::getenv("SDL_GAMECONTROLLERCONFIG"))
    add_mapping_lines(env, "SDL_GAMECONTROLLERCONFIG");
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
  if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; })) return;
  SDL_GameController* c = SDL_GameControllerOpen(device_index);
  if (!c) {
    say(std::string("cannot open a game controller: ") + SDL_GetError());
    return;
  }
  pads_.push_back(Pad{c, id});
  input_.pad_added(id);
}

void Controllers::close(SDL_JoystickID id) {
  const auto it =
      std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
  if (it == pads_.end()) return;
  SDL_GameControllerClose(it->controller);
  pads_.erase(it);
  input_.pad_removed(id);
}

bool Controllers::handle(Machine& m, const SDL_Event& e, std::uint64_t now_ms) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      open(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      close(e.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      input_.pad_button(m, e.cbutton.which,
                        pad_button(static_cast<SDL_GameControllerButton>(e.cbutton.button)),
                        e.type == SDL_CONTROLLERBUTTONDOWN, now_ms);
      return true;
    case SDL_CONTROLLERAXISMOTION:  // the sticks and triggers are read in read_axes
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

void Controllers::read_axes() {
  for (const Pad& p : pads_)
    for (const auto& [axis, as] : kAxes)
      input_.pad_axis(p.id, as, SDL_GameControllerGetAxis(p.controller, axis));
}

void Controllers::rumble() {
  if (!rumble_) return;
  for (const Pad& p : pads_)
    SDL_GameControllerRumble(p.controller, 0xC000, 0xC000, static_cast<Uint32>(kRumbleMs));
}

}  // namespace pc::sdl
