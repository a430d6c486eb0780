// The script reader: every line kind, every refusal with its line, key names.
#include <gtest/gtest.h>

#include <string>

#include "pc/script/key_names.h"
#include "pc/script/reader.h"

namespace pc {
namespace {

using Type = ScriptEvent::Type;
using Trigger = ScriptGroup::Trigger;

// A refused script is recorded as a failure and comes back as an empty Script, so the test goes on
// without touching an empty optional. That is why callers assert on the number of groups or files
// before they index them.
Script parse_ok(const std::string& text) {
  ScriptError error;
  auto s = parse_script(text, "t.txt", &error);
  EXPECT_TRUE(s.has_value()) << error.message();
  return s ? *s : Script{};
}

TEST(ParseScript, ReadsEveryLineKind) {
  // The seed line is indented and ends in \r\n, so neither may reach the number, which is the
  // largest 32 bits hold. The last line would be refused as unknown if the reader went on past
  // 'end'.
  Script s = parse_ok(
      "# a comment\n"
      "\n"
      "  seed 4294967295\r\n"
      "key Escape\n"
      "at 100\n"
      "down KP7\n"
      "after 50\n"
      "up kp7\n"
      "mouse -32767 32767\n"
      "press left\n"
      "release middle\n"
      "waitkey\n"
      "type a B\n"
      "after 20\n"
      "shot title-1.png\n"
      "wait 7\n"
      "key #\n"
      "end\n"
      "this line is never read\n");
  EXPECT_TRUE(s.has_seed);
  EXPECT_EQ(s.seed, 4294967295u);
  EXPECT_EQ(s.format, 0);
  // One group for the events ahead of any timing line, then one each for at 100, after 50,
  // waitkey, after 20 and wait 7.
  ASSERT_EQ(s.groups.size(), 6u);

  // Events before any timing line reach the game at the first wait.
  EXPECT_EQ(s.groups[0].trigger, Trigger::Time);
  EXPECT_EQ(s.groups[0].value, 0u);
  ASSERT_EQ(s.groups[0].events.size(), 1u);
  EXPECT_EQ(s.groups[0].events[0].key, (KeyCode{27, 1}));
  // Lines count from 1 and include comments and blank ones: comment 1, blank 2, seed 3, key 4.
  EXPECT_EQ(s.groups[0].events[0].line, 4);

  EXPECT_EQ(s.groups[1].value, 100u);
  EXPECT_EQ(s.groups[1].events[0].type, Type::Down);
  EXPECT_EQ(s.groups[1].events[0].key, (KeyCode{'7', 71}));

  const ScriptGroup& g2 = s.groups[2];
  // 'after 50' follows a group whose time is known, so the reader adds it up at once: 100 + 50 =
  // 150, and the group is not relative. After a waitkey that sum cannot be made while reading, so
  // there the bare offset is kept.
  EXPECT_EQ(g2.value, 150u);
  EXPECT_FALSE(g2.relative);
  ASSERT_EQ(g2.events.size(), 4u);
  EXPECT_EQ(g2.events[0].type, Type::Up);
  EXPECT_EQ(g2.events[1].type, Type::Mouse);
  EXPECT_EQ(g2.events[1].dx, -32767);
  EXPECT_EQ(g2.events[1].dy, 32767);
  EXPECT_EQ(g2.events[2].type, Type::Press);
  // Buttons are bits, not an index: left is 1 and middle is 4.
  EXPECT_EQ(g2.events[2].button, 1);
  EXPECT_EQ(g2.events[3].type, Type::Release);
  EXPECT_EQ(g2.events[3].button, 4);

  const ScriptGroup& g3 = s.groups[3];
  EXPECT_EQ(g3.trigger, Trigger::WaitKey);
  // 'type' becomes one key event per character, the space between the letters included. B has its
  // own character but the scan code of the plain letter key.
  ASSERT_EQ(g3.events.size(), 3u);
  EXPECT_EQ(g3.events[0].key, (KeyCode{'a', 30}));
  EXPECT_EQ(g3.events[1].key, (KeyCode{' ', 57}));
  EXPECT_EQ(g3.events[2].key, (KeyCode{'B', 48}));

  // `after` a waitkey counts from the moment that group was delivered.
  EXPECT_EQ(s.groups[4].trigger, Trigger::Time);
  EXPECT_TRUE(s.groups[4].relative);
  EXPECT_EQ(s.groups[4].value, 20u);
  EXPECT_EQ(s.groups[4].events[0].type, Type::Shot);
  EXPECT_EQ(s.groups[4].events[0].file, "title-1.png");

  EXPECT_EQ(s.groups[5].trigger, Trigger::Wait);
  EXPECT_EQ(s.groups[5].value, 7u);
  ASSERT_EQ(s.groups[5].events.size(), 2u);
  // A # given as the value of 'key' is the key itself and does not start a comment.
  EXPECT_EQ(s.groups[5].events[0].key, (KeyCode{'#', 4}));
  // 'end' is an event in the last group, so it takes effect when that group is delivered, after
  // the key before it.
  EXPECT_EQ(s.groups[5].events[1].type, Type::End);
}

TEST(ParseScript, ReadsDemoFileBlocks) {
  std::string big(70, 'x');
  std::string hex;
  // 78 is the hex code of x. 64 bytes is the most one data line may carry, so the 70 bytes of
  // big.txt need a second line with the other 6.
  for (int i = 0; i < 64; ++i) hex += "78";
  Script s = parse_ok(
      "format 1\n"
      "seed 9\n"
      "file zorvanix.dat 3\n"
      "data 00fF0a\n"
      "nofile zorvanix.sco\n"
      "file big.txt 70\n"
      "data " +
      hex +
      "\n"
      "# comments may sit inside a block\n"
      "data 787878787878\n"
      "file empty.txt 0\n"
      "wait 1\n"
      "key a\n"
      "end\n");
  EXPECT_EQ(s.format, 1);
  // A 'nofile' line makes an entry too: it records that the file was absent, with no contents,
  // which differs from the empty string of a file of size 0.
  ASSERT_EQ(s.files.size(), 4u);
  EXPECT_EQ(s.files[0].first, "zorvanix.dat");
  // The length is given because the contents start with a zero byte, where a plain C string would
  // end.
  EXPECT_EQ(s.files[0].second, std::string("\x00\xff\x0a", 3));
  EXPECT_EQ(s.files[1].first, "zorvanix.sco");
  EXPECT_FALSE(s.files[1].second.has_value());
  EXPECT_EQ(s.files[2].second, big);
  EXPECT_EQ(s.files[3].second, std::string());
}

TEST(ParseScript, SkipsAByteOrderMarkAtTheStartOnly) {
  // An editor's UTF-8 mark: the first line is still the first line, so 'format' may be it.
  Script s = parse_ok(
      "\xEF\xBB\xBF"
      "format 1\nseed 5\nend\n");
  EXPECT_EQ(s.format, 1);
  EXPECT_EQ(s.seed, 5u);
  // A text with nothing but the mark is an empty script, not an error.
  EXPECT_EQ(parse_ok("\xEF\xBB\xBF").groups.size(), 0u);
  ScriptError error;
  // On a later line, or as a second mark in a row, the bytes belong to the first word, which is
  // then refused.
  EXPECT_FALSE(parse_script("seed 1\n\xEF\xBB\xBFkey a\n", "s", &error));
  EXPECT_EQ(error.line, 2);
  EXPECT_FALSE(parse_script("\xEF\xBB\xBF\xEF\xBB\xBFseed 1\n", "s", &error));
  EXPECT_EQ(error.line, 1);
}

// One script that must be refused, with the line, counted from 1, that the error has to name.
struct Refusal {
  const char* text;
  int line;
  const char* reason;  // a part of the reason
};

TEST(ParseScript, RefusesBadLinesWithTheirLineNumber) {
  const std::string long_line(5000, 'x');
  // Several cases sit just past a limit. 1099511627776 is accepted as a time, so one more is out
  // of range, and adding 1 to it on the next line fails as a time. -32768 fits 16 bits but is
  // refused, as the motion range is symmetric. A truncated demo is reported at the line where
  // reading stopped: the 'end' line if there is one, otherwise the last line.
  const Refusal cases[] = {
      {"jump 5\n", 1, "unknown line 'jump'"},
      {"KEY a\n", 1, "unknown line"},
      {"\n\nkey Foo\n", 3, "unknown key 'Foo'"},
      {"key\n", 1, "'key' needs 1 value"},
      {"key a b\n", 1, "unexpected 'b'"},
      {"down Esc\n", 1, "unknown key"},
      {"key 256:1\n", 1, "unknown key"},
      {"type \x01\n", 1, "cannot type character '\\x01'"},
      {"type\n", 1, "'type' needs text"},
      {"at x\n", 1, "not a number: 'x'"},
      {"at -5\n", 1, "not a number"},
      {"at 1099511627777\n", 1, "number out of range"},
      {"at 99999999999999999999999\n", 1, "number out of range"},
      {"at 1099511627776\nafter 1\n", 2, "time out of range"},
      {"at 500\nat 400\n", 2, "time goes backwards"},
      {"seed 4294967296\n", 1, "number out of range"},
      {"seed 1\nseed 2\n", 2, "seed given twice"},
      {"mouse 32768 0\n", 1, "number out of range: '32768' (-32767..32767)"},
      {"mouse 0 -32768\n", 1, "(-32767..32767)"},
      {"mouse 0 --1\n", 1, "not a number: '--1'"},
      {"mouse 1\n", 1, "'mouse' needs 2 values"},
      {"press thumb\n", 1, "unknown button 'thumb'"},
      {"wait 5\nwait 4\n", 2, "wait number goes backwards"},
      {"shot ../x.png\n", 1, "plain file name ending in .png"},
      {"shot /tmp/x.png\n", 1, "plain file name"},
      {"shot .hidden.png\n", 1, "plain file name"},
      {"shot x.txt\n", 1, "ending in .png"},
      {"shot .png\n", 1, "plain file name"},
      {"file ../zorvanix.sco 1\ndata 00\n", 1, "not a plain file name"},
      {"nofile a/b\n", 1, "not a plain file name"},
      {"file a 16777217\n", 1, "number out of range"},
      {"data 00\n", 1, "'data' outside a file block"},
      {"file a 1\ndata 0\n", 2, "odd number of hex digits"},
      {"file a 1\ndata zz\n", 2, "bad hex digits 'zz'"},
      {"file a 1\ndata 0000\n", 2, "data beyond the size of a"},
      {"file a 100\ndata 0000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000\n",
       2, "data line over 64 bytes"},
      {"seed 3\nformat 1\n", 2, "'format' must be the first line"},
      {"format 2\n", 1, "demo of a newer format 2"},
      {"format 0\n", 1, "number out of range"},
      {"format 1\nseed 1\nwait 1\nkey a\n", 4, "truncated demo: no 'end' line"},
      {"format 1\nfile a 3\ndata 00\nend\n", 4, "truncated demo: file a is missing 2 bytes"},
      {"format 1\nfile a 3\ndata 0000\n", 3, "truncated demo"},
      {"file a 2\n", 1, "truncated demo"},
  };
  for (const Refusal& c : cases) {
    ScriptError error;
    auto s = parse_script(c.text, "demo.txt", &error);
    EXPECT_FALSE(s.has_value()) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    // The reason is matched in part, but the message must be exactly name, line and that reason.
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.text << " -> " << error.reason;
    EXPECT_EQ(error.message(), "demo.txt:" + std::to_string(c.line) + ": " + error.reason);
  }
  ScriptError error;
  // A good line comes first, so the 2 shows that the count moved on before the long line was
  // refused.
  EXPECT_FALSE(parse_script("key a\n" + long_line + "\n", "s", &error));
  EXPECT_EQ(error.message(), "s:2: line too long (over 4096 characters)");
}

TEST(ParseScript, ReadsAFileOfTheLargestSizeAndRefusesOneByteMoreWithoutReadingIt) {
  std::string largest = "key a\nend\n";  // reading stops at the end line
  // Padded with newlines to exactly the limit, so the size alone is tested and the contents stay a
  // valid two-line script.
  largest.resize(kMaxScriptBytes, '\n');
  ScriptError error;
  const auto s = parse_script(largest, "big.txt", &error);
  ASSERT_TRUE(s) << error.message();
  ASSERT_EQ(s->groups.size(), 1u);
  EXPECT_EQ(s->groups[0].events.size(), 2u);  // the key and the end
  std::string huge(kMaxScriptBytes + 1, '\n');
  EXPECT_FALSE(parse_script(huge, "big.txt", &error));
  // This refusal concerns the whole text, so the message names no line.
  EXPECT_EQ(error.message(), "big.txt: file too large (over 64 MiB)");
}

TEST(ParseScript, AFileBlockOfTheLargestSizeIsReadAndOneByteMoreRefused) {
  const std::string largest = std::to_string(kMaxRecordedFile);
  const std::string over = std::to_string(kMaxRecordedFile + 1);
  ScriptError error;
  // The size alone: the block is short of its data, not too large.
  EXPECT_FALSE(parse_script("format 1\nfile a " + largest + "\nend\n", "d.txt", &error));
  EXPECT_EQ(error.message(), "d.txt:3: truncated demo: file a is missing " + largest + " bytes");
  EXPECT_FALSE(parse_script("format 1\nfile a " + over + "\nend\n", "d.txt", &error));
  EXPECT_EQ(error.message(), "d.txt:2: number out of range: '" + over + "' (0.." + largest + ")");
}

TEST(KeyNames, NamesGiveTheirCodes) {
  // A KeyCode is a character and a scan code; keys that type nothing have character 0. Names of
  // more than one letter ignore case, as f10 and ESCAPE show, but a single character is taken as
  // it is: a and A share scan code 30 and differ in the character. "0:84" is the numeric form,
  // character then scan code, for a pair without a name.
  const std::pair<const char*, KeyCode> cases[] = {
      {"F1", {0, 59}},     {"f10", {0, 68}},       {"ESCAPE", {27, 1}}, {"Enter", {13, 28}},
      {"space", {32, 57}}, {"Backspace", {8, 14}}, {"Tab", {9, 15}},    {"Up", {0, 72}},
      {"Down", {0, 80}},   {"Left", {0, 75}},      {"Right", {0, 77}},  {"Home", {0, 71}},
      {"End", {0, 79}},    {"PgUp", {0, 73}},      {"pgdn", {0, 81}},   {"Insert", {0, 82}},
      {"Delete", {0, 83}}, {"KP0", {'0', 82}},     {"KP1", {'1', 79}},  {"KP2", {'2', 80}},
      {"KP3", {'3', 81}},  {"KP4", {'4', 75}},     {"KP5", {'5', 76}},  {"KP6", {'6', 77}},
      {"KP7", {'7', 71}},  {"KP8", {'8', 72}},     {"KP9", {'9', 73}},  {"a", {'a', 30}},
      {"A", {'A', 30}},    {"1", {'1', 2}},        {"!", {'!', 2}},     {"0", {'0', 11}},
      {"=", {'=', 13}},    {"q", {'q', 16}},       {"]", {']', 27}},    {"\\", {'\\', 43}},
      {"|", {'|', 43}},    {"'", {'\'', 40}},      {"`", {'`', 41}},    {"~", {'~', 41}},
      {"z", {'z', 44}},    {"?", {'?', 53}},       {"m", {'m', 50}},    {"0:84", {0, 84}},
  };
  for (auto [name, code] : cases) {
    auto k = key_by_name(name);
    ASSERT_TRUE(k.has_value()) << name;
    EXPECT_EQ(*k, code) << name;
  }
  // A lone space is refused because that key goes by the name "space". The numeric form needs
  // exactly two numbers, neither of them missing or negative.
  for (const char* bad :
       {"", "F11", "F0", "KP10", "Esc", "ab", " ", "\x7f", "1:", ":1", "1:2:3", "-1:2"}) {
    EXPECT_FALSE(key_by_name(bad).has_value()) << bad;
  }
}

// Goes through all 65536 pairs, so pairs no keyboard sends must also get a name that reads back to
// the same pair.
TEST(KeyNames, EveryCodeRoundTrips) {
  for (int ch = 0; ch < 256; ++ch) {
    for (int scan = 0; scan < 256; ++scan) {
      KeyCode k{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(scan)};
      std::string name = key_name(k);
      auto back = key_by_name(name);
      ASSERT_TRUE(back.has_value()) << ch << "/" << scan << " -> " << name;
      ASSERT_EQ(*back, k) << name;
      // A name must also survive a line of the format.
      ASSERT_EQ(name.find_first_of(" \t\r\n"), std::string::npos) << name;
    }
  }
  // Neither half is enough to choose the name. Scan code 72 is Up with character 0 but KP8 with
  // '8', and '8' with scan code 9 is the plain digit.
  EXPECT_EQ(key_name({0, 72}), "Up");
  EXPECT_EQ(key_name({'8', 72}), "KP8");
  EXPECT_EQ(key_name({'8', 9}), "8");
  EXPECT_EQ(key_name({'#', 4}), "#");
}

}  // namespace
}  // namespace pc
