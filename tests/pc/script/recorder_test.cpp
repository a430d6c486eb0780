// The demo recorder: what it writes reads back as the same inputs and files.
#include "pc/script/recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/script/reader.h"
#include "tests/support/files.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

using zxtest::slurp;

using zxtest::TempDir;

// Feeds a DemoRecorder file reads and input events by hand, then judges the demo it writes, either
// by parsing it back with parse_script or by comparing its raw text. Events carry a time: those
// given the same time come back as one group under one wait, while file reads carry none and come
// back in a list of their own. The tests also cover the size limit for a carried file, a demo read
// before the recorder is finished, and a path that cannot be created.
TEST(DemoRecorder, WritesWhatReadsBackAsTheSameEventsAndFiles) {
  TempDir dir;
  const std::string demo = (dir.path / "demo.txt").string();
  std::string binary;
  // The product wraps at 256, and as 7 is odd the 200 bytes all differ. Among them are NUL (i = 0)
  // and a newline (i = 38: 266 - 256 = 10), which would break a demo made of lines if they were
  // written raw.
  for (int i = 0; i < 200; ++i) binary += static_cast<char>(i * 7);  // several data lines

  std::string error;
  auto rec = DemoRecorder::create(demo, 123456789u, &error);
  ASSERT_TRUE(rec) << error;
  rec->on_file_read("zorvanix.dat", binary);
  rec->on_file_read("zorvanix.sco", std::nullopt);
  rec->on_file_read("../elsewhere", std::string("x"));  // not carried: never a path
  rec->on_key(3, {0, 59});
  rec->on_key(3, {'#', 4});
  rec->on_mouse_motion(3, -5, 7);
  // The second argument is the whole button state as a mask, not one button. Going from 0 to 3
  // must come back as two presses, buttons 1 and 2, and going from 3 to 1 as the release of button
  // 2.
  rec->on_buttons(8, 3);
  rec->on_buttons(9, 1);
  rec->on_key(9, {7, 200});  // a code without a name of its own
  rec->on_file_read("zorvanix.sco", std::string("AAA 100\n"));
  EXPECT_TRUE(rec->finish_at(12));
  EXPECT_TRUE(rec->finish());  // a second finish changes nothing

  ScriptError perr;
  auto s = parse_script(slurp(demo), demo, &perr);
  ASSERT_TRUE(s) << perr.message() << "\n" << slurp(demo);
  EXPECT_EQ(s->format, kDemoFormat);
  EXPECT_TRUE(s->has_seed);
  EXPECT_EQ(s->seed, 123456789u);

  // Four reads were reported, but "../elsewhere" is left out. The second read of zorvanix.sco is
  // an entry of its own, as the first one found no file and the later one did.
  ASSERT_EQ(s->files.size(), 3u);
  EXPECT_EQ(s->files[0],
            (std::pair<std::string, std::optional<std::string>>{"zorvanix.dat", binary}));
  EXPECT_EQ(s->files[1].first, "zorvanix.sco");
  EXPECT_FALSE(s->files[1].second);
  EXPECT_EQ(s->files[2].second, "AAA 100\n");

  using T = ScriptEvent::Type;
  ASSERT_EQ(s->groups.size(), 4u);
  const auto& g = s->groups;
  EXPECT_EQ(g[0].trigger, ScriptGroup::Trigger::Wait);
  EXPECT_EQ(g[0].value, 3u);
  ASSERT_EQ(g[0].events.size(), 3u);
  EXPECT_EQ(g[0].events[0].key, (KeyCode{0, 59}));
  EXPECT_EQ(g[0].events[1].key, (KeyCode{'#', 4}));
  EXPECT_EQ(g[0].events[2].type, T::Mouse);
  EXPECT_EQ(g[0].events[2].dx, -5);
  EXPECT_EQ(g[0].events[2].dy, 7);
  EXPECT_EQ(g[1].value, 8u);
  ASSERT_EQ(g[1].events.size(), 2u);
  EXPECT_EQ(g[1].events[0].type, T::Press);
  EXPECT_EQ(g[1].events[0].button, 1);
  EXPECT_EQ(g[1].events[1].button, 2);
  EXPECT_EQ(g[2].value, 9u);
  ASSERT_EQ(g[2].events.size(), 2u);
  EXPECT_EQ(g[2].events[0].type, T::Release);
  EXPECT_EQ(g[2].events[0].button, 2);
  EXPECT_EQ(g[2].events[1].key, (KeyCode{7, 200}));
  // finish_at(12) opens a last group of its own, so the demo also keeps the time that passed after
  // the last input at 9.
  EXPECT_EQ(g[3].value, 12u);
  ASSERT_EQ(g[3].events.size(), 1u);
  EXPECT_EQ(g[3].events[0].type, T::End);
}

TEST(DemoRecorder, CarriesAFileOfTheLargestSizeAndLeavesOneByteMoreToTheFolder) {
  TempDir dir;
  const std::string demo = (dir.path / "demo.txt").string();
  std::string largest(kMaxRecordedFile, '\0');
  // Marks bytes 4099 apart with 0, 1, 2 and so on (4099 >> 12 is 1, 8198 >> 12 is 2), so the
  // contents are not one repeated byte.
  for (std::size_t i = 0; i < largest.size(); i += 4099) largest[i] = static_cast<char>(i >> 12);
  std::string error;
  auto rec = DemoRecorder::create(demo, 1, &error);
  ASSERT_TRUE(rec) << error;
  rec->on_file_read("largest", largest);
  rec->on_file_read("over", largest + "x");
  rec->finish_at(1);

  // The largest as its size line and its data lines, nothing of the other.
  const std::string text = slurp(demo);
  const std::string head =
      "format 1\nseed 1\nfile largest " + std::to_string(largest.size()) + "\n";
  // Exact only while the largest size is a multiple of kDataBytesPerLine. With a remainder there
  // would be one more, shorter data line, and the size check below would fail.
  const std::size_t lines = largest.size() / kDataBytesPerLine;
  EXPECT_EQ(text.substr(0, head.size()), head);
  // A data line is 5 characters of lead-in, two characters for each byte and the newline.
  EXPECT_EQ(text.size(), head.size() + lines * (5 + 2 * kDataBytesPerLine + 1) +
                             std::string("wait 1\nend\n").size());
  EXPECT_EQ(text.find("over"), std::string::npos);
  // 11 is the length of the ending: 7 for "wait 1\n" and 4 for "end\n".
  EXPECT_EQ(text.substr(text.size() - 11), "wait 1\nend\n");
}

TEST(DemoRecorder, ADemoCutShortKeepsWhatWasPlayed) {
  TempDir dir;
  const std::string demo = (dir.path / "demo.txt").string();
  std::string error;
  auto rec = DemoRecorder::create(demo, 5, &error);
  ASSERT_TRUE(rec);
  rec->on_key(2, {'a', 30});
  // Read while the recorder is still open, as after a crash.
  const std::string text = slurp(demo);
  EXPECT_EQ(text, "format 1\nseed 5\nwait 2\nkey a\n");
  ScriptError perr;
  EXPECT_FALSE(parse_script(text, "demo.txt", &perr));
  EXPECT_EQ(perr.message(), "demo.txt:4: truncated demo: no 'end' line");
  // The lines as far as they go still read as a script.
  EXPECT_TRUE(parse_script(text.substr(text.find('\n') + 1), "demo.txt", &perr));
}

TEST(DemoRecorder, ReportsAFileItCannotCreate) {
  std::string error;
  EXPECT_FALSE(DemoRecorder::create("/nonexistent-dir/x/demo.txt", 1, &error));
  EXPECT_EQ(error,
            "--record: cannot create /nonexistent-dir/x/demo.txt: No such file or directory");
}

}  // namespace
}  // namespace pc
