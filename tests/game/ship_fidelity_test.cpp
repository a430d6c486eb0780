// The ship's contact scans around the loss of the last life.
#include "fixture.h"

namespace {

using namespace game;
using zxtest::Play;

// Two converted hostages: one at the ship, one at the restart point. The first takes the
// last life; the second must not take a life that is no longer there (the count would wrap
// to 255 and the game would go on).
TEST_F(Play, LastLifeIsNotLostTwiceToHostagesAtTheRestartPoint) {
  putship(150, 88);
  lives = 1;
  maxhumans = humans = 3;
  puthuman(2, 144, 90, 116);  // touches (150, 88) only
  puthuman(3, 150, 92, 116);  // touches (150, 88) and the restart point (152, 88)
  moveship();
  EXPECT_EQ(lives, 0);
  EXPECT_EQ(shipx, 152);
  EXPECT_EQ(h[2].x, 0);
  // The ship is not drawn again: only floor and erase ink round the restart point.
  EXPECT_EQ(count(144, 80, 24, 28, 0) + count(144, 80, 24, 28, 16), 24 * 28);

  // With a life to spare the restart step takes the second one, as each nesting costs one.
  resetstate();
  putship(150, 88);
  lives = 2;
  maxhumans = humans = 3;
  puthuman(2, 144, 90, 116);
  puthuman(3, 150, 92, 116);
  moveship();
  EXPECT_EQ(lives, 0);
  EXPECT_EQ(h[3].x, 0);
  EXPECT_EQ(humans, 1);
}

}  // namespace
