/*
 * Builds the title by appending the pause state and then any note, each after a dash.
 */
#include "pc/host/window_title.h"

namespace pc::sdl {

std::string window_title(Paused paused, const std::string& note) {
  std::string title = kWindowTitle;
  if (paused == Paused::Away) title += " - paused";
  if (paused == Paused::Key) title += " - paused (press a key)";
  if (!note.empty()) title += " - " + note;
  return title;
}

}  // namespace pc::sdl
