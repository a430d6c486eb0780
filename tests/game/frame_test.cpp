// The frame schedule, the sound sweeps and the loss of a life.
#include "fixture.h"

namespace {

using namespace game;
using zxtest::Play;

std::vector<unsigned> tones(const pc::Machine& m) {
  std::vector<unsigned> out;
  for (const pc::ToneChange& t : m.tone_log()) out.push_back(t.hz);
  return out;
}

TEST_F(Play, AlienmovesCapsAreStored) {
  struct Case {
    int aliens, mission, before, after;
  } cases[] = {{0, 2, 3, 0}, {0, 1, 2, 0}, {1, 2, 9, 9}, {1, 3, 9, 9}, {2, 2, 9, 2}, {2, 1, 9, 1},
               {2, 4, 1, 1}, {3, 2, 9, 1}, {3, 4, 9, 1}, {7, 2, 9, 3}, {7, 1, 3, 3}, {7, 3, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aliens << " aliens, mission " << c.mission);
    resetstate();
    lives = 0;  // no actor moves; the cap is applied all the same
    speeduptime = 1000;
    mission = static_cast<i8>(c.mission);
    maxaliens = aliens = static_cast<uchar>(c.aliens);
    for (int z = 1; z <= c.aliens; z++) putalien(z, 20 + 16 * z, 20, 0);
    alienmoves = static_cast<uchar>(c.before);
    playframe();
    EXPECT_EQ(alienmoves, c.after);
  }
}

TEST_F(Play, SpeedupCountsFromTheCappedValue) {
  lives = 0;
  mission = 1;
  maxaliens = aliens = 0;
  bouncers = 1;
  speeduptime = 3;
  alienmoves = 5;
  for (int i = 0; i < 3; i++) playframe();
  EXPECT_EQ(alienmoves, 1);  // capped to 0, then one speed-up step
  playframe();
  EXPECT_EQ(alienmoves, 0);
  speeduptime = 0;  // every 256 frames, when moves wraps
  moves = 0;
  for (int i = 0; i < 255; i++) playframe();
  EXPECT_EQ(alienmoves, 0);
  playframe();
  EXPECT_EQ(alienmoves, 1);
}

TEST_F(Play, KeyboardPollEveryFourteenthFrameFromLoad) {
  lives = 0;
  m.push_key({'6', 0x07});
  for (int i = 1; i <= 14; i++) {
    playframe();
    ASSERT_EQ(q, 0) << i;
  }
  playframe();
  EXPECT_EQ(q, '6');
  EXPECT_EQ(autowait, 1);
  m.push_key(pc::extended(pc::scan::kUp));  // the up arrow gives its scan code
  for (int i = 1; i <= 13; i++) playframe();
  EXPECT_EQ(q, '6');
  playframe();
  EXPECT_EQ(q, 72);
  for (int i = 1; i <= 14; i++) playframe();
  EXPECT_EQ(q, 100);  // nothing waiting
  EXPECT_EQ(autofire, 72);
}

TEST_F(Play, EscapeEndsTheProgramAfterTheFrame) {
  lives = 0;
  autowait = 14;
  pauseval = 7;
  m.push_key(pc::kEscapeKey);
  const int before = host.delay_calls;
  try {
    playframe();
    FAIL() << "no exit";
  } catch (const pc::ProgramExit& x) {
    EXPECT_EQ(x.status, 0);
  }
  EXPECT_EQ(host.delay_calls, before + 1);  // the frame's own delay came first
  EXPECT_FALSE(m.graphics());
}

TEST_F(Play, MoveCountsUseA16BitProduct) {
  // 255 bombs x speed 255 wraps negative in 16 bits: no bomb moves at all.
  lives = 3;
  putship(152, 88);
  maxaliens = 1;
  putalien(1, 20, 20, 228);
  bombs = 255;
  bombspeed = 255;
  b[1] = {100, 100, 1, 1, 1, 0, 0};
  mission = 1;
  speeduptime = 1000;
  playframe();
  EXPECT_EQ(b[1].x, 100);
  EXPECT_EQ(bomb, 0);
  bombs = 2;
  bombspeed = 4;  // 2 moves: slots 1 and 2
  playframe();
  EXPECT_EQ(b[1].x, 101);
  EXPECT_EQ(bomb, 2);
  // A negative bouncer speed moves no bouncer.
  maxbounce = bouncers = 1;
  putalien(2, 50, 50, 456);
  a[2].amx = a[2].amy = 1;
  bluespeed = -128;
  playframe();
  EXPECT_EQ(a[2].x, 50);
  bluespeed = 8;  // two calls on the only slot
  bounce = 1;
  playframe();
  EXPECT_EQ(a[2].x, 52);
}

TEST_F(Play, SweepsRiseWarbleAndTakePrecedence) {
  sound1 = sound2 = sound3 = 1;
  soundnote = 400;
  for (int i = 0; i < 10; i++) sweepstep();
  EXPECT_EQ(tones(m), (std::vector<unsigned>{420, 440, 460, 480, 500, 520, 540, 560, 580, 0}));
  EXPECT_EQ(soundnote, 0);

  pc::Machine m2{host};
  pc::set_machine(&m2);
  soundnote3 = 800;
  soundnote = 400;  // cancelled by the rescue tone
  for (int i = 0; i < 5; i++) sweepstep();
  EXPECT_EQ(tones(m2), (std::vector<unsigned>{820, 840, 860, 880, 0}));
  EXPECT_EQ(soundnote, 0);

  pc::Machine m3{host};
  pc::set_machine(&m3);
  soundnote2 = 1300, soundnote2life = 60, soundnote2change = -100;
  soundnote3 = 800;
  for (int i = 0; i < 60; i++) sweepstep();
  const std::vector<unsigned> t = tones(m3);
  ASSERT_EQ(t.size(), 60u);
  const unsigned start[] = {1200, 1100, 1000, 900, 1000, 1100, 1200, 1300, 1200};
  for (int i = 0; i < 9; i++) EXPECT_EQ(t[i], start[i]) << i;
  for (int i = 8; i < 59; i++) EXPECT_EQ(t[i], t[i - 8]) << i;  // a period of eight frames
  EXPECT_EQ(t[58], 1000u);                                      // the 59th frame
  EXPECT_EQ(t[59], 0u);
  EXPECT_EQ(soundnote3, 0);
  EXPECT_EQ(soundnote2, 0);
  pc::set_machine(&m);
}

TEST_F(Play, WarbleWithItsSwitchOffIsNeverSwept) {
  sound1 = 1;
  sound2 = 0;
  soundnote2 = 1300, soundnote2life = 60;
  soundnote = 400;
  sweepstep();
  EXPECT_EQ(soundnote2, 1300);
  EXPECT_EQ(soundnote, 420);
}

TEST_F(Play, DrainAtLevelStartWaitsOnlyForTheExplosion) {
  sound1 = sound2 = sound3 = 1;
  soundnote = 500;
  soundnote3 = 860;
  pauseval = 9;
  drainsound();
  // 880 for the rescue, then nothing left of the explosion (the rescue cancelled it).
  EXPECT_EQ(tones(m), (std::vector<unsigned>{880, 0}));
  EXPECT_EQ(host.delay_calls, 0);

  soundnote = 540;
  drainsound();
  EXPECT_EQ(host.delay_calls, 2);  // 560, 580 each followed by a wait; 600 ends it
  EXPECT_EQ(m.tone(), 0u);
  EXPECT_EQ(soundnote + soundnote2 + soundnote3, 0);
}

TEST_F(Play, DieClearsTheCentreBox) {
  putship(152, 88);
  lives = 3;
  sound4 = 1;
  maxaliens = aliens = 4;
  putalien(1, 118, 60, 0);
  putalien(2, 177, 120, 228);
  a[2].fire = 2;
  putalien(3, 117, 60, 0);
  putalien(4, 178, 60, 0);
  maxbounce = bouncers = 1;
  putalien(5, 150, 70, 456);
  a[5].amx = -1, a[5].amy = 1;
  bombs = 2;
  b[1] = {130, 70, 1, 1, 2, 0, 0};
  b[2] = {200, 70, 1, 1, 2, 0, 0};
  streamers = 2;
  a[3].off = 114;
  a[3].fire = 1;
  a[4].off = 114;
  a[4].fire = 1;
  s[1] = {};
  s[1].head = 1, s[1].alien = 3, s[1].streamx[1] = 118, s[1].streamy[1] = 70;
  s[2] = {};
  s[2].head = 2, s[2].alien = 4, s[2].streamx[1] = 119, s[2].streamy[1] = 70;
  s[2].streamx[2] = 300, s[2].streamy[2] = 170;
  humanskilled = 4;
  soundnote = 440;

  die();

  EXPECT_EQ(lives, 2);
  EXPECT_EQ(humanskilled, 0);
  EXPECT_EQ(soundnote, 0);
  for (int z : {1, 2, 5}) {
    EXPECT_NE(a[z].x, 0) << z;
    EXPECT_FALSE(incentre(a[z].x, a[z].y)) << z;
  }
  EXPECT_EQ(a[2].fire, 1);  // kept by the move, less the bomb removed
  EXPECT_EQ(a[5].amx, -1);
  EXPECT_EQ(a[5].off, 456);
  EXPECT_EQ(a[3].x, 117);
  EXPECT_EQ(a[4].x, 178);
  EXPECT_EQ(b[1].x, 0);
  EXPECT_EQ(b[2].x, 200);
  EXPECT_EQ(s[1].head, 1);  // x 118 is not strictly inside
  EXPECT_EQ(s[2].head, 0);
  EXPECT_EQ(a[4].fire, 0);
  EXPECT_EQ(shipx, 152);
  EXPECT_EQ(shipy, 88);
  EXPECT_EQ(shipxinc, 0);
  EXPECT_EQ(px(152 + 3, 88), 24);  // the ship drawn at the restart point
  // 41 falling tones of 20 ms, then 1000 and 2000.
  EXPECT_EQ(m.tone_log().front().hz, 1000u);
  EXPECT_EQ(m.clock_ms(), 41u * 20 + 1000 + 2000);
}

TEST_F(Play, LastLifeLeavesEverythingInPlace) {
  putship(152, 88);
  lives = 1;
  maxaliens = aliens = 1;
  putalien(1, 130, 70, 0);
  die();
  EXPECT_EQ(lives, 0);
  EXPECT_EQ(a[1].x, 130);
  EXPECT_EQ(m.clock_ms(), 1000u);
  EXPECT_EQ(px(152 + 3, 88), 0);  // no ship
}

TEST_F(Play, NestedDieFromTheRestartStep) {
  // A converted hostage at the restart point costs a second life through die's own ship step.
  putship(40, 40);
  lives = 3;
  maxhumans = humans = 3;
  puthuman(2, 42, 44, 116);
  puthuman(3, 154, 90, 116);
  moveship();
  EXPECT_EQ(lives, 1);
  EXPECT_EQ(humans, 1);
}

}  // namespace
