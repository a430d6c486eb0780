/*
 * SaidLines collects the lines given to pc::say for as long as it exists, and decides whether they
 * still go to standard error. Each test holds it in an optional so that reset() ends it part-way,
 * then compares its text with the captured standard error.
 */
#include "pc/say.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(SaidLinesTest, KeepsWhatIsSaidWhileItLivesAndNothingAfter) {
  testing::internal::CaptureStderr();
  pc::say("before");
  std::optional<pc::SaidLines> said;
  said.emplace();
  pc::say("--scale: not a number: x");
  pc::say("second");
  // Copied out before reset(), since the object can no longer be asked afterwards.
  const std::string kept = said->text();
  said.reset();
  pc::say("after");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(kept, "--scale: not a number: x\nsecond\n");
  // standard error still has every line, with the name
  EXPECT_NE(err.find(pc::program_name() + ": before\n"), std::string::npos) << err;
  EXPECT_NE(err.find(pc::program_name() + ": after\n"), std::string::npos) << err;
}

TEST(SaidLinesTest, HeldBackKeepsTheLinesFromStandardErrorWhileItLives) {
  testing::internal::CaptureStderr();
  std::optional<pc::SaidLines> said;
  said.emplace(pc::SaidLines::Echo::HeldBack);
  pc::say("level 3: 99 lowered to 49");
  const std::string kept = said->text();
  // clear() empties the text but the collecting goes on, so the next text() has just "second".
  said->clear();
  pc::say("second");
  const std::string second = said->text();
  said.reset();
  pc::say("after");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(kept, "level 3: 99 lowered to 49\n");
  EXPECT_EQ(second, "second\n");
  EXPECT_EQ(err, pc::program_name() + ": after\n");
}

}  // namespace
