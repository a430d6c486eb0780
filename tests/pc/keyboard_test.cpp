/*
 * Runs the DOS and BIOS keyboard calls against a test machine whose host records each wait. Keys
 * are pushed straight into the machine or delivered from the wait callback, so the tests see both
 * the codes returned and whether a call had to wait.
 */
#include <gtest/gtest.h>

#include "pc/dos.h"
#include "tests/support/test_host.h"

namespace pc {
namespace {

class KeyboardTest : public ::testing::Test, public zxtest::TestMachine {};

constexpr KeyCode kUp{0, 72};

TEST_F(KeyboardTest, ExtendedKeyGivesZeroThenItsScanCodeWithoutWaiting) {
  m.push_key(kUp);
  m.push_key({'a', 30});
  EXPECT_EQ(dos::getch(), 0);
  const auto waits = m.wait_count();
  EXPECT_EQ(dos::getch(), 72);
  EXPECT_EQ(m.wait_count(), waits);
  EXPECT_EQ(dos::getch(), 'a');
  EXPECT_EQ(m.wait_count(), waits);
}

TEST_F(KeyboardTest, KbhitReportsAPendingScanCodeWithAnEmptyBuffer) {
  EXPECT_EQ(dos::kbhit(), 0);
  m.push_key(kUp);
  EXPECT_NE(dos::kbhit(), 0);
  EXPECT_EQ(dos::getch(), 0);
  EXPECT_FALSE(m.key_waiting());
  // The first read emptied the key buffer, yet the scan code is still owed, so kbhit must look
  // beyond the buffer.
  EXPECT_NE(dos::kbhit(), 0);
  EXPECT_EQ(dos::getch(), 72);
  EXPECT_EQ(dos::kbhit(), 0);
  for (const auto& w : host.waits) EXPECT_EQ(w.kind, WaitKind::Poll);
}

TEST_F(KeyboardTest, CharactersAboveAsciiComeBackUnsigned) {
  // As a signed char 0xE0 would come back as -32.
  m.push_key({0xE0, 0x48});
  EXPECT_EQ(dos::getch(), 0xE0);
}

TEST_F(KeyboardTest, BlockingReadsWaitForTheHostToDeliverAKey) {
  host.on_wait = [this](Machine& mm, WaitKind, unsigned) {
    // The first two waits bring nothing, so a blocking read must keep waiting until a key is
    // there.
    if (host.waits.size() == 3) mm.push_key({'q', 16});
  };
  EXPECT_EQ(dos::getch(), 'q');
  ASSERT_EQ(host.waits.size(), 3u);
  for (const auto& w : host.waits) EXPECT_EQ(w.kind, WaitKind::Key);
  EXPECT_EQ(m.clock_ms(), 0u);

  // The callback counts recorded waits, so clearing them makes the next read wait three times too.
  host.waits.clear();
  EXPECT_EQ(dos::bios_read_key(), 16 << 8 | 'q');
  EXPECT_EQ(host.waits.size(), 3u);
}

TEST_F(KeyboardTest, BiosServicesSeeBothCodesAndReadyDoesNotWait) {
  EXPECT_FALSE(dos::bios_key_ready());
  m.push_key(kUp);
  EXPECT_TRUE(dos::bios_key_ready());
  EXPECT_EQ(dos::bios_read_key(), 72 << 8);
  EXPECT_FALSE(dos::bios_key_ready());
  EXPECT_EQ(m.wait_count(), 0u);
}

}  // namespace
}  // namespace pc
