// The level start.
#include <algorithm>
#include <array>
#include <vector>

#include "fixture.h"

namespace {

using namespace game;
using zxtest::Play;

// True on the eight-pixel frame round the field. Inside it lie x 8..311 and y 8..183, so (8, 8) is
// field while (7, 8) and (312, 8) are frame.
bool ring(int x, int y) {
  return x < 8 || x >= 312 || y < 8 || y >= 184;
}

TEST_F(Play, SpiralWipeLays960TilesPerPassWithAGrayRing) {
  // Marks the rows under the picture with a color of their own, so that the count after the level
  // start shows a tile laid too low.
  fill(0, 192, 320, 8, 77);
  level = 0;  // entry 1 of every table is 0: an empty level
  bool checked = false;
  // A pass is 40 by 24 tiles of 8 by 8 pixels, 960 in all with a 1 ms wait each. The picture can
  // only be judged at wait 960, before the second pass paints over it; `checked` catches a hook
  // that never got there.
  host.on_wait = [&](pc::Machine& mm, pc::WaitKind, unsigned ms) {
    if (ms != 1 || host.delays[1] != 960) return;
    // End of the first pass: blue inside, gray ring.
    int wrong = 0;
    for (int y = 0; y < 192; y++)
      for (int x = 0; x < 320; x++) wrong += mm.screen()[y * 320 + x] != (ring(x, y) ? 223 : 69);
    EXPECT_EQ(wrong, 0);
    checked = true;
  };
  newlevel();
  EXPECT_TRUE(checked);
  EXPECT_EQ(host.delays[1], 1920);
  EXPECT_EQ(count(0, 192, 320, 8, 77), 320 * 8);  // rows 192..199 untouched
  // Inside: black but for the ship; the side columns of the ring plain gray.
  int inside = 0;
  for (int y = 8; y < 184; y++)
    for (int x = 8; x < 312; x++)
      if (x < 152 || x >= 160 || y < 88 || y >= 100) inside += px(x, y) != 0;
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(count(0, 8, 8, 176, 223), 8 * 176);
  EXPECT_EQ(count(312, 0, 8, 184, 223), 8 * 184);
  // The clock adds up to two passes of 960 ms and one pause of 2000 ms, so no other timed wait is
  // left in a level start.
  EXPECT_EQ(m.clock_ms(), 1920u + 2000);
}

// A host that keeps the wipe's picture and hands it back, as the fuzzing's does.
class KeepingHost : public zxtest::TestHost {
 public:
  void keep_picture(pc::Machine& mm, int id, std::size_t bytes) override {
    kept_id = id;
    kept.assign(mm.vram(), mm.vram() + bytes);
  }
  bool recall_picture(pc::Machine& mm, int id, std::size_t bytes) override {
    // Refusing an unknown picture makes the first run draw its wipe; the second finds the same id
    // and size and gets the copy.
    if (kept.empty() || id != kept_id || kept.size() != bytes) return false;
    std::copy(kept.begin(), kept.end(), mm.vram());
    return true;
  }
  int kept_id = 0;
  std::vector<std::uint8_t> kept;
};

TEST(LevelStartTest, AHostThatKeepsTheWipeStartsTheSameLevelWithoutItsWaits) {
  KeepingHost host;
  host.record = false;
  std::array<std::uint8_t, pc::kScreenBytes> screen[2];
  std::uint64_t waits[2];
  // Both runs share the host but have a machine each, with the same seed and state, so the kept
  // picture is the only difference between them.
  for (int run = 0; run < 2; run++) {
    pc::Machine m(host);
    pc::set_machine(&m);
    m.set_mode(0x13);
    m.srand(12345);
    resetstate();
    level = 2;
    yellow[3] = 3, red[3] = 2, electric[3] = 5, maxh[3] = 4;
    newlevel();
    screen[run] = m.screen();
    waits[run] = m.wait_count();
    // The machine dies at the end of this pass, so the global pointer must let go of it first.
    pc::set_machine(nullptr);
  }
  EXPECT_EQ(host.kept.size(), 320u * 192);
  EXPECT_EQ(screen[1], screen[0]);
  EXPECT_EQ(waits[0] - waits[1], 1920u);  // a wait a tile
}

TEST_F(Play, LevelTwentyIsFollowedByFourteen) {
  level = 20;
  printlevel = 20;
  newlevel();
  // The table entry goes back to 14 while the number shown counts on to 21.
  EXPECT_EQ(level, 14);
  EXPECT_EQ(printlevel, 21);
  EXPECT_GT(count(48, 184, 6, 6, 12), 0);  // tens digit drawn from 10 on
  level = 0;
  printlevel = 8;
  newlevel();
  EXPECT_EQ(printlevel, 9);
  EXPECT_EQ(count(48, 184, 8, 8, 223), 64);  // only units below 10
  EXPECT_GT(count(56, 184, 6, 6, 12), 0);
}

TEST_F(Play, LevelSetsUpItsTablesKindsAndPlaces) {
  // The start moves on to level 3 first, which is why entry 3 of each table is filled.
  level = 2;
  mission = 4;
  yellow[3] = 2, green[3] = 1, red[3] = 1, blue[3] = 1, rednomove[3] = 1, bluenomove[3] = 2;
  electric[3] = 12, maxh[3] = 6, game::pause[3] = 11, freq[3] = 50, speedup[3] = 5;
  bspeed[3] = 4, blspeed[3] = 200;
  // Leftovers in three tables and a pending mouse motion, all of which the start must clear.
  f[3].x = 50, b[299].x = 9, s[49].head = 3;
  m.add_mouse_motion(40, 0);
  newlevel();
  EXPECT_EQ(level, 3);
  EXPECT_EQ(speeduptime, 40);
  EXPECT_EQ(pauseval, 11);
  // The table byte 200 is read as a signed one: 200 - 256 = -56.
  EXPECT_EQ(bluespeed, -56);
  EXPECT_EQ(alienmoves, 3);
  EXPECT_EQ(redstart, 400);
  EXPECT_EQ(shipxinc, 0);
  EXPECT_EQ(f[3].x, 0);
  EXPECT_EQ(b[299].x, 0);
  EXPECT_EQ(s[49].head, 0);
  EXPECT_EQ(maxaliens, 8);
  EXPECT_EQ(bounce, 8);
  // Slots fill in the order yellow, green, red, blue, then the red and blue ones that stand still:
  // 2 + 1 + 1 + 1 + 1 + 2 = 8. Entry 0 is only padding, as slots count from 1.
  const i16 kinds[] = {0, 0, 0, 114, 228, 342, 228, 342, 342};
  const i16 moving[] = {0, 1, 1, 1, 1, 1, 0, 0, 0};
  int live = 0;
  for (int z = 1; z <= 8; z++) {
    EXPECT_EQ(a[z].off, kinds[z]) << z;
    EXPECT_EQ(a[z].move, moving[z]) << z;
    // An x of 0 marks an empty slot, so the count is checked against the slots really filled.
    live += a[z].x != 0;
  }
  EXPECT_EQ(aliens, live);
  EXPECT_EQ(h[1].off, 58);
  EXPECT_EQ(humans + 0, [] {
    int n = 0;
    for (int z = 1; z <= 6; z++) n += h[z].x != 0;
    return n;
  }());
  for (int z = 1; z <= 12; z++) {
    EXPECT_FALSE(incentre(e[z].x, e[z].y)) << z;
    EXPECT_EQ(px(e[z].x, e[z].y), 63) << z;  // the checkerboard's corner
  }
  EXPECT_EQ(px(152 + 3, 88), 24);

  // No red aliens: no hold-fire; no hostages: every green alien hunts slot 1.
  yellow[4] = 0, green[4] = 3, red[4] = 0, rednomove[4] = 0, maxh[4] = 0;
  // The level stands at 3 from the start above, so this one reads entry 4.
  newlevel();
  EXPECT_EQ(redstart, 0);
  EXPECT_EQ(humans, 0);
  for (int z = 1; z <= 3; z++) EXPECT_EQ(a[z].greenhuman, 1);
}

TEST_F(Play, AnEmptyLevelIsOverAtOnce) {
  level = 0;
  newlevel();
  EXPECT_EQ(aliens + bouncers, 0);
  EXPECT_EQ(maxaliens, 0);
}

}  // namespace
