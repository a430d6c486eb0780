/*
 * Checks the life of the player's settings: text is parsed into values and messages, values are
 * changed through setters, and the whole is written back as commented text. Most tests feed
 * Settings::parse a string and look at three things together: the messages, the values and
 * should_save(). LoadAndSave takes the same path through real files in a temporary folder. The
 * last tests cover what a rewrite must keep: notes after values, and lines that could not be read.
 * Messages are appended to the caller's vector, so a test that reuses one depends on it being
 * empty or cleared.
 */
#include "pc/storage/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/files.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

using zxtest::TempDir;

// Every setting's value, as "name=value" lines, read through the accessors.
std::string values_of(const Settings& s) {
  std::string out;
  for (const SettingRow& row : setting_rows()) {
    out += std::string(row.name) + "=";
    // There is no default case: a new SettingKind without a branch here would give an empty value,
    // and comparisons through values_of() would no longer notice changes to it.
    switch (row.kind) {
      case SettingKind::Flag:
        out += s.flag(row.name) ? "yes" : "no";
        break;
      case SettingKind::Number:
        out += std::to_string(s.number(row.name));
        break;
      case SettingKind::Size:
        out += std::to_string(s.size(row.name).w) + "x" + std::to_string(s.size(row.name).h);
        break;
    }
    out += "\n";
  }
  return out;
}

TEST(Settings, DefaultsWriteACommentedFileThatReadsBackTheSame) {
  const Settings s;
  EXPECT_FALSE(s.flag("fullscreen"));
  EXPECT_EQ(s.number("scale"), 0);
  EXPECT_TRUE(s.size("window").empty());
  EXPECT_EQ(s.number("volume"), 40);
  EXPECT_FALSE(s.flag("mute"));
  EXPECT_TRUE(s.flag("rumble"));

  const std::string text = s.text();
  // The whole text is compared, so a change to a default, a comment or the order of the settings
  // has to be made here too.
  EXPECT_EQ(text,
            "# zorvanix settings. Options on the command line win for one run.\n"
            "# The game rewrites this file when you change the window; keep your notes "
            "elsewhere.\n"
            "\n"
            "# Start full screen (yes or no). Alt+Enter changes it; the game remembers it.\n"
            "fullscreen = no\n"
            "\n"
            "# Window size as a multiple of 320 x 240 (1..16); 0: the largest that fits.\n"
            "scale = 0\n"
            "\n"
            "# The window's size when the game was left (WIDTHxHEIGHT or none); used when scale "
            "is 0.\n"
            "window = none\n"
            "\n"
            "# Speaker volume, 0..100.\n"
            "volume = 40\n"
            "\n"
            "# No sound at all (yes or no).\n"
            "mute = no\n"
            "\n"
            "# A game controller rumbles briefly when a life is lost (yes or no).\n"
            "rumble = yes\n");
  std::vector<std::string> messages;
  // The written defaults must parse without a message and give the same bytes again, or a rewrite
  // would alter a file nobody changed.
  EXPECT_EQ(Settings::parse(text, "s", &messages).text(), text);
  EXPECT_TRUE(messages.empty());
}

TEST(Settings, ReadsWhatThePlayerWrote) {
  std::vector<std::string> messages;
  // One input mixes the accepted forms: a comment, an empty line, leading blanks, no blanks around
  // the equals sign, a carriage return before the line break, tabs, and "on" for yes.
  const Settings s = Settings::parse(
      "# mine\n\n  fullscreen=yes\r\nscale = 3\nwindow = 1000x750\nvolume\t=\t0\nmute = on\n",
      "s.conf", &messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(s.flag("fullscreen"));
  EXPECT_EQ(s.number("scale"), 3);
  EXPECT_EQ(s.size("window"), (WindowSize{1000, 750}));
  EXPECT_EQ(s.number("volume"), 0);
  EXPECT_TRUE(s.flag("mute"));
  // Odd spacing or "on" for yes is no reason to save; reading alone must leave the player's file
  // as it is.
  EXPECT_FALSE(s.should_save());
  // Written back in the file's own words.
  EXPECT_NE(s.text().find("\nfullscreen = yes\n"), std::string::npos);
  EXPECT_NE(s.text().find("\nwindow = 1000x750\n"), std::string::npos);
}

TEST(Settings, EachBadLineIsOneMessageAndItsSettingKeepsTheDefault) {
  struct Case {
    const char* line;
    const char* message;  // after "s.conf:2: "
  };
  // The refusals cover both ends of a range, a sign, trailing characters, an empty value and a
  // number too big for 32 bits, which must be refused and not wrap round into the range.
  const Case cases[] = {
      {"colour = red", "unknown setting 'colour'"},
      {"fullscreen", "not a setting (name = value)"},
      {"fullscreen = maybe", "fullscreen wants yes or no, not 'maybe'"},
      {"scale = 17", "scale wants a number 0..16, not '17'"},
      {"scale = -1", "scale wants a number 0..16, not '-1'"},
      {"scale = +2", "scale wants a number 0..16, not '+2'"},
      {"scale = 2x", "scale wants a number 0..16, not '2x'"},
      {"volume = ", "volume wants a number 0..100, not ''"},
      {"volume = 99999999999", "volume wants a number 0..100, not '99999999999'"},
      {"window = 100x100", "window wants WIDTHxHEIGHT (each 320..16384) or none, not '100x100'"},
      {"window = 640", "window wants WIDTHxHEIGHT (each 320..16384) or none, not '640'"},
      {"window = 640x480x2",
       "window wants WIDTHxHEIGHT (each 320..16384) or none, not '640x480x2'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> messages;
    const Settings s = Settings::parse(std::string("mute = yes\n") + c.line + "\nscale = 0\n",
                                       "s.conf", &messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string("s.conf:2: ") + c.message);
    // The other lines still count; the bad one changes nothing.
    std::vector<std::string> none;
    // The expected values come from the same text without the bad line, so a side effect on any
    // setting shows, not just on the one the line names.
    EXPECT_EQ(values_of(s), values_of(Settings::parse("mute = yes\nscale = 0\n", "s.conf", &none)));
    EXPECT_FALSE(s.should_save());
  }
}

TEST(Settings, ALineOfTheLongestLengthIsReadAndOneMoreIsRefused) {
  constexpr std::size_t kLongest = 4096;  // not counting its line break
  const std::string setting = "scale = 2";
  for (const std::size_t length : {kLongest, kLongest + 1}) {
    SCOPED_TRACE(length);
    // The setting padded with blanks, with and without a carriage return before the break.
    for (const char* end : {" ", "\r"}) {
      // "scale = 2" has 9 characters, so a length of 4096 takes 4086 blanks and the one character
      // in end. The carriage return therefore counts towards the limit.
      const std::string line = setting + std::string(length - setting.size() - 1, ' ') + end;
      ASSERT_EQ(line.size(), length);
      std::vector<std::string> messages;
      const Settings s = Settings::parse("mute = yes\n" + line + "\n", "s.conf", &messages);
      if (length == kLongest) {
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(s.number("scale"), 2);
      } else {
        // A line that is too long is refused whole: the valid value at its start is not used, and
        // scale keeps its default 0.
        EXPECT_EQ(messages, std::vector<std::string>{"s.conf:2: line too long"});
        EXPECT_EQ(s.number("scale"), 0);
      }
      EXPECT_TRUE(s.flag("mute"));
    }
  }
}

TEST(Settings, ChangesAreWhatMakeASave) {
  std::vector<std::string> messages;
  // Starts with one bad line and one good one, to show that neither a refusal nor a value other
  // than the default asks for a save.
  Settings s = Settings::parse("volume = loud\nscale = 2\n", "s.conf", &messages);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_FALSE(s.should_save());  // the player's file stays as they wrote it...
  s.set_flag("fullscreen", false);
  s.set_size("window", {});
  EXPECT_FALSE(s.should_save());  // ...setting what it already holds is no change...
  s.set_flag("fullscreen", true);
  EXPECT_TRUE(s.should_save());  // ...until something changes
  EXPECT_EQ(s.number("scale"), 2);

  Settings sizes;
  // 200x150 is under the smallest size of 320 and becomes none. That is what a fresh Settings
  // already holds, so no save is due.
  sizes.set_size("window", {200, 150});  // too small to keep: none
  EXPECT_TRUE(sizes.size("window").empty());
  EXPECT_FALSE(sizes.should_save());
  sizes.set_size("window", {960, 720});
  EXPECT_EQ(sizes.size("window"), (WindowSize{960, 720}));
  EXPECT_TRUE(sizes.should_save());
}

TEST(Settings, LoadAndSave) {
  TempDir dir;
  const fs::path file = dir.path / "a" / "b" / "settings.conf";
  std::vector<std::string> messages;
  // Neither the file nor its folders exist yet. That is no error and gives no message, but unlike
  // a parsed text it asks for a save.
  Settings missing = Settings::load(file.string(), &messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(missing.should_save());  // a first run writes the commented defaults

  missing.set_number("volume", 75);
  // save() has to make the folders a and b itself. The file must then hold exactly what text()
  // returns.
  ASSERT_TRUE(missing.save(file.string()));
  EXPECT_EQ(zxtest::slurp(file), missing.text());
  const Settings back = Settings::load(file.string(), &messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(back.number("volume"), 75);
  // What was just saved needs no further save, even though volume differs from its default.
  EXPECT_FALSE(back.should_save());

  // Unreadable: one line naming the file; defaults; not written over.
  const Settings folder = Settings::load((dir.path / "a").string(), &messages);
  // The path names a folder. Since should_save() stays false, the defaults are not put in place of
  // something that could not be read.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "cannot read " + (dir.path / "a").string() + ": not a regular file");
  EXPECT_FALSE(folder.should_save());
  messages.clear();
  // The largest file is read; one byte more is refused.
  std::string largest(kMaxSettingsBytes, '#');  // comment lines of 64 bytes, then the setting
  // The line breaks matter: a single line of this size would pass the limit for one line and be
  // refused for that instead. Breaks at 63, 127 and so on make lines of 64 bytes.
  for (std::size_t i = 63; i < largest.size(); i += 64) largest[i] = '\n';
  const std::string volume = "\nvolume = 9\n";
  // Overwrites the last 12 bytes, so the size stays at the limit. The leading line break ends the
  // comment before it; without it the setting would be part of that comment.
  largest.replace(largest.size() - volume.size(), volume.size(), volume);
  { std::ofstream(dir.path / "largest", std::ios::binary) << largest; }
  EXPECT_EQ(Settings::load((dir.path / "largest").string(), &messages).number("volume"), 9);
  EXPECT_TRUE(messages.empty());
  { std::ofstream(dir.path / "big", std::ios::binary) << '#' << largest; }
  // The extra '#' only lengthens the first comment line, so size is the one thing that differs
  // from the file accepted above.
  const Settings big = Settings::load((dir.path / "big").string(), &messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "cannot read " + (dir.path / "big").string() + ": file too large");
  // The default, not the 9 at the end of the file: a file over the limit is not read in part.
  EXPECT_EQ(big.number("volume"), 40);

  // A folder that cannot be made: one line, false.
  { std::ofstream(dir.path / "plain") << "x"; }
  testing::internal::CaptureStderr();
  // "plain" is a file, so no folder can be made or found at that path, whatever rights the test
  // runs with.
  EXPECT_FALSE(back.save((dir.path / "plain" / "settings.conf").string()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// ---- what the messages about a player's file show ----

TEST(SettingsMessages, ControlBytesOfTheFileAreShownAsHexNeverSent) {
  struct Case {
    std::string line;
    const char* message;  // after "s.conf:1: "
  };
  // The 9 after the two backspaces is a literal of its own because a hex escape takes every hex
  // digit that follows. Bytes above ASCII are shown as hex too, so a two-byte UTF-8 letter gives
  // two escapes, and a long value is cut and ends in dots.
  const Case cases[] = {
      {"colour\x1b[2J = red", "unknown setting 'colour\\x1b[2J'"},
      {"fullscreen = \x1b]0;title\x07", "fullscreen wants yes or no, not '\\x1b]0;title\\x07'"},
      {"scale = 2\x08\x08"
       "9",
       "scale wants a number 0..16, not '2\\x08\\x089'"},
      {"volume = \xc3\xa9", "volume wants a number 0..100, not '\\xc3\\xa9'"},
      {"window = " + std::string(50, 'w'),
       "window wants WIDTHxHEIGHT (each 320..16384) or none, not "
       "'wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww...'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> messages;
    Settings::parse(c.line + "\n", "s.conf", &messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string("s.conf:1: ") + c.message);
  }
}

TEST(SettingsMessages, AFloodOfBadLinesNamesTheFirstFiveAndCountsTheRest) {
  struct Case {
    int bad_lines;
    std::vector<std::string> last;  // the messages after the first five
  };
  // Five bad lines need no summary, a sixth is counted in the singular, and 64000 leave 64000 - 5
  // = 63995 in the plural.
  const Case cases[] = {
      {5, {}},
      {6, {"s.conf: 1 more line that cannot be read"}},
      {64000, {"s.conf: 63995 more lines that cannot be read"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad_lines);
    std::string text = "volume = 7\n";
    for (int i = 0; i < c.bad_lines; ++i) text += "x\n";
    text += "scale = 3\n";
    std::vector<std::string> messages;
    const Settings s = Settings::parse(text, "s.conf", &messages);
    ASSERT_EQ(messages.size(), 5 + c.last.size());
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(messages[i], "s.conf:" + std::to_string(i + 2) + ": not a setting (name = value)");
    EXPECT_EQ(std::vector<std::string>(messages.begin() + 5, messages.end()), c.last);
    // The good lines around them still count.
    EXPECT_EQ(s.number("volume"), 7);
    // scale comes after the whole flood, so parsing must go on to the end even when messages are
    // no longer added.
    EXPECT_EQ(s.number("scale"), 3);
  }
}

// ---- what a rewrite keeps of the player's lines ----

TEST(SettingsRewrite, ANoteAfterAValueIsReadAndKept) {
  std::vector<std::string> messages;
  Settings s = Settings::parse(
      "scale = 3 # note\nfullscreen = yes# big\nwindow = 800x600\t#\tsize\n", "s.conf", &messages);
  // The streamed messages[0] is evaluated only when the check fails, and then there is at least
  // one message.
  EXPECT_TRUE(messages.empty()) << messages[0];
  EXPECT_EQ(s.number("scale"), 3);
  EXPECT_TRUE(s.flag("fullscreen"));
  EXPECT_EQ(s.size("window"), (WindowSize{800, 600}));
  // A new value must not cost the player the note behind it. The rewrite puts one blank before the
  // '#', so "yes# big" becomes "no # big" and the tab before '#' goes, while the text after '#'
  // keeps its own tab.
  s.set_flag("fullscreen", false);
  const std::string text = s.text();
  for (const char* line :
       {"\nscale = 3 # note\n", "\nfullscreen = no # big\n", "\nwindow = 800x600 #\tsize\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  const Settings back = Settings::parse(text, "s.conf", &messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(values_of(back), values_of(s));
}

TEST(SettingsRewrite, LinesThatCannotBeReadAreKeptAsTheyStand) {
  // 9 characters of setting, 4087 blanks and the carriage return make 4097.
  const std::string too_long = "scale = 2" + std::string(4087, ' ') + "\r";  // one past the limit
  const std::string file =
      "scale = three\ncolour = red\nwindow = 640x480 junk\nvolume = 50\n"
      "volume = loud\n\x1b[2J\n" +
      too_long + "\n";
  std::vector<std::string> messages;
  Settings s = Settings::parse(file, "s.conf", &messages);
  // Each line but "volume = 50" is refused, the later "volume = loud" included. That one does not
  // undo the 50 read before it.
  EXPECT_EQ(messages.size(), 6u);
  s.set_flag("fullscreen", true);  // a change by the player: the file is rewritten
  const std::string text = s.text();
  for (const std::string& line : std::vector<std::string>{
           "\nscale = three\n", "\ncolour = red\n", "\nwindow = 640x480 junk\n", "\nvolume = 50\n",
           "\nvolume = loud\n", "\n\x1b[2J\n", "\n" + too_long + "\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // No value is written in place of a line the game could not read.
  EXPECT_EQ(text.find("\nscale = 0"), std::string::npos) << text;
  // scale and window hold their defaults in memory, but writing these out would replace what the
  // player typed.
  EXPECT_EQ(text.find("\nwindow = none"), std::string::npos) << text;
  // Read again, the file gives the same values and the same refusals.
  std::vector<std::string> again;
  const Settings back = Settings::parse(text, "s.conf", &again);
  EXPECT_EQ(values_of(back), values_of(s));
  EXPECT_EQ(again.size(), messages.size());
  // A second rewrite gives the same text, so kept lines neither pile up nor move from one save to
  // the next.
  EXPECT_EQ(back.text(), text);

  // Once the player changes a setting, its new value takes the place of its bad lines.
  s.set_size("window", {1000, 750});
  EXPECT_EQ(s.text().find("640x480 junk"), std::string::npos);
  EXPECT_NE(s.text().find("\nwindow = 1000x750\n"), std::string::npos);
}

}  // namespace
}  // namespace pc
