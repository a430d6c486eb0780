// The actors' steps on hand-set globals.
#include "fixture.h"

namespace {

using namespace game;
using zxtest::Play;

struct MouseCase {
  int dx, dy, mb;
  int xinc, yinc;  // expected course; the previous course is (1, 1)
};

TEST_F(Play, LookmouseClassifiesMotionIntoEightCourses) {
  const MouseCase cases[] = {
      {10, 4, 0, 1, 0},       {10, 5, 0, 1, 1},        {10, 24, 0, 1, 1},
      {10, 25, 0, 0, 1},      {-3, -1, 0, -1, 0},      {0, -7, 0, 0, -1},
      {0, 9, 0, 0, 1},        {100, 41, 0, 1, 0},      {100, 42, 0, 1, 1},
      {100, 240, 0, 1, 1},    {100, 241, 0, 0, 1},     {-100, 42, 0, -1, 1},
      {-100, -241, 0, 0, -1}, {32767, 32767, 0, 1, 1}, {1, 32767, 0, 0, 1},
      {0, 0, 0, 1, 1},                             // no motion keeps the course
      {10, 0, 2, 0, 0},       {0, 0, 3, 0, 0},     // right button stops, whatever the mouse does
      {-10, 0, 6, -1, 0},     {-10, 0, 1, -1, 0},  // middle or left button does not
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " mb " << c.mb);
    shipxinc = shipyinc = 1;
    mb = static_cast<i16>(c.mb);
    m.add_mouse_motion(c.dx, c.dy);
    lookmouse();
    EXPECT_EQ(shipxinc, c.xinc);
    EXPECT_EQ(shipyinc, c.yinc);
    EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{0, 0}));
  }
}

TEST_F(Play, ShipSlidesAlongWallsAndStops) {
  putship(304, 100);
  shipxinc = shipyinc = 1;
  moveship();
  EXPECT_EQ(shipx, 304);
  EXPECT_EQ(shipy, 101);
  shipy = 172;
  moveship();
  EXPECT_EQ(shipx, 304);
  EXPECT_EQ(shipy, 172);
  EXPECT_EQ(px(304, 172 + 2), 24);  // the hull is drawn
}

// A contact with the ship at the edges of the strict tests: (dx, dy) from the ship.
struct Contact {
  int dx, dy;
  bool hit;
};

TEST_F(Play, ShipAgainstAlienUsesStrictBounds) {
  const Contact cases[] = {{-14, 0, false}, {-13, 0, true}, {7, 0, true},  {8, 0, false},
                           {0, -8, false},  {0, -7, true},  {0, 11, true}, {0, 12, false}};
  for (const Contact& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    resetstate();
    putship(200, 140);
    maxaliens = aliens = 1;
    putalien(1, 200 + c.dx, 140 + c.dy, 0);
    moveship();
    EXPECT_EQ(lives, c.hit ? 2 : 3);
    EXPECT_EQ(aliens, c.hit ? 0 : 1);
    EXPECT_EQ(score, c.hit ? 100 : 0);
  }
}

TEST_F(Play, ShipAgainstObstacleAndHostageUseStrictBounds) {
  const Contact obstacle[] = {{-8, 0, false}, {-7, 0, true},  {7, 11, true},
                              {8, 0, false},  {0, 12, false}, {0, -8, false}};
  for (const Contact& c : obstacle) {
    SCOPED_TRACE(testing::Message() << "obstacle " << c.dx << "," << c.dy);
    resetstate();
    putship(200, 140);
    electrics = 1;
    e[1] = {static_cast<i16>(200 + c.dx), static_cast<i16>(140 + c.dy)};
    moveship();
    EXPECT_EQ(lives, c.hit ? 2 : 3);
  }
  const Contact hostage[] = {{-7, 0, false}, {-6, 0, true},  {7, 11, true},
                             {8, 0, false},  {0, -8, false}, {0, 12, false}};
  for (const Contact& c : hostage) {
    SCOPED_TRACE(testing::Message() << "hostage " << c.dx << "," << c.dy);
    resetstate();
    putship(200, 140);
    maxhumans = humans = 2;
    puthuman(2, 200 + c.dx, 140 + c.dy);
    moveship();
    EXPECT_EQ(humans, c.hit ? 1 : 2);
    EXPECT_EQ(score, c.hit ? 1000 : 0);
  }
}

TEST_F(Play, ObstacleTakesPrecedenceOverAlienAndSecondObstacleTestsRestartPoint) {
  putship(200, 140);
  electrics = 2;
  e[1] = {200, 140};
  e[2] = {203, 142};  // also touching, but not at the restart point
  maxaliens = aliens = 1;
  putalien(1, 202, 140, 0);
  moveship();
  EXPECT_EQ(lives, 2);   // one life: the second obstacle is tested at (152, 88)
  EXPECT_EQ(aliens, 1);  // the alien scan is skipped
  EXPECT_EQ(shipx, 152);
}

TEST_F(Play, RescueChainBonusDigitAndRedHostage) {
  putship(40, 40);
  maxhumans = 7;
  humans = 7;
  const int bonus[] = {1000, 2000, 3000, 4000, 5000, 5000};
  i32 total = 0;
  for (int n = 0; n < 6; n++) {
    SCOPED_TRACE(n);
    puthuman(n + 2, 42, 44);
    moveship();
    total += bonus[n];
    EXPECT_EQ(score, total);
    EXPECT_EQ(humanskilled, n < 5 ? n + 1 : 5);
    EXPECT_EQ(rescuenum, n < 5 ? n + 1 : 5);  // waits while the ship covers the spot
  }
  EXPECT_EQ(humans, 1);
  // The ship moves off: the digit 5 appears where the hostage stood, in colour 61.
  putship(80, 40);
  lives = 3;
  moveship();
  EXPECT_EQ(rescuenum, 0);
  EXPECT_EQ(oldrescuenum, 5);
  EXPECT_GT(count(42, 44, 7, 8, 61), 0);

  // The red hostage: its bonus and the mission progress.
  humanskilled = 2;
  puthuman(1, 82, 44, 58);
  moveship();
  EXPECT_EQ(redskilled, 1);
  EXPECT_EQ(score, total + 3000);
  EXPECT_EQ(humans, 0);
}

TEST_F(Play, ConvertedHostageCostsALife) {
  putship(40, 40);
  maxhumans = humans = 2;
  puthuman(2, 44, 44, 116);
  moveship();
  EXPECT_EQ(lives, 2);
  EXPECT_EQ(humans, 1);
  EXPECT_EQ(h[2].x, 0);
  EXPECT_EQ(score, 0);
}

struct FireKey {
  uchar key;
  int x, y, xinc, yinc, off, xc, yc;
};

TEST_F(Play, ReadfireMakesTheShotOfEachKey) {
  const FireKey keys[] = {
      {'8', 102, 50, 0, -1, 40, 0, 0}, {72, 102, 50, 0, -1, 40, 0, 0},
      {'2', 102, 56, 0, 1, 60, 0, 3},  {'4', 100, 54, -1, 0, 20, 0, 0},
      {77, 100, 54, 1, 0, 0, 3, 0},    {'7', 100, 50, -1, -1, 194, 0, 0},
      {73, 100, 50, 1, -1, 80, 3, 0},  {'1', 100, 56, -1, 1, 156, 0, 3},
      {81, 100, 56, 1, 1, 118, 3, 3},
  };
  for (const FireKey& k : keys) {
    SCOPED_TRACE(int{k.key});
    resetstate();
    putship(100, 50);
    q = k.key;
    readfire();
    EXPECT_EQ(autofire, k.key);
    EXPECT_EQ(f[1].x, k.x);
    EXPECT_EQ(f[1].y, k.y);
    EXPECT_EQ(f[1].xinc, k.xinc);
    EXPECT_EQ(f[1].yinc, k.yinc);
    EXPECT_EQ(f[1].off, k.off);
    EXPECT_EQ(f[1].xc, k.xc);
    EXPECT_EQ(f[1].yc, k.yc);
  }
}

TEST_F(Play, AutofireLeftButtonAndFullSlots) {
  putship(100, 50);
  q = '6';
  readfire();  // fires and becomes the auto-fire key
  q = 100;
  readfire();  // auto-fire
  EXPECT_NE(f[2].x, 0);
  mb = 1;
  readfire();  // left button: no key, no shot
  EXPECT_EQ(f[3].x, 0);
  q = '8';
  readfire();  // left button and a key: that key fires
  EXPECT_EQ(f[3].off, 40);
  mb = 0;
  q = ' ';
  readfire();  // another key ends the auto-fire
  EXPECT_EQ(f[4].x, 0);
  q = '6';
  for (int i = 0; i < 12; i++) readfire();
  for (int i = 1; i <= 10; i++) EXPECT_NE(f[i].x, 0) << i;
  EXPECT_EQ(f[11].x, 0);  // ten in flight at most
  EXPECT_EQ(newfire(), 0);
}

TEST_F(Play, ShotKillsLowestAlienOnlyAndLeavesAtTheEdge) {
  maxaliens = aliens = 2;
  putalien(1, 100, 50, 0);
  putalien(2, 98, 50, 0);
  f[1] = {100, 50, 0, 3, 0, 1, 0};  // moving right, hit square at (106, 50): both in reach
  movefire();
  EXPECT_EQ(a[1].x, 0);
  EXPECT_NE(a[2].x, 0);
  EXPECT_EQ(aliens, 1);
  EXPECT_EQ(score, 100);
  EXPECT_EQ(soundnote, 400);
  EXPECT_EQ(f[1].x, 0);

  f[2] = {302, 50, 0, 3, 0, 1, 0};
  f[3] = {100, 9, 40, 0, 0, 0, -1};
  movefire();
  EXPECT_EQ(f[2].x, 0);  // x 305
  EXPECT_EQ(f[3].x, 0);  // y 6
  f[4] = {301, 50, 0, 3, 0, 1, 0};
  movefire();
  EXPECT_EQ(f[4].x, 304);  // still inside
}

TEST_F(Play, ShotThroughStreamerHeadEndsItTailDoesNot) {
  maxaliens = 1;
  putalien(1, 20, 20, 114);
  a[1].fire = 1;
  streamers = 1;
  s[1].head = 2;
  s[1].alien = 1;
  s[1].streamx[1] = 108, s[1].streamy[1] = 51;
  s[1].streamx[2] = 150, s[1].streamy[2] = 51;
  fill(108, 51, 1, 1, 61);
  fill(150, 51, 1, 1, 255);
  f[1] = {100, 50, 0, 3, 0, 1, 0};  // hit square x 106..108 after the move: the tail
  movefire();
  EXPECT_EQ(s[1].head, 2);
  EXPECT_NE(f[1].x, 0);
  f[1] = {142, 50, 0, 3, 0, 1, 0};  // hit square x 148..150: the head
  movefire();
  EXPECT_EQ(s[1].head, 0);
  EXPECT_EQ(a[1].fire, 0);
  EXPECT_EQ(score, 10);
  EXPECT_EQ(px(108, 51), 16);
  EXPECT_EQ(px(150, 51), 16);
}

struct Aim {
  int tx, ty;  // target offset from the alien: the ship at alien + (tx + 3, ty - 2)
  int dx, dy;
};

TEST_F(Play, AlienAimsInEightDirections) {
  // Angles 41, 42, 240 and 241; the ship is far enough not to be touched.
  const Aim cases[] = {{120, 50, 1, 0},  {70, 30, 1, 1},     {100, 240, 1, 1},
                       {100, 241, 0, 1}, {-120, -50, -1, 0}, {-70, 30, -1, 1},
                       {0, 50, 0, 1},    {0, -50, 0, -1},    {-100, -241, 0, -1}};
  for (const Aim& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tx << "," << c.ty);
    resetstate();
    maxaliens = aliens = 2;
    putalien(1, 100, 60, 0);
    putship(100 + c.tx + 3, 60 + c.ty - 2);
    movealien(1, 0);
    EXPECT_EQ(a[1].x, 100 + c.dx);
    EXPECT_EQ(a[1].y, 60 + c.dy);
    EXPECT_EQ(a[1].off2, 570);
  }
}

TEST_F(Play, AlienWallsStandingAliensAndObstacles) {
  maxaliens = aliens = 2;
  putship(400, 300);  // beyond the walls: the alien presses into the corner
  putalien(1, 298, 176, 0);
  movealien(1, 0);
  EXPECT_EQ(a[1].x, 298);
  EXPECT_EQ(a[1].y, 176);

  putalien(2, 50, 50, 228, 0);  // standing red alien: still while another enemy lives
  movealien(2, 0);
  EXPECT_EQ(a[2].x, 50);
  a[1].x = 0;
  aliens = 1;
  level = 5;
  movealien(2, 0);  // the last one moves
  EXPECT_EQ(a[2].x, 51);

  // A blue alien stepping onto an obstacle dies, scores once and splits.
  resetstate();
  putship(300, 170);
  maxaliens = aliens = 1;
  putalien(1, 100, 100, 342);
  electrics = 2;
  e[1] = {114, 101};  // touched only after the step to (101, 101)
  e[2] = {114, 102};
  movealien(1, 1);
  EXPECT_EQ(a[1].x, 0);
  EXPECT_EQ(aliens, 0);
  EXPECT_EQ(score, 100);
  EXPECT_EQ(bouncers, 4);
  EXPECT_EQ(maxbounce, 4);
  EXPECT_EQ(a[2].off, 456);
  EXPECT_EQ(a[2].amx, -1);
  EXPECT_EQ(a[5].amy, 1);
  EXPECT_EQ(a[5].x, 101);
}

TEST_F(Play, GreenAlienHuntsConvertsAndErasesSolid) {
  putship(300, 170);
  maxaliens = aliens = 2;
  maxhumans = humans = 3;
  puthuman(1, 104, 60, 58);  // the red hostage is never a target nor converted
  puthuman(2, 200, 60);
  puthuman(3, 106, 62);
  putalien(1, 100, 60, 114);
  a[1].greenhuman = 1;
  fill(100, 60, 14, 8, 99);  // whatever lies in its rectangle
  movealien(1, 1);
  EXPECT_EQ(a[1].greenhuman, 2);
  EXPECT_EQ(a[1].x, 101);  // towards hostage 2, to the right
  EXPECT_EQ(a[1].y, 60);
  EXPECT_EQ(h[3].off, 116);
  EXPECT_EQ(h[1].off, 58);
  EXPECT_EQ(px(100, 60), 16);  // the solid erase; column 100 is left of the new picture
  EXPECT_EQ(px(100, 67), 16);
  EXPECT_EQ(count(100, 60, 1, 8, 99), 0);
}

TEST_F(Play, RedAlienVolleyAndHoldFire) {
  putship(300, 170);
  maxaliens = aliens = 2;
  putalien(1, 100, 8, 228);
  redstart = 1;
  movealien(1, 1);
  EXPECT_EQ(bombs, 0);
  redstart = 0;
  putalien(1, 100, 8, 228);
  movealien(1, 1);
  EXPECT_EQ(a[1].fire, 4);
  EXPECT_EQ(bombs, 4);
  const int dirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  for (int i = 1; i <= 4; i++) {
    EXPECT_EQ(b[i].x, 103);  // launched before the alien's own step
    EXPECT_EQ(b[i].y, 8);
    EXPECT_EQ(b[i].xinc, dirs[i - 1][0]);
    EXPECT_EQ(b[i].yinc, dirs[i - 1][1]);
    EXPECT_EQ(b[i].alien, 1);
  }
  // The upward bomb from the top wall rebounds at once.
  bomb = 1;
  movebomb();
  EXPECT_EQ(b[2].life, 1);
  EXPECT_EQ(b[2].y, 8);
  EXPECT_EQ(b[2].yinc, 1);
}

struct BombCase {
  int x, y, xinc, yinc;
  int ex, ey, exinc, eyinc, elife;
};

TEST_F(Play, BombRebounds) {
  const BombCase cases[] = {
      {100, 100, 1, 1, 101, 101, 1, 1, 0},     // free flight
      {304, 100, 1, 1, 304, 100, -1, 1, 1},    // right wall
      {9, 100, -1, -1, 9, 100, 1, -1, 1},      // left wall
      {100, 9, 1, -1, 100, 9, 1, 1, 1},        // top wall
      {100, 176, -1, 1, 100, 176, -1, -1, 1},  // bottom wall
      {304, 176, 1, 1, 304, 176, -1, -1, 1},   // corner: both flip, one rebound
      {9, 9, -1, -1, 9, 9, 1, 1, 1},
  };
  for (const BombCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    resetstate();
    putship(152, 88);
    maxaliens = 1;
    putalien(1, 20, 20, 228);
    a[1].fire = 1;
    bombs = 1;
    b[1] = {static_cast<i16>(c.x),
            static_cast<i16>(c.y),
            static_cast<i16>(c.xinc),
            static_cast<i16>(c.yinc),
            1,
            0,
            0};
    movebomb();
    EXPECT_EQ(b[1].x, c.ex);
    EXPECT_EQ(b[1].y, c.ey);
    EXPECT_EQ(b[1].xinc, c.exinc);
    EXPECT_EQ(b[1].yinc, c.eyinc);
    EXPECT_EQ(b[1].life, c.elife);
    EXPECT_EQ(b[1].off, 38);
  }
}

TEST_F(Play, ThirdWallContactEndsBombAndStartsNextVolley) {
  putship(152, 88);
  maxaliens = aliens = 1;
  putalien(1, 60, 60, 228);
  a[1].fire = 1;
  bombs = 1;
  b[1] = {304, 100, 1, 1, 1, 0, 2};
  movebomb();
  // The ended bomb's slot is the lowest free one: the new volley starts there.
  EXPECT_EQ(a[1].fire, 4);
  EXPECT_EQ(bombs, 4);
  EXPECT_EQ(b[1].x, 63);
  EXPECT_EQ(b[1].life, 0);

  // A dead red alien's last bomb ends with no new volley.
  resetstate();
  putship(152, 88);
  maxaliens = 1;
  a[1].off = 228;
  a[1].fire = 1;
  bombs = 1;
  b[1] = {304, 100, 1, 1, 1, 0, 2};
  movebomb();
  EXPECT_EQ(a[1].fire, 0);
  EXPECT_EQ(b[1].x, 0);
  EXPECT_EQ(b[2].x, 0);
}

TEST_F(Play, BombHitsShipAndObstacle) {
  putship(100, 100);
  maxaliens = 1;
  a[1].off = 228;  // its alien is dead: no further volley
  a[1].fire = 2;
  bombs = 2;
  electrics = 1;
  e[1] = {200, 100};
  b[1] = {94, 100, 1, 1, 1, 0, 0};   // after its move x 95: touches the ship (100 - 6 < 95)
  b[2] = {194, 100, 1, 1, 1, 0, 0};  // x 195: touches the obstacle (200 < 195 + 6)
  movebomb();
  movebomb();
  EXPECT_EQ(b[1].x, 0);
  EXPECT_EQ(b[2].x, 0);
  EXPECT_EQ(lives, 2);
  EXPECT_EQ(a[1].fire, 0);
}

struct BounceCase {
  int x, y, amx, amy;
  int ex, ey, eamx, eamy;
};

TEST_F(Play, BouncerRebounds) {
  const BounceCase cases[] = {
      {100, 100, 1, 1, 101, 101, 1, 1},
      {298, 100, 1, 1, 298, 100, -1, 1},
      {9, 100, -1, 1, 9, 100, 1, 1},
      {100, 9, 1, -1, 100, 9, 1, 1},
      {100, 176, 1, 1, 100, 176, 1, -1},
      {298, 176, 1, 1, 298, 176, -1, 1},    // corner: x first ...
      {298, 176, -1, 1, 298, 176, -1, -1},  // ... then y
      {8, 8, -1, -1, 8, 8, 1, -1},          // made in the top-left corner
  };
  for (const BounceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.amx << "," << c.amy);
    resetstate();
    putship(152, 88);
    maxbounce = bouncers = 1;
    putalien(1, c.x, c.y, 456);
    a[1].amx = static_cast<i16>(c.amx);
    a[1].amy = static_cast<i16>(c.amy);
    movebounce(1);
    EXPECT_EQ(a[1].x, c.ex);
    EXPECT_EQ(a[1].y, c.ey);
    EXPECT_EQ(a[1].amx, c.eamx);
    EXPECT_EQ(a[1].amy, c.eamy);
  }
  // From the corner (8, 8) it is inside within two steps.
  resetstate();
  putship(152, 88);
  maxbounce = bouncers = 1;
  putalien(1, 8, 8, 456);
  a[1].amx = a[1].amy = -1;
  for (int i = 0; i < 3; i++) movebounce(1);
  EXPECT_EQ(a[1].x, 9);
  EXPECT_EQ(a[1].y, 9);
}

TEST_F(Play, BouncerHidesOverObstacleAndKillsShip) {
  putship(152, 88);
  maxbounce = bouncers = 1;
  putalien(1, 100, 100, 456);
  a[1].amx = a[1].amy = 1;
  electrics = 1;
  e[1] = {110, 105};
  tile(110, 105, whitespace);
  movebounce(1);
  EXPECT_EQ(a[1].x, 101);
  EXPECT_EQ(count(101, 101, 14, 8, 46), 0);  // not drawn
  EXPECT_EQ(px(110, 105), 63);               // the obstacle untouched

  putalien(1, 138, 80, 456);  // steps to 139: 152 - 14 < 139
  a[1].amx = a[1].amy = 1;
  movebounce(1);
  EXPECT_EQ(a[1].x, 0);
  EXPECT_EQ(bouncers, 0);
  EXPECT_EQ(lives, 2);
  EXPECT_EQ(score, 100);
}

TEST_F(Play, HostageStepsBoundsObstaclesAndRedStepBack) {
  maxhumans = humans = 2;
  putship(20, 20);
  for (int i = 0; i < 200; i++) {
    puthuman(2, 303, 175);
    human = 1;
    h[1].x = 0;
    movehuman();
    ASSERT_LE(h[2].x, 303);
    ASSERT_GE(h[2].x, 302);
    ASSERT_LE(h[2].y, 175);
  }
  // Ordinary hostage onto an obstacle: gone, no score; the red one steps back.
  electrics = 2;
  bool died = false, steppedback = true;
  for (int i = 0; i < 200 && !died; i++) {
    puthuman(2, 100, 100);
    humans = 2;
    e[1] = {107, 100};  // touches after a step right
    e[2] = {107, 100};
    human = 1;
    movehuman();
    if (h[2].x == 0) died = true;
  }
  EXPECT_TRUE(died);
  EXPECT_EQ(humans, 1);
  EXPECT_EQ(score, 0);
  for (int i = 0; i < 200; i++) {
    puthuman(1, 100, 100, 58);
    human = 0;
    movehuman();
    // Two obstacles touched at once: two steps back from the step taken.
    if (h[1].x == 101 || h[1].x == 99 || h[1].x == 100)
      steppedback = steppedback && (h[1].x == 100 || h[1].x == 99);
  }
  EXPECT_TRUE(steppedback);
  EXPECT_EQ(h[1].off, 58);
}

TEST_F(Play, StreamerTurnsAtWallsAndSwingsTowardsShip) {
  putship(40, 150);
  maxaliens = 1;
  putalien(1, 100, 8, 114);
  a[1].fire = 1;
  streamers = 1;
  sstruct& st = s[1];
  st = {};
  st.head = 1;
  st.streamx[1] = 103;
  st.streamy[1] = 8;
  st.dir = 0;
  st.xinc = 1;
  st.inclife = 10;
  st.alien = 1;
  movestreamer();  // right, up and left are blocked at y 8: it goes down
  EXPECT_EQ(st.dir, 3);
  EXPECT_EQ(st.head, 2);
  EXPECT_EQ(st.streamx[2], 103);
  EXPECT_EQ(st.streamy[2], 9);
  EXPECT_EQ(px(103, 9), 255);
  for (int i = 0; i < 9; i++) movestreamer();
  // The tenth step swings from vertical to horizontal, towards the ship (left).
  EXPECT_EQ(st.inclife, 30);
  EXPECT_EQ(st.dir, 2);
  EXPECT_EQ(st.streamx[st.head], 103);
  EXPECT_EQ(st.streamy[st.head], 18);

  // Ship resting on a tail pixel dies at the streamer's next step.
  putship(102, 12);
  movestreamer();
  EXPECT_EQ(st.head, 0);
  EXPECT_EQ(lives, 2);
  EXPECT_EQ(a[1].fire, 0);
}

TEST_F(Play, ExtraLifeEvery25000WithCarryOver) {
  struct Case {
    i32 scoreinc;
    i16 points;
    int lives;
    i32 after;
  } cases[] = {{24990, 100, 4, 90},
               {24900, 100, 4, 0},
               {24899, 100, 3, 24999},
               {24000, 5000, 4, 4000},
               {0, 0, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scoreinc);
    resetstate();
    scoreinc = c.scoreinc;
    addscore(c.points);
    EXPECT_EQ(lives, c.lives);
    EXPECT_EQ(scoreinc, c.after);
    EXPECT_EQ(soundnote2, c.lives == 4 ? 1300 : 0);
    EXPECT_EQ(soundnote2life, c.lives == 4 ? 60 : 0);
  }
}

TEST_F(Play, ScoreLivesAndProgressDrawing) {
  score = 999999;
  addscore(1);  // 1000000: seven digits, x 40..88
  EXPECT_GT(count(40, 0, 6, 6, 12), 0);
  EXPECT_EQ(count(32, 0, 8, 8, 12), 0);
  lives = 3;
  printlives();
  EXPECT_EQ(px(136 + 3, 5), 24);  // icons at 136 and 152
  EXPECT_EQ(px(152 + 3, 5), 24);
  EXPECT_EQ(count(168, 0, 8, 8, 223), 64);
  redskilled = 200;
  printredskilled();  // 1000 in four cells
  for (int x : {208, 216, 224, 232}) EXPECT_GT(count(x, 184, 6, 6, 12), 0) << x;
}

}  // namespace
