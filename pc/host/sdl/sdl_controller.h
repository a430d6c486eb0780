// Game controllers through SDL: every controller SDL knows is opened when it comes and closed
// when it goes, and its buttons and axes go to the input core as a standard pad's (the
// layout is pad_mapping.h's).
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/host/input_core.h"
#include "pc/machine.h"

namespace pc::sdl {

inline constexpr std::uint64_t kRumbleMs = 300;
// The largest mapping file read. The community's database of mappings is about a third of
// this; a larger file is named and left out.
inline constexpr std::size_t kMaxMappingBytes = 1024 * 1024;
// Bad mapping lines named one by one; the rest are counted in one line.
inline constexpr int kShownBadMappings = 5;

// A standard pad's name for one of SDL's controller buttons (PadButton::Other for those it
// does not name).
PadButton pad_button(SDL_GameControllerButton b);

class Controllers {
 public:
  // Starts SDL's controller support (SDL itself adds the mappings in the environment's
  // SDL_GAMECONTROLLERCONFIG) and adds the mappings in mapping_file when there is one. A
  // failure costs one line on standard error; the game is then played without them. The
  // controllers go to `input`, which must outlive this.
  Controllers(const std::string& mapping_file, bool rumble, InputCore& input);
  ~Controllers();
  Controllers(const Controllers&) = delete;
  Controllers& operator=(const Controllers&) = delete;

  // Handles a controller's event (added, removed, button); false for any other event.
  bool handle(Machine& m, const SDL_Event& e, std::uint64_t now_ms);
  // Hands the sticks' and triggers' places to the input core.
  void read_axes();
  // A short rumble on every controller that has one (unless turned off).
  void rumble();

  int count() const { return static_cast<int>(pads_.size()); }

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
  };
  void open(int device_index);
  void close(SDL_JoystickID id);

  InputCore& input_;
  bool started_ = false;
  bool rumble_ = true;
  std::vector<Pad> pads_;
};

}  // namespace pc::sdl
