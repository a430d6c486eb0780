// The headless host: no devices, virtual time, input only from a script or demo.
#pragma once

#include <memory>

#include "pc/machine.h"

namespace pc {

class ScriptPlayer;

// player may be nullptr: the run then ends the first time the game blocks for a key.
std::unique_ptr<Host> make_headless_host(ScriptPlayer* player);

}  // namespace pc
