// A machine with a quiet host for the play tests: delays and polls return at once, a key
// read with nothing typed ends the test's run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "game/game.h"
#include "game/play.h"
#include "game/sprites.h"
#include "pc/machine.h"
#include "tests/support/test_host.h"

namespace zxtest {

class Play : public ::testing::Test {
 protected:
  TestHost host;
  pc::Machine m{host};

  void SetUp() override {
    host.out_of_keys = TestHost::OutOfKeys::Fail;
    host.record = false;
    pc::set_machine(&m);
    m.set_mode(0x13);
    m.srand(12345);
    game::resetstate();
  }
  void TearDown() override { pc::set_machine(nullptr); }

  std::uint8_t px(int x, int y) const { return m.screen()[y * 320 + x]; }
  void fill(int x, int y, int w, int h, std::uint8_t c) {
    for (int j = y; j < y + h; j++)
      for (int i = x; i < x + w; i++) m.vram()[j * 320 + i] = c;
  }
  // Number of pixels of colour c in the rectangle.
  int count(int x, int y, int w, int h, std::uint8_t c) const {
    int n = 0;
    for (int j = y; j < y + h; j++)
      for (int i = x; i < x + w; i++) n += px(i, j) == c;
    return n;
  }

  // One live alien of a kind in slot z.
  static void putalien(int z, int x, int y, game::i16 kind, game::i16 move = 1) {
    game::a[z] = {};
    game::a[z].x = static_cast<game::i16>(x);
    game::a[z].y = static_cast<game::i16>(y);
    game::a[z].off = kind;
    game::a[z].move = move;
    game::a[z].greenhuman = 1;
  }
  static void puthuman(int z, int x, int y, game::i16 kind = 0) {
    game::h[z] = {static_cast<game::i16>(x), static_cast<game::i16>(y), kind};
  }
  // Ship at (x, y), standing, three lives, no death tone.
  static void putship(int x, int y) {
    game::shipx = static_cast<game::i16>(x);
    game::shipy = static_cast<game::i16>(y);
    game::shipxinc = game::shipyinc = 0;
    game::lives = 3;
  }
};

}  // namespace zxtest
