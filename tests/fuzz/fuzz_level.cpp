// Fuzzes the level-file reader, then plays on what it read: level starts and frames of
// play with random input in the mission the first byte chooses, so that every value read is
// used. Whatever the file says, the tables keep within their limits and play keeps every
// invariant of the soak runs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/game.h"
#include "game/play.h"
#include "pc/machine.h"
#include "tests/game/soak_checks.h"
#include "tests/support/random_input.h"
#include "tests/support/test_host.h"

namespace {

using namespace game;

constexpr int kStarts = 3;    // level starts at most
constexpr int kFrames = 400;  // frames of play at most, over all of them

// The limits the reader promises for every level of the tables in force.
bool withinlimits() {
  for (int lv = 1; lv <= 20; lv++) {
    const int blues = blue[lv] + bluenomove[lv];
    if (electric[lv] > 49 || maxh[lv] > 49 || green[lv] > 49) return false;
    if (red[lv] + rednomove[lv] > 63) return false;
    if (yellow[lv] + green[lv] + red[lv] + rednomove[lv] + 5 * blues > 255) return false;
  }
  return true;
}

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "fuzz_level: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  zxtest::RandomInput input(data[0]);
  zxtest::TestHost host;
  host.record = false;
  host.out_of_keys = zxtest::TestHost::OutOfKeys::Exit;
  host.on_wait = [&](pc::Machine& m, pc::WaitKind kind, unsigned) {
    if (kind == pc::WaitKind::Delay) input.give(m, pc::kSpaceKey);
  };
  pc::Machine m(host);
  pc::set_machine(&m);
  m.set_mode(0x13);
  m.srand(data[0]);
  // The file as the game finds it; nothing reaches the disk.
  m.files().set_directory("");
  m.files().set_mode(pc::Files::Mode::Playback);
  m.files().write("zorvanix.dat", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

  resetstate();
  mission = static_cast<i8>(1 + data[0] % 4);
  readdata();
  if (!withinlimits()) fault("tables beyond their limits");

  lives = 3;
  score = scoreinc = 0;
  redskilled = 0;
  try {
    int frames = 0;
    for (int n = 0; n < kStarts && lives != 0 && frames < kFrames; n++) {
      newlevel();
      if (std::string bad = zxsoak::check(); !bad.empty()) fault("level start: " + bad);
      for (; frames < kFrames && aliens + bouncers > 0 && lives != 0; frames++) {
        playframe();
        if (std::string bad = zxsoak::check(); !bad.empty()) fault("play: " + bad);
      }
    }
  } catch (const pc::ProgramExit&) {
    // Escape from the random keys: the game's own way out.
  }
  pc::set_machine(nullptr);
  return 0;
}
