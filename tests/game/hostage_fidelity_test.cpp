// The red hostage against obstacles: every obstacle it has stepped onto pushes it back once,
// but never out of the arena.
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
  int hx, hy;      // where the red hostage stands
  int dx, dy;      // the random step
  int ex1, ey1;    // first obstacle
  int ex2, ey2;    // second obstacle
  int endx, endy;  // where the red hostage ends up
};

TEST_F(Play, RedHostageStepsBackOncePerObstacleItSteppedOnto) {
  const RedCase cases[] = {
      // Two obstacles on one spot, both touched after the step right: two steps back.
      {100, 100, 1, 0, 107, 100, 107, 100, 99, 100},
      // Diagonal step into two obstacles at once.
      {100, 100, 1, 1, 107, 100, 100, 108, 99, 99},
      // Only one of them is touched: one step back, home again.
      {100, 100, 1, 0, 107, 100, 150, 150, 100, 100},
      // Neither is touched: the step stands.
      {100, 100, -1, 0, 107, 100, 107, 100, 99, 100},
      // At the edges the second step back stops where the step itself may go: never past
      // x 8..303, y 8..175, onto the frame or the status line.
      {27, 176, 0, -1, 27, 172, 27, 172, 27, 176},
      {8, 100, 1, 0, 15, 100, 15, 100, 8, 100},
      {304, 100, -1, 0, 297, 100, 297, 100, 304, 100},
      {100, 8, 0, 1, 100, 15, 100, 15, 100, 8},
      {8, 176, 1, -1, 15, 172, 15, 172, 8, 176},
      // The second step back is taken when it ends on the range's last place, and not
      // when it ends one past it.
      {302, 100, -1, 0, 301, 100, 301, 100, 303, 100},
      {303, 100, -1, 0, 302, 100, 302, 100, 303, 100},
      {100, 174, 0, -1, 100, 173, 100, 173, 100, 175},
      {100, 175, 0, -1, 100, 174, 100, 174, 100, 175},
      {9, 100, 1, 0, 10, 100, 10, 100, 8, 100},
      {100, 9, 0, 1, 100, 10, 100, 10, 100, 8},
      // Only the axis that would leave the range holds; the other steps back twice.
      {8, 100, 1, 1, 15, 101, 15, 101, 8, 99},
      {302, 175, 1, -1, 308, 174, 308, 174, 301, 175},
  };
  for (const RedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hx << "," << c.hy << " step " << c.dx << "," << c.dy << " "
                                    << c.ex1 << "," << c.ey1 << " " << c.ex2 << "," << c.ey2);
    resetstate();
    putship(20, 20);
    maxhumans = humans = 1;
    puthuman(1, c.hx, c.hy, 58);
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
