// The headless host: virtual time, no devices, input only from a script or demo.
#include "pc/host/headless.h"

#include "pc/script/player.h"

namespace pc {

namespace {

class HeadlessHost final : public Host {
 public:
  explicit HeadlessHost(ScriptPlayer* player) : player_(player) {}

  void wait(Machine& m, WaitKind kind, unsigned ms) override {
    if (player_) player_->on_wait(m, kind, ms);
    // Nothing else can supply a key: a blocked game would wait for ever.
    if (kind == WaitKind::Key && !m.key_waiting()) throw ProgramExit{0};
  }

 private:
  ScriptPlayer* player_;
};

}  // namespace

std::unique_ptr<Host> make_headless_host(ScriptPlayer* player) {
  return std::make_unique<HeadlessHost>(player);
}

}  // namespace pc
