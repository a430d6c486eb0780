// A host that never delivers anything by itself: every wait returns at once. It keeps the
// video modes the machine went through.
#pragma once

#include <vector>

#include "pc/machine.h"

namespace zxtest {

class SilentHost : public pc::Host {
 public:
  void video_mode_changed(pc::Machine&, bool graphics) override { modes.push_back(graphics); }
  void wait(pc::Machine&, pc::WaitKind, unsigned) override {}
  std::vector<bool> modes;  // true for graphics
};

// A machine over a silent host, installed as the current machine while it lives.
struct SilentMachine {
  SilentMachine() { pc::set_machine(&m); }
  ~SilentMachine() { pc::set_machine(nullptr); }
  SilentHost host;
  pc::Machine m{host};
};

}  // namespace zxtest
