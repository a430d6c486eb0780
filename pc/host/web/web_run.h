// The run of one program in a browser page: what pc::run is on the desktop.
#pragma once

#include "pc/run.h"

namespace pc::web {

// The page's settings (Module.settings) say what to do:
//   dir     the folder of the game's files, kept in the browser's storage ("" : none, the
//           game plays without saving)
//   play    a demo or script (a file the page put in the program's file system) to play
//   fast    with play: virtual time, as fast as the page allows, and no sound
//   record  a demo file to record into while the player plays
// Runs the program and returns its status (2 for a demo that cannot be read). The page is
// told the end through Module.onFinished, and what a played demo wrote through
// Module.offerFile.
int run_in_page(const Program& program);

}  // namespace pc::web
