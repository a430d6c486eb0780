// Fuzzes the level-file reader, then plays on what it read: one level start and frames of
// play with random input, in the mission and level the first byte chooses, so that every
// value read is used (each set of values once). Whatever the file says, the tables keep
// within their limits and play keeps every invariant of the soak runs.
#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/play.h"
#include "pc/machine.h"
#include "pc/say.h"
#include "tests/game/soak_checks.h"
#include "tests/support/random_input.h"

namespace {

using namespace game;

constexpr int kFrames = 400;     // frames of play at most
constexpr int kCheckEvery = 16;  // frames between invariant checks, besides the last
// The red aliens hold their fire for this many frames at most instead of the game's 400,
// so that their bombs fly within the frames played.
constexpr int kRedHold = 40;

// The first byte: the seed, the mission in its low two bits, and with its top bit set the
// level in the five bits between (0 to 19 for levels 1 to 20). Other values, the seeds'
// digits among them, keep the file's own start level.
struct Choice {
  int mission;
  int level;  // 0: the file's start level
};
Choice choose(std::uint8_t first) {
  const int pick = (first >> 2) & 31;
  return {1 + (first & 3), (first & 0x80) != 0 && pick < 20 ? 1 + pick : 0};
}

// Random input at the delays of play only: the other waits of a level start cost nothing but
// the call. The wipe's picture, the same at every level start, is drawn at the first input
// only and handed back at the others, without its 2,000 tiles and waits.
class FuzzHost : public pc::Host {
 public:
  explicit FuzzHost(unsigned seed) : input_(seed) {}
  void wait(pc::Machine& m, pc::WaitKind kind, unsigned) override {
    if (kind == pc::WaitKind::Delay && playing) input_.give(m, pc::kSpaceKey);
    // A key read with nothing to read ends the run, as out of a test's keys.
    if (kind == pc::WaitKind::Key && !m.key_waiting()) throw pc::ProgramExit{-1};
  }
  void keep_picture(pc::Machine& m, int id, std::size_t bytes) override {
    kept() = {id, std::vector<std::uint8_t>(m.vram(), m.vram() + bytes)};
  }
  bool recall_picture(pc::Machine& m, int id, std::size_t bytes) override {
    const Picture& p = kept();
    if (p.id != id || p.bytes.size() != bytes) return false;
    std::copy(p.bytes.begin(), p.bytes.end(), m.vram());
    return true;
  }
  bool playing = false;

 private:
  struct Picture {
    int id = 0;
    std::vector<std::uint8_t> bytes;
  };
  static Picture& kept() {
    static Picture picture;
    return picture;
  }
  zxtest::RandomInput input_;
};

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

std::optional<pc::SaidLines> said;

void showsaid() {
  if (said && !said->text().empty())
    std::fprintf(stderr, "fuzz_level: what the input's file made the game say:\n%s",
                 said->text().c_str());
}

// What the level start and play are made of, once the file is read: the level played, its
// values in the tables, the sound switches, the mission and the first byte (the seeds). The
// rest of the file never reaches play, and most inputs differ from one played before only
// there; those are read, and their play, the same to the last frame, is not played again.
// The keys are kept in a fixed table, so that an input allocates nothing it does not free
// (the fuzzer runs such an input twice over, to look for a leak).
class Plays {
 public:
  bool seen(std::uint8_t first) {
    const int lv = level + 1 > 20 ? 14 : level + 1;  // as newlevel takes the next level
    std::uint64_t key = 14695981039346656037ull;     // FNV-1a
    auto mix = [&key](long v) {
      for (int i = 0; i < 4; i++, v >>= 8) key = (key ^ (v & 0xFF)) * 1099511628211ull;
    };
    mix(first), mix(mission), mix(level), mix(printlevel);
    mix(sound1), mix(sound2), mix(sound3), mix(sound4);
    for (uchar* row : leveltables) mix(row[lv]);
    key |= 1;  // 0 marks a free slot
    std::size_t i = key % kSlots;
    for (; slots_[i] != 0; i = (i + 1) % kSlots)
      if (slots_[i] == key) return true;
    if (++used_ > kSlots / 2) {  // half full: afresh
      std::fill(std::begin(slots_), std::end(slots_), 0);
      used_ = 1;
      i = key % kSlots;
    }
    slots_[i] = key;
    return false;
  }

 private:
  static constexpr std::size_t kSlots = std::size_t{1} << 20;  // 8 MB
  std::uint64_t slots_[kSlots] = {};
  std::size_t used_ = 0;
};
Plays plays;

[[noreturn]] void fault(const std::string& what) {
  showsaid();
  std::fprintf(stderr, "fuzz_level: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void checkplay(const char* when) {
  if (std::string bad = zxsoak::check(); !bad.empty()) fault(when + (": " + bad));
}

}  // namespace

// The reader's messages about a bad file, one or more for most inputs, are held back: those
// of the input that fails are shown with its fault.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  said.emplace(pc::SaidLines::Echo::HeldBack);
  __sanitizer_set_death_callback(showsaid);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  said->clear();
  const Choice choice = choose(data[0]);
  FuzzHost host(data[0]);
  pc::Machine m(host);
  pc::set_machine(&m);
  m.set_mode(0x13);
  m.set_tone_logging(false);
  m.srand(data[0]);
  // The file as the game finds it; nothing reaches the disk.
  m.files().set_directory("");
  m.files().set_mode(pc::Files::Mode::Playback);
  m.files().write("zorvanix.dat", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

  resetstate();
  mission = static_cast<i8>(choice.mission);
  readdata();
  if (!withinlimits()) fault("tables beyond their limits");
  if (choice.level != 0) {
    // as readdata sets the start level: the level before it
    level = static_cast<uchar>(choice.level - 1);
    printlevel = level;
  }

  if (plays.seen(data[0])) {
    pc::set_machine(nullptr);
    return 0;
  }

  lives = 3;
  score = scoreinc = 0;
  redskilled = 0;
  try {
    int frames = 0;
    newlevel();
    checkplay("level start");
    redstart = static_cast<i16>(std::min<int>(redstart, kRedHold));
    host.playing = true;
    while (frames < kFrames && aliens + bouncers > 0 && lives != 0) {
      playframe();
      if (++frames % kCheckEvery == 0) checkplay("play");
    }
    if (frames % kCheckEvery != 0) checkplay("play");
  } catch (const pc::ProgramExit&) {
    // Escape from the random keys: the game's own way out.
  }
  pc::set_machine(nullptr);
  return 0;
}
