// A host for tests: counts waits by kind and runs an optional action inside each wait.
#pragma once

#include <functional>
#include <vector>

#include "pc/machine.h"

namespace pc::test {

class FakeHost : public Host {
 public:
  struct Wait {
    WaitKind kind;
    unsigned ms;
  };
  void wait(Machine& m, WaitKind kind, unsigned ms) override {
    waits.push_back({kind, ms});
    if (on_wait) on_wait(m, kind, ms);
    if (kind == WaitKind::Key && !m.key_waiting() && waits.size() > 1000)
      throw ProgramExit{99};  // a test that would block for ever fails instead
  }
  void video_mode_changed(Machine&, bool graphics) override { modes.push_back(graphics); }
  void speaker_changed(Machine&, unsigned hz) override { tones.push_back(hz); }

  std::vector<Wait> waits;
  std::vector<bool> modes;
  std::vector<unsigned> tones;
  std::function<void(Machine&, WaitKind, unsigned)> on_wait;
};

// A machine with a fake host, installed as the current machine for the dos services.
struct MachineFixture {
  MachineFixture() : m(host) { set_machine(&m); }
  ~MachineFixture() { set_machine(nullptr); }
  FakeHost host;
  Machine m;
};

}  // namespace pc::test
