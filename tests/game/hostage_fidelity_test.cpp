// The red hostage against obstacles: every obstacle it has stepped onto pushes it back once.
#include "fixture.h"

namespace {

using namespace game;
using zxtest::Play;

// Seeds the generator so that the next hostage step is (dx, dy).
void seedstep(pc::Machine& m, int dx, int dy) {
  for (unsigned seed = 1; seed < 100000; seed++) {
    m.srand(seed);
    const int x = dos::random(3) - 1;
    const int y = dos::random(3) - 1;
    if (x == dx && y == dy) {
      m.srand(seed);
      return;
    }
  }
  FAIL() << "no seed gives the step " << dx << "," << dy;
}

struct RedCase {
  int dx, dy;      // the random step
  int ex1, ey1;    // first obstacle
  int ex2, ey2;    // second obstacle
  int endx, endy;  // where the red hostage ends up
};

TEST_F(Play, RedHostageStepsBackOncePerObstacleItSteppedOnto) {
  const RedCase cases[] = {
      // Two obstacles on one spot, both touched after the step right: two steps back.
      {1, 0, 107, 100, 107, 100, 99, 100},
      // Diagonal step into two obstacles at once.
      {1, 1, 107, 100, 100, 108, 99, 99},
      // Only one of them is touched: one step back, home again.
      {1, 0, 107, 100, 150, 150, 100, 100},
      // Neither is touched: the step stands.
      {-1, 0, 107, 100, 107, 100, 99, 100},
  };
  for (const RedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " " << c.ex1 << "," << c.ey1 << " "
                                    << c.ex2 << "," << c.ey2);
    resetstate();
    putship(20, 20);
    maxhumans = humans = 1;
    puthuman(1, 100, 100, 58);
    electrics = 2;
    e[1] = {static_cast<i16>(c.ex1), static_cast<i16>(c.ey1)};
    e[2] = {static_cast<i16>(c.ex2), static_cast<i16>(c.ey2)};
    seedstep(m, c.dx, c.dy);
    movehuman();
    EXPECT_EQ(h[1].x, c.endx);
    EXPECT_EQ(h[1].y, c.endy);
    EXPECT_EQ(h[1].off, 58);
    EXPECT_EQ(humans, 1);
  }
}

}  // namespace
