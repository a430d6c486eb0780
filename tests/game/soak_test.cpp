// Seeded random play across the four missions: after every frame, every count must match
// its live slots and every live thing must be inside its bounds. One test per mission, so
// ctest can run them side by side. ZX_SOAK_FRAMES sets the number of frames of all four
// together (default 200000), ZX_SOAK_SEED the seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "game/game.h"
#include "game/play.h"
#include "pc/machine.h"

namespace {

using namespace game;

long envnumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// Feeds random mouse motion, buttons and fire keys at every wait.
struct RandomHost : pc::Host {
  std::mt19937 rng;
  explicit RandomHost(unsigned seed) : rng(seed) {}
  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

  void wait(pc::Machine& m, pc::WaitKind kind, unsigned) override {
    if (kind != pc::WaitKind::Delay) return;
    if (pick(4) == 0) m.add_mouse_motion(pick(61) - 30, pick(61) - 30);
    if (pick(40) == 0) m.set_buttons(pick(8));
    if (pick(25) == 0) {
      static constexpr pc::KeyCode keys[] = {{'1', 0}, {'2', 0},  {'3', 0},  {'4', 0}, {'6', 0},
                                             {'7', 0}, {'8', 0},  {'9', 0},  {0, 72},  {0, 80},
                                             {0, 75},  {0, 77},   {0, 71},   {0, 73},  {0, 79},
                                             {0, 81},  {' ', 57}, {'d', 32}, {'H', 35}};
      m.push_key(keys[pick(sizeof keys / sizeof keys[0])]);
    }
    if (pick(200000) == 0) m.push_key({27, 1});  // now and then Escape
  }
};

// Level tables for entry `lv`: mostly within the limits, now and then far beyond them.
void makelevel(RandomHost& r, int lv) {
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

bool within(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}

// Every invariant of the play state; an empty string when all hold.
std::string check() {
  std::ostringstream out;
  int live = 0;
  for (int z = 1; z <= maxaliens; z++) {
    const astruct& al = a[z];
    if (al.x == 0) continue;
    live++;
    if (!within(al.x, 8, 298) || !within(al.y, 8, 176)) out << "alien " << z << " outside; ";
  }
  if (live != aliens) out << "aliens " << int{aliens} << " live " << live << "; ";
  if (maxaliens + maxbounce > 255) out << "bouncer slots beyond 255; ";
  live = 0;
  for (int z = maxaliens + 1; z <= maxaliens + maxbounce; z++) {
    const astruct& bo = a[z];
    if (bo.x == 0) continue;
    live++;
    if (!within(bo.x, 8, 298) || !within(bo.y, 8, 176)) out << "bouncer " << z << " outside; ";
  }
  if (live != bouncers) out << "bouncers " << int{bouncers} << " live " << live << "; ";

  live = 0;
  for (int z = 1; z <= maxhumans; z++) {
    if (h[z].x == 0) continue;
    live++;
    if (!within(h[z].x, 8, 304) || !within(h[z].y, 8, 176)) out << "hostage " << z << " outside; ";
  }
  if (live != humans) out << "humans " << int{humans} << " live " << live << "; ";
  for (int z = maxhumans + 1; z < kHumanSlots; z++)
    if (h[z].x != 0) out << "hostage beyond maxhumans; ";

  for (int z = bombs + 1; z < kBombSlots; z++)
    if (b[z].x != 0) out << "bomb " << z << " beyond bombs; ";
  for (int z = streamers + 1; z < kStreamerSlots; z++)
    if (s[z].head != 0) out << "streamer " << z << " beyond streamers; ";
  for (int z = 1; z <= bombs; z++)
    if (b[z].x != 0 && (!within(b[z].x, 9, 304) || !within(b[z].y, 8, 176)))
      out << "bomb " << z << " outside; ";
  for (int z = 1; z <= streamers; z++) {
    const sstruct& st = s[z];
    if (st.head == 0) continue;
    if (!within(st.head, 1, 25)) out << "streamer head index; ";
    for (int i = 1; i <= 25; i++)
      if (st.streamx[i] != 0 && (!within(st.streamx[i], 9, 309) || !within(st.streamy[i], 8, 181)))
        out << "streamer " << z << " point outside; ";
  }

  // Missiles per owner, tallied in one pass over each table.
  int bombsof[256] = {}, streamersof[256] = {};
  for (int i = 1; i <= bombs; i++)
    if (b[i].x != 0) bombsof[b[i].alien & 255]++;
  for (int i = 1; i <= streamers; i++)
    if (s[i].head != 0) streamersof[s[i].alien & 255]++;
  for (int z = 1; z <= maxaliens; z++) {
    const astruct& al = a[z];
    if (al.off == 228 && (al.fire != bombsof[z] || bombsof[z] > 4))
      out << "red " << z << " fire " << al.fire << " bombs " << bombsof[z] << "; ";
    if (al.off == 114 && (al.fire != streamersof[z] || streamersof[z] > 1))
      out << "green " << z << " fire " << al.fire << " streamers " << streamersof[z] << "; ";
  }

  if (lives != 0) {
    if (!within(shipx, 8, 304) || !within(shipy, 8, 172)) out << "ship outside; ";
    for (int i = 1; i <= maxbullets; i++)
      if (f[i].x != 0 && (!within(f[i].x, 8, 304) || !within(f[i].y, 8, 176)))
        out << "shot " << i << " outside; ";
  }
  if (alien > maxaliens) out << "alien cursor; ";
  if (maxbounce != 0 && !within(bounce, maxaliens, maxaliens + maxbounce)) out << "bounce cursor; ";
  if (bomb > bombs) out << "bomb cursor; ";
  if (streamer > streamers) out << "streamer cursor; ";
  if (human > maxhumans) out << "human cursor; ";
  if (!within(rescuenum, 0, 5) || humanskilled > 5) out << "rescue chain; ";
  return out.str();
}

class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, RandomPlayKeepsEveryInvariant) {
  const int missionnumber = GetParam();
  const long frames = (envnumber("ZX_SOAK_FRAMES", 200000) + 3) / 4;
  const unsigned seed =
      static_cast<unsigned>(envnumber("ZX_SOAK_SEED", 20261218)) * 4 + missionnumber;
  RandomHost host(seed);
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
    for (int lv = 1; lv <= 20; lv++) makelevel(host, lv);
    level = printlevel = static_cast<uchar>(host.pick(20));
    // Some games with many lives, so that levels get played out and cleared.
    lives = static_cast<uchar>(games % 3 == 0 ? 3 : 40 + host.pick(216));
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
