/*
 * Opens the SDL game controllers and feeds what they do to InputCore. Construction starts SDL's
 * controller subsystem, loads the extra mappings and opens the devices already present; after that
 * handle() takes events one at a time, opening and closing devices and passing buttons on at once.
 * Sticks and triggers go another way: read_axes() polls their current values, so it has to be
 * called regularly. The list of open pads ties this together: open() and close() change it and
 * tell InputCore of the change under the same SDL instance id.
 */
#include "pc/host/sdl_controller.h"

#include <sys/stat.h>

#include <algorithm>

#include "pc/say.h"

namespace pc::sdl {

namespace {

// Hands the mapping file, when there is one, to SDL. Only a regular file: SDL would take
// a folder's size as a length to allocate, and a named pipe would hold the start.
void add_mappings(const std::string& path) {
  struct stat st {};
  // A path that is empty or names nothing is passed over without a word, so having no mapping file
  // is no error. stat follows symbolic links, so a link to a regular file is accepted.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return;
  if (!S_ISREG(st.st_mode))
    say("cannot read the controller mappings in " + path + ": not a regular file");
  else if (SDL_GameControllerAddMappingsFromFile(path.c_str()) < 0)
    say("cannot read the controller mappings in " + path + ": " + SDL_GetError());
}

// The axes that read_axes() polls. One left out here would never reach the game, because handle()
// drops the motion events.
constexpr std::pair<SDL_GameControllerAxis, PadAxis> kAxes[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, PadAxis::LeftX},
    {SDL_CONTROLLER_AXIS_LEFTY, PadAxis::LeftY},
    {SDL_CONTROLLER_AXIS_RIGHTX, PadAxis::RightX},
    {SDL_CONTROLLER_AXIS_RIGHTY, PadAxis::RightY},
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, PadAxis::LeftTrigger},
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, PadAxis::RightTrigger},
};

}  // namespace

// Buttons beyond those named here, such as paddles, all become Other and cannot be told apart
// afterwards.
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
  // Failure here is not fatal: pads_ stays empty, so the loops over it do nothing, and started_
  // stays false, so the destructor does not quit a subsystem that was never started.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    say(std::string("no game controllers: ") + SDL_GetError());
    return;
  }
  started_ = true;
  // This must come before the devices are opened: open() skips a joystick that has no mapping, and
  // a pad known only from this file would be missed.
  add_mappings(mapping_file);
  // Those already there; later ones come as events.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

Controllers::~Controllers() {
  // The handles are closed while the subsystem still runs; SDL_QuitSubSystem may take the devices
  // away from under them.
  for (const Pad& p : pads_) SDL_GameControllerClose(p.controller);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Controllers::open(int device_index) {
  if (!SDL_IsGameController(device_index)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  // A pad opened by the constructor can also be announced by an added event. The instance id stays
  // the same while it is plugged in, unlike the device index, so it shows the duplicate and
  // pad_added is called once.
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
  // A device that open() skipped or failed to open has no entry, and its removal is ignored.
  if (it == pads_.end()) return;
  SDL_GameControllerClose(it->controller);
  pads_.erase(it);
  input_.pad_removed(id);
}

bool Controllers::handle(Machine& m, const SDL_Event& e, std::uint64_t now_ms) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Here SDL's which is a device index, but in the removed and button events it is an instance
      // id; hence the different parameters of open() and close().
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
  // 0xC000 out of 0xFFFF is three quarters of full strength, on both motors. The result is
  // ignored, so a pad that cannot rumble simply does nothing.
  for (const Pad& p : pads_)
    SDL_GameControllerRumble(p.controller, 0xC000, 0xC000, static_cast<Uint32>(kRumbleMs));
}

}  // namespace pc::sdl
