// Where the tables or counters run out: the program must stay sound.
#include "fixture.h"

namespace {

using namespace game;
using zxtest::Play;

TEST_F(Play, AlienRoundRobinStopsWhenNoSlotIsLive) {
  lives = 3;
  putship(152, 88);
  maxaliens = 5;
  aliens = 2;  // more than the live slots (none)
  bouncers = 0;
  alienmoves = 2;
  mission = 2;
  speeduptime = 1000;
  playframe();  // must return
  EXPECT_EQ(alienmoves, 2);
  // With one live slot it is the one moved, every time.
  putalien(3, 40, 40, 0);
  playframe();
  EXPECT_EQ(alien, 3);
  EXPECT_EQ(a[3].off2, 0);  // moved twice: phase back to 0
  EXPECT_NE(a[3].x, 40);
}

TEST_F(Play, HostageSearchWithNoLiveHostageReturns) {
  maxhumans = 4;
  humans = 1;  // no slot is live
  movehuman();
  EXPECT_EQ(humans, 1);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) ASSERT_EQ(px(x, y), 0);
}

TEST_F(Play, VolleyWithoutFreeBombSlots) {
  maxaliens = 1;
  putalien(1, 60, 60, 228);
  redalien = 1;
  for (int i = 1; i <= 255; i++) b[i].x = 20;
  bombs = 255;
  startredalien();
  EXPECT_EQ(a[1].fire, 0);
  EXPECT_EQ(b[256].x, 0);
  b[7].x = 0;
  b[200].x = 0;
  startredalien();  // two slots: two bombs, counted
  EXPECT_EQ(a[1].fire, 2);
  EXPECT_EQ(b[7].alien, 1);
  EXPECT_EQ(b[200].alien, 1);
  EXPECT_EQ(bombs, 255);
}

TEST_F(Play, StreamerLaunchWithAllSlotsTaken) {
  putship(300, 170);
  maxaliens = aliens = 2;
  putalien(1, 60, 60, 114);
  frequency = 2;
  for (int i = 1; i <= 49; i++) s[i].head = 1;
  for (int i = 0; i < 60; i++) movealien(1, 1);
  EXPECT_EQ(a[1].fire, 0);
  EXPECT_EQ(streamers, 0);
  s[30].head = 0;
  for (int i = 0; i < 60 && a[1].fire == 0; i++) movealien(1, 1);
  EXPECT_EQ(a[1].fire, 1);
  EXPECT_EQ(s[30].alien, 1);
  EXPECT_EQ(streamers, 30);
}

TEST_F(Play, SplitMakesNoBouncerBeyondSlot255) {
  maxaliens = 253;
  maxbounce = 0;
  putalien(10, 80, 80, 342);
  split(10);
  EXPECT_EQ(maxbounce, 2);
  EXPECT_EQ(bouncers, 2);
  EXPECT_EQ(a[254].off, 456);
  EXPECT_EQ(a[255].off, 456);
  EXPECT_EQ(a[256].x, 0);
  split(10);
  EXPECT_EQ(bouncers, 2);
  EXPECT_EQ(maxbounce, 2);
}

TEST_F(Play, BouncerCursorAtSlot255GoesBackToTheFirstBouncer) {
  lives = 3;
  putship(152, 88);
  speeduptime = 1000;
  maxaliens = aliens = 254;
  for (int z = 1; z <= 254; z++) putalien(z, 20, 20, 0);
  maxbounce = bouncers = 1;
  putalien(255, 100, 100, 456);
  a[255].amx = a[255].amy = 1;
  bounce = 255;
  bluespeed = 8;  // two calls: both must go to slot 255
  alienmoves = 0;
  playframe();
  EXPECT_EQ(bounce, 255);
  EXPECT_EQ(a[255].x, 102);
  EXPECT_EQ(a[1].off2, 0);  // the alien slots were not stepped as bouncers
}

TEST_F(Play, NoLifeBeyond255) {
  lives = 255;
  scoreinc = 24999;
  addscore(1);
  EXPECT_EQ(lives, 255);
  EXPECT_EQ(scoreinc, 0);
  EXPECT_EQ(soundnote2, 0);
  lives = 254;
  scoreinc = 24999;
  addscore(1);
  EXPECT_EQ(lives, 255);
}

TEST_F(Play, LevelTablesBeyondTheArrays) {
  level = 0;
  yellow[1] = 200, green[1] = 100, electric[1] = 200, maxh[1] = 200;
  newlevel();
  EXPECT_EQ(maxaliens, 255);
  EXPECT_EQ(electrics, 49);
  EXPECT_EQ(maxhumans, 49);
  int live = 0;
  for (int z = 1; z <= 255; z++) live += a[z].x != 0;
  EXPECT_EQ(aliens, live);
  EXPECT_EQ(a[0].x, 0);
}

}  // namespace
