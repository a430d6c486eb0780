/*
 * Drives the emulated machine through its own methods and through the free functions in dos, and
 * checks that both sides act on the same state. The fixture supplies a machine m and a test host
 * that records the modes, tones and waits passed to it. A wait counts itself, calls the host, and
 * only then moves the clock, so input fed from the host's on_wait callback arrives in the middle
 * of a wait. The last test works without the fixture, because it needs the dos functions to find
 * no machine at all.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "pc/dos.h"
#include "tests/support/test_host.h"

namespace pc {
namespace {

using zxtest::TestMachine;

class MachineTest : public ::testing::Test, public TestMachine {};

TEST_F(MachineTest, KeyBufferHoldsFifteenInOrderAndDropsTheSixteenth) {
  // The keys 'a' to 'o' fill all fifteen places. The refused 'z' must leave them as they were,
  // which the second loop checks.
  for (int i = 0; i < kKeyBufferSize; ++i)
    EXPECT_TRUE(m.push_key({static_cast<std::uint8_t>('a' + i), 0}));
  EXPECT_FALSE(m.push_key({'z', 0}));
  for (int i = 0; i < kKeyBufferSize; ++i) {
    ASSERT_TRUE(m.key_waiting());
    EXPECT_EQ(m.pop_key().ch, 'a' + i);
  }
  EXPECT_FALSE(m.key_waiting());
}

TEST_F(MachineTest, KeyBufferKeepsOrderAcrossWrapAround) {
  // Ten keys per round against fifteen places: the second round already runs past the last place,
  // and each round must still come out in order.
  for (int round = 0; round < 3; ++round) {
    // Characters start at 1, so a stored key can't be confused with the zero KeyCode that an empty
    // buffer gives.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(m.push_key({static_cast<std::uint8_t>(i + 1), 0}));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(m.pop_key().ch, i + 1);
  }
  EXPECT_FALSE(m.key_waiting());
  EXPECT_EQ(m.pop_key(), KeyCode{});  // popping an empty buffer is harmless
}

TEST_F(MachineTest, MouseCountersSaturateAndResetOnTake) {
  // The sums would be 60000 and -60000, outside 16 bits, so they stop at the ends of the range.
  m.add_mouse_motion(30000, -30000);
  m.add_mouse_motion(30000, -30000);
  EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{32767, -32768}));
  EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{0, 0}));

  m.add_mouse_motion(INT_MAX, INT_MIN);
  m.add_mouse_motion(INT_MAX, INT_MIN);  // no overflow in the sum
  m.add_mouse_motion(-5, 7);             // saturated counters still move back
  // 32767 - 5 and -32768 + 7. The limit has to be applied at each add: a wide sum cut down only
  // when taken would still read 32767 here.
  EXPECT_EQ(m.take_motion(), (std::pair<std::int16_t, std::int16_t>{32762, -32761}));

  // Motion still pending at a driver reset must be dropped. dx and dy start at 1 below so that the
  // zeros prove they were written.
  m.add_mouse_motion(3, 4);
  EXPECT_EQ(dos::mouse_reset(), 0xFFFF);
  std::int16_t dx = 1, dy = 1;
  dos::mouse_motion(&dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

TEST_F(MachineTest, DacMasksToSixBitsAndStaysInsideTheTable) {
  std::uint8_t rgb[30];
  std::memset(rgb, 0xFF, sizeof rgb);
  const auto gen = m.dac_generation();
  // Ten entries from 250 would end at 259. Only six fit, so 18 bytes are stored, from byte 750 on,
  // and each 0xFF is cut to 0x3F.
  m.set_dac(250, 10, rgb);  // only entries 250..255 exist
  EXPECT_GT(m.dac_generation(), gen);
  for (int i = 0; i < 250 * 3; ++i) ASSERT_EQ(m.dac()[i], 0) << i;
  for (int i = 250 * 3; i < kPaletteBytes; ++i) ASSERT_EQ(m.dac()[i], 0x3F) << i;

  // The top two bits are dropped: 0x45 becomes 5 and 0x86 becomes 6.
  const std::uint8_t one[3] = {0x40 | 5, 0x80 | 6, 7};
  dos::bios_set_dac_block(0, 1, one);
  EXPECT_EQ(m.dac()[0], 5);
  EXPECT_EQ(m.dac()[1], 6);
  EXPECT_EQ(m.dac()[2], 7);
  // A start outside 0..255 or a negative count is ignored as a whole. With start -1 the block
  // would overlap entry 0, and a clipped write would turn its 5 into 63.
  m.set_dac(-1, 5, rgb);
  m.set_dac(256, 5, rgb);
  m.set_dac(0, -3, rgb);
  EXPECT_EQ(m.dac()[0], 5);
}

TEST_F(MachineTest, ModeSetClearsVideoAndTellsTheHost) {
  // The fill with 9 makes the clearing visible, both here and before clrscr.
  std::memset(dos::vga_memory(), 9, kScreenBytes);
  dos::bios_set_mode(0x13);
  EXPECT_TRUE(m.graphics());
  for (auto b : m.screen()) ASSERT_EQ(b, 0);

  std::memset(dos::vga_memory(), 9, kScreenBytes);
  dos::clrscr();
  for (auto b : m.screen()) ASSERT_EQ(b, 0);

  dos::bios_set_mode(0x03);
  EXPECT_FALSE(m.graphics());
  m.vram()[100] = 4;
  dos::clrscr();  // text mode: the graphics memory is not touched
  EXPECT_EQ(m.screen()[100], 4);
  // One entry for each mode set; the two clrscr calls add none.
  EXPECT_EQ(host.modes, (std::vector<bool>{true, false}));
}

TEST_F(MachineTest, ToneLogRecordsOnlyChangesAtGameTime) {
  // Setting the frequency that is already sounding, or silence twice, adds no entry. Silence
  // itself is logged as 0 Hz, so the log reads 440 at 0 ms, 880 at 10 and 0 at 15.
  dos::sound(440);
  dos::sound(440);
  dos::delay(10);
  dos::sound(880);
  dos::delay(5);
  dos::nosound();
  dos::nosound();
  ASSERT_EQ(m.tone_log().size(), 3u);
  EXPECT_EQ(m.tone_log()[0].ms, 0u);
  EXPECT_EQ(m.tone_log()[0].hz, 440u);
  EXPECT_EQ(m.tone_log()[1].ms, 10u);
  EXPECT_EQ(m.tone_log()[1].hz, 880u);
  EXPECT_EQ(m.tone_log()[2].ms, 15u);
  EXPECT_EQ(m.tone_log()[2].hz, 0u);
  EXPECT_EQ(host.tones, (std::vector<unsigned>{440, 880, 0}));
  EXPECT_EQ(m.tone(), 0u);
}

TEST_F(MachineTest, DelayAdvancesTheClockAndEveryWaitIsCounted) {
  dos::delay(20);
  // A delay of zero moves no time but is still a wait, and so is the keyboard poll: four waits, 20
  // + 0 + 7 = 27 ms.
  dos::delay(0);
  dos::kbhit();
  dos::delay(7);
  EXPECT_EQ(m.clock_ms(), 27u);
  EXPECT_EQ(m.wait_count(), 4u);
  ASSERT_EQ(host.waits.size(), 4u);
  EXPECT_EQ(host.waits[0].kind, WaitKind::Delay);
  EXPECT_EQ(host.waits[0].ms, 20u);
  EXPECT_EQ(host.waits[1].kind, WaitKind::Delay);
  EXPECT_EQ(host.waits[2].kind, WaitKind::Poll);

  m.jump_clock_to(100);
  EXPECT_EQ(m.clock_ms(), 100u);
  // A jump to an earlier time is ignored, so the clock never runs backwards here.
  m.jump_clock_to(50);
  EXPECT_EQ(m.clock_ms(), 100u);
}

TEST_F(MachineTest, ClockAdvancesOnlyAfterTheHostReturns) {
  // Starts at a value the clock can't have here, so the test also fails if the callback is never
  // called.
  std::uint64_t seen = 99;
  host.on_wait = [&](Machine& mm, WaitKind, unsigned) { seen = mm.clock_ms(); };
  dos::delay(30);
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(m.clock_ms(), 30u);
}

TEST_F(MachineTest, RandIsTheFifteenBitGeneratorOfTheCLibraryExample) {
  // The portable generator given as an example in the C standard, seeded with 1.
  dos::srand(1);
  const int expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419};
  for (int e : expected) EXPECT_EQ(dos::rand(), e);

  dos::srand(12345);
  std::vector<int> first;
  for (int i = 0; i < 1000; ++i) {
    const int r = dos::rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
    first.push_back(r);
  }
  dos::srand(12345);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(dos::rand(), first[i]);

  // randomize takes its seed from the run seed and not from the time of day, so a run can be
  // repeated exactly.
  m.set_run_seed(12345);
  dos::randomize();
  EXPECT_EQ(dos::rand(), first[0]);
}

TEST_F(MachineTest, RandomStaysInRange) {
  dos::srand(7);
  for (int n : {2, 3, 7, 100, 320, 32768}) {
    bool saw_top = false;
    for (int i = 0; i < 20000; ++i) {
      const int r = dos::random(n);
      ASSERT_GE(r, 0) << n;
      ASSERT_LT(r, n) << n;
      saw_top |= r == n - 1;
    }
    // With n = 320 the top value is expected about 62 times in 20000 draws. With 32768 it is
    // expected less than once, so missing it proves nothing.
    if (n <= 320) {
      EXPECT_TRUE(saw_top) << n;
    }
  }
  for (int n : {0, 1}) {
    for (int i = 0; i < 100; ++i) {
      ASSERT_EQ(dos::random(n), 0);
    }
  }
}

TEST_F(MachineTest, GamePortHasNothingConnected) {
  // On a PC game port the high four bits are the buttons, set while not pressed, and the low four
  // are the axis timers, which read 0 once run out.
  dos::outportb(0x201, 0);
  EXPECT_EQ(dos::inportb(0x201), 0xF0);
}

TEST_F(MachineTest, ExitThrowsTheStatus) {
  // exit leaves by an exception, so the test process lives on. Reaching the line after the try
  // block means that it returned.
  try {
    dos::exit(3);
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 3);
    return;
  }
  ADD_FAILURE() << "exit returned";
}

class Recorder : public InputObserver {
 public:
  void on_key(std::uint64_t wait, KeyCode key) override { keys.push_back({wait, key}); }
  void on_mouse_motion(std::uint64_t wait, int dx, int dy) override {
    motion.push_back({wait, dx, dy});
  }
  void on_buttons(std::uint64_t wait, int bits) override { buttons.push_back({wait, bits}); }
  void on_file_read(const std::string& name, const std::optional<std::string>& c) override {
    reads.push_back({name, c});
  }
  struct K {
    std::uint64_t wait;
    KeyCode key;
  };
  struct M {
    std::uint64_t wait;
    int dx, dy;
  };
  struct B {
    std::uint64_t wait;
    int bits;
  };
  std::vector<K> keys;
  std::vector<M> motion;
  std::vector<B> buttons;
  std::vector<std::pair<std::string, std::optional<std::string>>> reads;
};

TEST_F(MachineTest, ObserverSeesInputsWithTheWaitNumber) {
  Recorder rec;
  m.set_observer(&rec);
  host.on_wait = [](Machine& mm, WaitKind, unsigned) {
    // The count is raised before the host is called, so it reads 2 during the second delay, and
    // the observer must report that same number.
    if (mm.wait_count() == 2) {
      mm.push_key({'x', 45});
      mm.add_mouse_motion(3, -2);
      mm.set_buttons(1);
      mm.set_buttons(1);  // no change, not reported
    }
  };
  dos::delay(1);
  dos::delay(1);
  ASSERT_EQ(rec.keys.size(), 1u);
  EXPECT_EQ(rec.keys[0].wait, 2u);
  EXPECT_EQ(rec.keys[0].key, (KeyCode{'x', 45}));
  ASSERT_EQ(rec.motion.size(), 1u);
  EXPECT_EQ(rec.motion[0].wait, 2u);
  EXPECT_EQ(rec.motion[0].dx, 3);
  EXPECT_EQ(rec.motion[0].dy, -2);
  ASSERT_EQ(rec.buttons.size(), 1u);
  EXPECT_EQ(rec.buttons[0].bits, 1);
  EXPECT_EQ(dos::mouse_buttons(), 1);
  // The recorder is a local and is destroyed before the fixture's machine, so the machine must let
  // go of it first.
  m.set_observer(nullptr);
}

TEST(MachineDeathTest, ServiceWithoutAMachineAbortsWithAMessage) {
  set_machine(nullptr);
  // The statement runs in a child process, so the abort doesn't end the test program.
  EXPECT_DEATH(dos::rand(), "no machine");
}

}  // namespace
}  // namespace pc
