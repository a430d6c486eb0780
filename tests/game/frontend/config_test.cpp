// The level file reader: its lexical rules, the sections, the built-in default and limits.
#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend.h"
#include "game/game.h"
#include "pc/dos.h"

namespace {

using namespace frontend;

using enum game::LevelRow;
constexpr int kRows = game::levelrows;
game::uchar* const* const tables = game::leveltables;

// Level tables as read: [row][level 1..20].
using Tables = std::array<std::array<int, 21>, kRows>;
Tables snapshot() {
  Tables t{};
  for (int r = 0; r < kRows; r++)
    for (int l = 0; l <= 20; l++) t[r][l] = tables[r][l];
  return t;
}

// A section whose rows are given as (value for every level) unless a row is listed in full.
std::string section(const std::array<int, kRows>& rowvalue) {
  std::string s = "y\n";
  for (int r = 0; r < kRows; r++) {
    s += "ROW";
    for (int l = 1; l <= 20; l++) s += " " + std::to_string(rowvalue[r]);
    s += "\n";
  }
  return s;
}
std::array<int, kRows> plain(int v) {
  std::array<int, kRows> a;
  a.fill(v);
  return a;
}

const char* const kHeader = "SPEED 0\nSTART 1\nSOUNDS 1 1 1 1\n";

class Config : public Frontend {
 protected:
  std::vector<int> numbers(const std::string& text, int n) {
    put("t.dat", text);
    game::data = dos::fopen("t.dat", "r");
    EXPECT_NE(game::data, nullptr);
    std::vector<int> v;
    for (int i = 0; i < n; i++) v.push_back(game::readnumber());
    dos::fclose(game::data);
    game::data = nullptr;
    return v;
  }
  // Reads the level file for mission m; returns what it printed on standard error.
  std::string read(int m) {
    game::mission = static_cast<game::i8>(m);
    return stderrof([] { game::readdata(); });
  }
};

TEST_F(Config, NumbersByTheLexicalRules) {
  struct Case {
    const char* text;
    std::vector<int> want;
  } cases[] = {
      {"12 34\n\n\n56", {12, 34, 56}},
      {"LEVEL: 7, SPEED; (8).", {7, 8}},
      {"-5 +3 --9", {5, 3, 9}},
      {"1.5", {1, 5}},
      {"007x", {7}},
      {"\xff\x80\x1b 9", {9}},
      {"65535 65536 70000", {-1, 0, 4464}},
      {"32767 32768", {32767, -32768}},
      {"yes 4y5", {4, 5}},
      {"5", {5, 0, 0}},  // past the end: 0, at once
      {"", {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(numbers(c.text, int(c.want.size())), c.want) << c.text;
}

TEST_F(Config, HeaderValues) {
  put("zorvanix.dat", std::string("65535 3 0 70000 2 1\n") + section(plain(10)));
  EXPECT_EQ(read(1), "");
  EXPECT_EQ(game::level, 2);
  EXPECT_EQ(game::printlevel, 2);
  EXPECT_EQ(game::sound1, 0);
  EXPECT_EQ(game::sound2, 4464);  // 16-bit
  EXPECT_EQ(game::sound3, 2);
  EXPECT_EQ(game::sound4, 1);
  EXPECT_EQ(game::pause[1], 9);  // 10 + (-1)

  put("zorvanix.dat", std::string("0 0 1 1 1 1\n") + section(plain(1)));
  read(1);
  EXPECT_EQ(game::level, 255);  // start level 0: the empty level 0 comes first
  EXPECT_EQ(game::printlevel, 255);
}

TEST_F(Config, EachMissionReadsItsSectionsAndUsesItsOwn) {
  std::string file = kHeader;
  for (int s = 1; s <= 4; s++) file += section(plain(s * 3));
  put("zorvanix.dat", file);
  for (int m = 1; m <= 4; m++) {
    EXPECT_EQ(read(m), "") << m;
    EXPECT_EQ(game::yellow[1], m * 3) << m;
    EXPECT_EQ(game::blspeed[20], m * 3) << m;
    EXPECT_EQ(game::yellow[0], 0);  // entry 0 is never written
  }
  // Mission 1 needs one section only.
  put("zorvanix.dat", std::string(kHeader) + section(plain(7)));
  EXPECT_EQ(read(1), "");
  EXPECT_EQ(game::green[5], 7);
}

TEST_F(Config, MachineSpeedAddsToEveryPause) {
  auto rows = plain(1);
  rows[PAUSE] = 250;
  put("zorvanix.dat", "SPEED 10\n START 1 SOUNDS 0 0 0 0\n" + section(plain(1)) + section(rows));
  EXPECT_EQ(read(1), "");
  EXPECT_EQ(game::pause[7], 11);
  // 260 is more than the table holds: lowered, once for each level.
  const std::string err = read(2);
  EXPECT_EQ(game::pause[7], 255);
  EXPECT_EQ(game::freq[7], 1);  // only the pause row
  EXPECT_NE(err.find("zorvanix: zorvanix.dat: mission 2 PAUSE level 7: 260 lowered to 255\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 20) << err;
}

TEST_F(Config, ValuesAbove255AreLoweredTo255BeforeTheLimits) {
  struct Case {
    int row;
    long in;
    int out;
    int lines;  // a level's lines on standard error
  } cases[] = {
      {FREQ, 255, 255, 0},          {FREQ, 256, 255, 1},      {FREQ, 300, 255, 1},  // not 44
      {PAUSE, 511, 255, 1},         {BLSPEED, 65536, 255, 1},  // not 0 by a 16-bit wrap either
      {SPEEDUP, 123456789, 255, 1},                            // far past what 16 bits hold
      {ELECTRIC, 900, 49, 2},                                  // to 255, then to the limit
      {YELLOW, 900, 255, 6},  // not 132; then the other five kinds make room for it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " " << c.in);
    std::string file = std::string(kHeader) + "y\n";
    for (int r = 0; r < kRows; r++) {
      for (int l = 1; l <= 20; l++) file += " " + std::to_string(r == c.row ? c.in : 3);
      file += "\n";
    }
    put("zorvanix.dat", file);
    const std::string err = read(1);
    for (int l : {1, 20}) EXPECT_EQ(tables[c.row][l], c.out);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 20 * c.lines) << err;
    if (c.lines > 0) {
      EXPECT_NE(err.find(": " + std::to_string(c.in) + " lowered to 255\n"), std::string::npos)
          << err;
    }
  }
}

TEST_F(Config, StartLevelAbove255IsLowered) {
  for (const char* start : {"300", "65536"}) {
    put("zorvanix.dat", std::string("0 ") + start + " 1 1 1 1\n" + section(plain(1)));
    EXPECT_EQ(read(1), std::string("zorvanix: zorvanix.dat: the start level: ") + start +
                           " lowered to 255\n");
    EXPECT_EQ(game::level, 254);
    EXPECT_EQ(game::printlevel, 254);
  }
}

TEST_F(Config, MarkerAfterANumberIsSwallowed) {
  // "1y": the y goes with the number, so the search runs on to the next marker and the
  // first section's numbers are skipped over.
  put("zorvanix.dat", "0 1 1 1 1 1y\n" + section(plain(5)).substr(2) + section(plain(9)));
  read(1);
  EXPECT_EQ(game::yellow[1], 9);
  EXPECT_EQ(game::blspeed[20], 9);
}

TEST_F(Config, AYInAWordEndsTheMarkerSearch) {
  // The y of "today" is taken as the marker, so the 4 before the real one is read first and
  // every value moves on by one place.
  auto rows = plain(2);
  rows[YELLOW] = 6;
  put("zorvanix.dat", std::string(kHeader) + "today 4\n" + section(rows));
  read(1);
  EXPECT_EQ(game::yellow[1], 4);
  EXPECT_EQ(game::yellow[2], 6);
  EXPECT_EQ(game::green[1], 6);  // the last yellow value
  EXPECT_EQ(game::green[2], 2);
}

class ConfigDefault : public Config {
 protected:
  Tables builtintables(int m) {
    put("zorvanix.dat", builtindat());
    EXPECT_EQ(read(m), "");
    return snapshot();
  }
};

TEST_F(ConfigDefault, MissingFileIsWrittenFromTheBuiltInOne) {
  Tables want = builtintables(3);
  std::filesystem::remove(path("zorvanix.dat"));
  game::resetstate();
  std::string err = read(3);
  EXPECT_EQ(snapshot(), want);
  EXPECT_EQ(get("zorvanix.dat"), builtindat());
  // A first start's news, with no word of a fault.
  EXPECT_EQ(err,
            "zorvanix: the built-in levels were written to zorvanix.dat in the game's folder, for "
            "you to edit (--help says where)\n");
}

TEST_F(ConfigDefault, MissingFileThatCannotBeWrittenIsOneLineMore) {
  Tables want = builtintables(3);
  const std::string gone = path("gone");  // no such folder: the read finds nothing, the write fails
  m.files().set_directory(gone);
  game::resetstate();
  std::string err = read(3);
  EXPECT_EQ(snapshot(), want);
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_EQ(err, "zorvanix: cannot write " + gone +
                     "/zorvanix.dat: No such file or directory\n"
                     "zorvanix: zorvanix.dat not found: playing the built-in levels\n");
}

// Writes that stay in memory: a demo's words only while a demo plays; a run with no folder
// says it plays without saving.
TEST_F(ConfigDefault, AMissingFileKeptInMemoryIsSaidForWhatTheRunIs) {
  Tables want = builtintables(3);
  struct Case {
    pc::Files::Mode mode;
    const char* said;
  };
  const Case cases[] = {
      {pc::Files::Mode::Unsaved,
       "zorvanix: zorvanix.dat not found: playing the built-in levels, without saving\n"},
      {pc::Files::Mode::Playback,
       "zorvanix: zorvanix.dat not found: playing the built-in levels (nothing is written while "
       "a demo plays)\n"},
  };
  for (const Case& c : cases) {
    m.files() = pc::Files();
    m.files().set_directory("");  // no folder
    m.files().set_mode(c.mode);
    game::resetstate();
    EXPECT_EQ(read(3), c.said);
    EXPECT_EQ(snapshot(), want);
    EXPECT_EQ(m.files().written().count("zorvanix.dat"), 1u);  // in memory for the run
  }
}

TEST_F(ConfigDefault, FileEndingEarlyTakesTheRestFromTheBuiltInOne) {
  Tables want = builtintables(1);
  // Yellow and seven green values, then the end.
  std::string file = std::string(kHeader) + "y\n";
  for (int i = 0; i < 27; i++) file += "40 ";
  put("zorvanix.dat", file);
  game::resetstate();
  std::string err = read(1);
  EXPECT_EQ(err,
            "zorvanix: zorvanix.dat ends early: the values from mission 1 GREEN level 8 on are "
            "the built-in ones\n");
  Tables got = snapshot();
  for (int l = 1; l <= 20; l++) {
    EXPECT_EQ(got[YELLOW][l], 40);
    EXPECT_EQ(got[GREEN][l], l <= 7 ? 40 : want[GREEN][l]) << l;
    for (int r = RED; r < kRows; r++) EXPECT_EQ(got[r][l], want[r][l]) << r << " " << l;
  }
  EXPECT_EQ(game::sound1, 1);
}

TEST_F(ConfigDefault, EndWithinTheHeaderOrBeforeAMarker) {
  Tables want = builtintables(2);
  put("zorvanix.dat", "SPEED 1\nSTART 5\n");
  game::resetstate();
  EXPECT_EQ(read(2),
            "zorvanix: zorvanix.dat ends early: the values from the sound switch 1 on are the "
            "built-in ones\n");
  EXPECT_EQ(game::level, 4);  // from the file
  EXPECT_EQ(game::sound1, 1);
  Tables got = snapshot();
  for (int l = 1; l <= 20; l++) EXPECT_EQ(got[PAUSE][l], want[PAUSE][l] + 1);  // file's speed
  EXPECT_EQ(got[YELLOW], want[YELLOW]);

  // Mission 2 with one section: the second comes from the built-in file.
  put("zorvanix.dat", std::string(kHeader) + section(plain(1)));
  game::resetstate();
  EXPECT_EQ(read(2),
            "zorvanix: zorvanix.dat ends early: the values from mission 2 YELLOW level 1 on "
            "are the built-in ones\n");
  EXPECT_EQ(snapshot(), want);
}

TEST_F(Config, ValuesBeyondTheLimitsAreLowered) {
  struct Case {
    std::array<int, 6> in;  // yellow green red blue rednomove bluenomove
    std::array<int, 6> out;
    int electric, maxh;  // in; out is at most 49
    int lines;           // lines on standard error
  } cases[] = {
      {{3, 2, 1, 1, 0, 0}, {3, 2, 1, 1, 0, 0}, 49, 49, 0},
      {{3, 50, 1, 1, 0, 0}, {3, 49, 1, 1, 0, 0}, 60, 255, 3},
      {{0, 0, 40, 0, 40, 0}, {0, 0, 40, 0, 23, 0}, 0, 0, 1},  // 4 bombs each: 63 red
      {{0, 0, 70, 0, 5, 0}, {0, 0, 63, 0, 0, 0}, 0, 0, 2},
      {{100, 0, 0, 40, 0, 0}, {100, 0, 0, 31, 0, 0}, 0, 0, 1},  // 100 + 5 * 31 = 255
      {{0, 0, 0, 30, 0, 30}, {0, 0, 0, 30, 0, 21}, 0, 0, 1},    // standing blue ones first
      {{200, 49, 30, 60, 30, 60}, {200, 49, 6, 0, 0, 0}, 0, 0, 4},
  };
  for (const Case& c : cases) {
    std::array<int, kRows> rows = plain(4);
    for (int i = 0; i < 6; i++) rows[i] = c.in[i];
    rows[ELECTRIC] = c.electric;
    rows[MAXH] = c.maxh;
    put("zorvanix.dat", std::string(kHeader) + section(plain(1)) + section(rows));
    std::string err = read(2);
    for (int l : {1, 20}) {
      std::array<int, 6> got;
      for (int i = 0; i < 6; i++) got[i] = tables[i][l];
      EXPECT_EQ(got, c.out) << c.in[0] << " " << c.in[1] << " level " << l;
      EXPECT_EQ(game::electric[l], std::min(c.electric, 49));
      EXPECT_EQ(game::maxh[l], std::min(c.maxh, 49));
    }
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 20 * c.lines) << err;
  }
  put("zorvanix.dat", std::string(kHeader) + section(plain(1)) + section(plain(60)));
  std::string err = read(2);
  EXPECT_NE(err.find("zorvanix: zorvanix.dat: mission 2 ELECTRIC level 7: 60 lowered to 49\n"),
            std::string::npos)
      << err;
}

TEST_F(ConfigDefault, ShippedFileIsCleanAndWithinLimits) {
  std::ifstream in(ZX_SOURCE_DIR "/data/zorvanix.dat", std::ios::binary);
  std::stringstream shipped;
  shipped << in.rdbuf();
  EXPECT_EQ(shipped.str(), builtindat());

  const std::string text = builtindat();
  EXPECT_EQ(std::count(text.begin(), text.end(), 'y'), 4);
  // The header and four sections, and no digit in the notes.
  int numbers = 0;
  for (std::size_t i = 0; i < text.size(); i++)
    if (std::isdigit(static_cast<unsigned char>(text[i])) &&
        (i == 0 || !std::isdigit(static_cast<unsigned char>(text[i - 1]))))
      numbers++;
  EXPECT_EQ(numbers, 6 + 4 * 260);

  for (int m = 1; m <= 4; m++) {
    Tables t = builtintables(m);
    for (int l = 1; l <= 20; l++) {
      int aliens = 0;
      for (int r = YELLOW; r <= BLUENOMOVE; r++) aliens += t[r][l];
      EXPECT_GT(aliens, 0) << m << " " << l;
      EXPECT_LE(aliens + 4 * (t[BLUE][l] + t[BLUENOMOVE][l]), 255);
      EXPECT_LE(4 * (t[RED][l] + t[REDNOMOVE][l]), 255);
      EXPECT_LE(t[GREEN][l], 49);
      EXPECT_LE(t[ELECTRIC][l], 49);
      EXPECT_GE(t[MAXH][l], 1);  // the red hostage
      EXPECT_LE(t[MAXH][l], 49);
      EXPECT_GE(t[PAUSE][l], 10);
      EXPECT_LE(t[PAUSE][l], 12);
      EXPECT_GE(t[BSPEED][l], 4);  // a lone streamer still moves
    }
    EXPECT_EQ(game::level, 0);
    EXPECT_NE(game::sound1, 0);
  }
}

}  // namespace
