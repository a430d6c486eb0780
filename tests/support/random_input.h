// Seeded random play input: mouse motion, buttons and fire keys, as a player might give
// them at every frame.
#pragma once

#include <random>

#include "pc/machine.h"

namespace zxtest {

struct RandomInput {
  explicit RandomInput(unsigned seed) : rng(seed) {}
  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

  // One frame's input; `extra` is one more key among the direction and fire keys.
  void give(pc::Machine& m, pc::KeyCode extra) {
    if (pick(4) == 0) m.add_mouse_motion(pick(61) - 30, pick(61) - 30);
    if (pick(40) == 0) m.set_buttons(pick(8));
    if (pick(25) == 0) {
      namespace scan = pc::scan;
      const pc::KeyCode keys[] = {{'1', 0},
                                  {'2', 0},
                                  {'3', 0},
                                  {'4', 0},
                                  {'6', 0},
                                  {'7', 0},
                                  {'8', 0},
                                  {'9', 0},
                                  pc::extended(scan::kUp),
                                  pc::extended(scan::kDown),
                                  pc::extended(scan::kLeft),
                                  pc::extended(scan::kRight),
                                  pc::extended(scan::kHome),
                                  pc::extended(scan::kPgUp),
                                  pc::extended(scan::kEnd),
                                  pc::extended(scan::kPgDn),
                                  pc::kSpaceKey,
                                  {'d', pc::scan_of_char('d')},
                                  extra};
      m.push_key(keys[pick(sizeof keys / sizeof keys[0])]);
    }
  }

  std::mt19937 rng;
};

}  // namespace zxtest
