// A game controller made of SDL's virtual joystick, for driving the window host in tests.
// It needs SDL's joystick support started (the host starts it).
#pragma once

#include <SDL.h>

#include <string>

namespace zxtest {

class VirtualPad {
 public:
  // type SDL_JOYSTICK_TYPE_GAMECONTROLLER: SDL knows it as a controller at once; any other
  // type needs a mapping first.
  explicit VirtualPad(const char* name = "virtual pad",
                      SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = static_cast<Uint16>(type);
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = name;
    // A vendor and product of its own: SDL matches a mapping by them (by a name alone it
    // does not).
    d.vendor_id = 0x1209;
    d.product_id = 0x0d0d;
    d.userdata = this;
    d.Rumble = [](void* self, Uint16 low, Uint16 high) {
      if (low != 0 || high != 0) ++static_cast<VirtualPad*>(self)->rumbles;
      return 0;
    };
    const int index = SDL_JoystickAttachVirtualEx(&d);
    if (index < 0) {
      error = SDL_GetError();
      return;
    }
    guid = SDL_JoystickGetDeviceGUID(index);
    joystick_ = SDL_JoystickOpen(index);
    if (!joystick_) {
      error = SDL_GetError();
      return;
    }
    trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  }
  ~VirtualPad() { unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool ok() const { return joystick_ != nullptr; }
  void axis(SDL_GameControllerAxis a, int v) {
    SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(v));
  }
  // A trigger's travel, 0..32767: its axis goes all the way, from -32768 at rest.
  void trigger(SDL_GameControllerAxis a, int v) { axis(a, 2 * v - 32768); }
  void stick(bool left, int x, int y) {
    axis(left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX, x);
    axis(left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY, y);
  }
  void button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
  }
  void unplug() {
    if (!joystick_) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }
  std::string guid_text() const {
    char text[33];
    SDL_JoystickGetGUIDString(guid, text, sizeof text);
    return text;
  }

  int rumbles = 0;  // rumbles asked of it
  SDL_JoystickGUID guid{};
  std::string error;

 private:
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace zxtest
