// Seeded random play across the four missions: after every frame, every count must match
// its live slots and every live thing must be inside its bounds. One test per mission, so
// ctest can run them side by side. ZX_SOAK_FRAMES sets the number of frames of all four
// together (default 200000), ZX_SOAK_SEED the seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "game/game.h"
#include "game/play.h"
#include "pc/machine.h"
#include "tests/game/soak_checks.h"
#include "tests/support/random_input.h"
#include "tests/support/test_host.h"

namespace {

using namespace game;
using zxsoak::check;
using zxsoak::envnumber;

// Random mouse motion, buttons and fire keys for every delay.
void play(zxtest::RandomInput& r, pc::Machine& m, pc::WaitKind kind) {
  if (kind != pc::WaitKind::Delay) return;
  r.give(m, {'H', 35});
  if (r.pick(200000) == 0) m.push_key(pc::kEscapeKey);  // now and then Escape
}

// Level tables for entry `lv`: mostly within the limits, now and then far beyond them.
void makelevel(zxtest::RandomInput& r, int lv) {
  const bool wild = r.pick(25) == 0;
  yellow[lv] = static_cast<uchar>(r.pick(wild ? 120 : 7));
  green[lv] = static_cast<uchar>(r.pick(wild ? 70 : 6));
  red[lv] = static_cast<uchar>(r.pick(wild ? 80 : 5));
  blue[lv] = static_cast<uchar>(r.pick(wild ? 60 : 5));
  rednomove[lv] = static_cast<uchar>(r.pick(3));
  bluenomove[lv] = static_cast<uchar>(r.pick(3));
  game::pause[lv] = static_cast<uchar>(r.pick(12));
  freq[lv] = static_cast<uchar>(r.pick(60));
  speedup[lv] = static_cast<uchar>(r.pick(40));
  electric[lv] = static_cast<uchar>(r.pick(wild ? 256 : 50));
  maxh[lv] = static_cast<uchar>(r.pick(wild ? 256 : 50));
  bspeed[lv] = static_cast<uchar>(r.pick(13));
  blspeed[lv] = static_cast<uchar>(r.pick(4) == 0 ? r.pick(256) : r.pick(13));
}

class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, RandomPlayKeepsEveryInvariant) {
  const int missionnumber = GetParam();
  const long frames = (envnumber("ZX_SOAK_FRAMES", 200000) + 3) / 4;
  const unsigned seed =
      static_cast<unsigned>(envnumber("ZX_SOAK_SEED", 20261218)) * 4 + missionnumber;
  zxtest::RandomInput input(seed);
  zxtest::TestHost host;
  host.record = false;
  host.on_wait = [&](pc::Machine& mm, pc::WaitKind kind, unsigned) { play(input, mm, kind); };
  pc::Machine m(host);
  pc::set_machine(&m);
  m.srand(seed);
  m.set_mode(0x13);
  resetstate();
  sound1 = sound2 = sound3 = sound4 = 1;

  long played = 0, levels = 0, games = 0, exits = 0, cleared = 0, splits = 0;
  while (played < frames) {
    // A new game: one of the four missions, a random start level.
    mission = static_cast<i8>(missionnumber);
    games++;
    for (int lv = 1; lv <= 20; lv++) makelevel(input, lv);
    level = printlevel = static_cast<uchar>(input.pick(20));
    // Some games with many lives, so that levels get played out and cleared.
    lives = static_cast<uchar>(games % 3 == 0 ? 3 : 40 + input.pick(216));
    score = 0, scoreinc = 0, redskilled = 0;
    while (lives != 0 && played < frames) {
      newlevel();
      levels++;
      std::string bad = check();
      ASSERT_EQ(bad, "") << "level start " << levels;
      for (int n = 0; n < 4000 && aliens + bouncers > 0 && lives != 0; n++, played++) {
        try {
          playframe();
        } catch (const pc::ProgramExit&) {
          exits++;
          m.set_mode(0x13);
          q = 100;
        }
        bad = check();
        ASSERT_EQ(bad, "") << "frame " << played << " level " << int{level} << " mission "
                           << int{mission};
      }
      cleared += aliens + bouncers == 0;
      splits += maxbounce / 4;
    }
  }
  pc::set_machine(nullptr);
  std::printf("soak: %ld frames, %ld levels (%ld cleared, %ld splits), %ld games, %ld exits\n",
              played, levels, cleared, splits, games, exits);
  EXPECT_GT(cleared, 0);
  EXPECT_GE(played, frames);
}

INSTANTIATE_TEST_SUITE_P(Missions, Soak, ::testing::Values(1, 2, 3, 4));

}  // namespace
