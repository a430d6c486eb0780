// The host for tests that drive a machine directly. Every wait returns at once; the host
// counts the waits, keeps the video modes and tones it was told of, runs an optional action
// inside each wait and hands over queued keys when the game blocks for one.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "pc/machine.h"

namespace zxtest {

class TestHost : public pc::Host {
 public:
  struct Wait {
    pc::WaitKind kind;
    unsigned ms;
  };
  // What a key read does when the buffer is still empty after on_wait and the queue.
  enum class OutOfKeys {
    Retry,  // return, so the machine waits again; after kMaxEmptyKeyWaits the run ends
    Exit,   // end the run with status -1
    Fail,   // throw std::runtime_error
  };
  static constexpr int kMaxEmptyKeyWaits = 1000;
  static constexpr int kStuckStatus = 99;  // the status of a run that waited too long

  void wait(pc::Machine& m, pc::WaitKind kind, unsigned ms) override {
    if (record) waits.push_back({kind, ms});
    if (kind == pc::WaitKind::Delay) {
      delays[ms]++;
      delay_calls++;
    }
    if (kind == pc::WaitKind::Poll) polls++;
    if (on_wait) on_wait(m, kind, ms);
    if (kind != pc::WaitKind::Key || m.key_waiting()) return;
    keywaits++;
    if (!keys.empty()) {
      m.push_key(keys.front());
      keys.pop_front();
      return;
    }
    switch (out_of_keys) {
      case OutOfKeys::Retry:
        // a test that would block for ever fails instead
        if (keywaits > kMaxEmptyKeyWaits) throw pc::ProgramExit{kStuckStatus};
        return;
      case OutOfKeys::Exit:
        throw pc::ProgramExit{-1};
      case OutOfKeys::Fail:
        throw std::runtime_error("no key to read");
    }
  }
  void video_mode_changed(pc::Machine&, bool graphics) override {
    if (record) modes.push_back(graphics);
  }
  void speaker_changed(pc::Machine&, unsigned hz) override {
    if (record) tones.push_back(hz);
  }

  // Settings.
  std::function<void(pc::Machine&, pc::WaitKind, unsigned)> on_wait;
  std::deque<pc::KeyCode> keys;  // handed over one at a time at key reads
  OutOfKeys out_of_keys = OutOfKeys::Retry;
  bool record = true;  // keep waits, modes and tones; long runs turn this off

  // What the host saw.
  std::vector<Wait> waits;
  std::map<unsigned, int> delays;  // count of delays by length
  int delay_calls = 0;
  int polls = 0;
  int keywaits = 0;         // key reads that found the buffer empty after on_wait
  std::vector<bool> modes;  // true for graphics
  std::vector<unsigned> tones;
};

// A machine over a test host, installed as the current machine while it lives.
struct TestMachine {
  TestMachine() { pc::set_machine(&m); }
  ~TestMachine() { pc::set_machine(nullptr); }
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;
  TestHost host;
  pc::Machine m{host};
};

}  // namespace zxtest
