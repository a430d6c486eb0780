#include "pc/host/sdl/sdl_input.h"

namespace pc::sdl {
namespace {

// SDL's scan codes are the usage ids of the key table.
int usage_of(SDL_Scancode scancode) {
  return static_cast<int>(scancode);
}

}  // namespace

KeyModifiers key_modifiers(std::uint16_t mod) {
  KeyModifiers m;
  m.shift = mod & KMOD_SHIFT;
  m.ctrl = mod & KMOD_CTRL;
  m.alt = mod & KMOD_ALT;
  m.gui = mod & KMOD_GUI;
  m.caps = mod & KMOD_CAPS;
  m.num = mod & KMOD_NUM;
  return m;
}

char layout_symbol(SDL_Keycode layout) {
  // SDL names a printable key's symbol by its character code.
  return layout > 0 && layout <= 127 ? static_cast<char>(layout) : '\0';
}

HostKey host_key(SDL_Scancode scancode, std::uint16_t mod) {
  return host_key_at(usage_of(scancode), key_modifiers(mod));
}

bool modifier_key(SDL_Scancode scancode) {
  return scancode == SDL_SCANCODE_MODE || modifier_at(usage_of(scancode));
}

std::optional<KeyCode> pc_key(SDL_Scancode scancode, std::uint16_t mod, SDL_Keycode layout) {
  return key_at(usage_of(scancode), key_modifiers(mod), layout_symbol(layout));
}

}  // namespace pc::sdl
