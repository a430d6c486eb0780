// The title screen with its menu, the instruction screen and the end of a game.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frontend.h"
#include "game/game.h"
#include "game/sprites.h"
#include "grf/grf.h"

namespace {

using namespace frontend;

constexpr std::uint8_t kBlue = 69;  // the end screen's wipe

// The 8 x 8 cell at (x, y) shows the glyph of c (nothing for a space) over colour bg.
::testing::AssertionResult cell(const pc::Machine& m, int x, int y, char c, std::uint8_t bg) {
  std::vector<std::uint8_t> want(pc::kScreenBytes, bg);
  if (c != ' ')
    grf::letxy(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), c, want.data(), 0);
  for (int dy = 0; dy < 8; dy++)
    for (int dx = 0; dx < 8; dx++) {
      int i = (y + dy) * 320 + x + dx;
      if (m.screen()[i] != want[i])
        return ::testing::AssertionFailure()
               << "cell (" << x << ", " << y << ") for '" << c << "': pixel (" << x + dx << ", "
               << y + dy << ") is " << int(m.screen()[i]) << ", want " << int(want[i]);
    }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult line(const pc::Machine& m, int x, int y, const std::string& s,
                                std::uint8_t bg) {
  for (std::size_t i = 0; i < s.size(); i++) {
    auto r = cell(m, x + 8 * static_cast<int>(i), y, s[i], bg);
    if (!r) return r << " in \"" << s << "\"";
  }
  return ::testing::AssertionSuccess();
}

// The sprite record drawn opaque at (x, y).
::testing::AssertionResult sprite(const pc::Machine& m, int x, int y, const std::uint8_t* rec) {
  for (int r = 0; r < rec[1]; r++)
    for (int c = 0; c < rec[0]; c++)
      if (m.screen()[(y + r) * 320 + x + c] != rec[2 + r * rec[0] + c])
        return ::testing::AssertionFailure() << "sprite at (" << x << ", " << y << ") differs at ("
                                             << x + c << ", " << y + r << ")";
  return ::testing::AssertionSuccess();
}

bool solidtile(const pc::Machine& m, int x, int y, std::uint8_t colour) {
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++)
      if (m.screen()[(y + r) * 320 + x + c] != colour) return false;
  return true;
}

class Screens : public Frontend {
 protected:
  // A level file whose mission s has s * 3 yellow aliens on every level.
  void levelfile() {
    std::string file = "0 1 1 1 1 1\n";
    for (int s = 1; s <= 4; s++) {
      file += "y\n";
      for (int k = 0; k < 260; k++) file += std::to_string(k < 20 ? s * 3 : 1) + " ";
      file += "\n";
    }
    put("zorvanix.dat", file);
  }
  void fillscreen(std::uint8_t c) { std::fill(m.vram(), m.vram() + pc::kScreenBytes, c); }
};

TEST_F(Screens, TitleScreen) {
  put("zorvanix.dat", builtindat());
  keys({fkey(1)});
  fillscreen(0xEE);
  game::introduction();

  EXPECT_EQ(game::mission, 1);
  EXPECT_EQ(game::level, 0);
  EXPECT_TRUE(std::equal(game::paly, game::paly + 768, m.dac().begin()));
  EXPECT_EQ(host.delays[1], 960);  // one tile of the wipe each
  EXPECT_EQ(std::count(m.screen().begin(), m.screen().end(), 0xEE), 0);

  // The logo: columns holding a block, row by row.
  const std::vector<std::vector<int>> blocks = {
      {},
      {0, 1, 2, 3, 29},
      {3, 5, 6, 7, 8, 10, 11, 12, 14, 17, 20, 21, 22, 24, 25, 26, 31, 34},
      {2, 5, 8, 10, 14, 17, 19, 22, 24, 27, 29, 32, 33},
      {1, 5, 8, 10, 14, 17, 19, 22, 24, 27, 29, 32, 33},
      {0, 1, 2, 3, 5, 6, 7, 8, 10, 15, 16, 20, 21, 22, 24, 27, 29, 31, 34},
  };
  for (int r = 0; r < 6; r++)
    for (int c = 0; c < 38; c++) {
      bool block = std::count(blocks[r].begin(), blocks[r].end(), c) != 0;
      EXPECT_EQ(solidtile(m, 8 + 8 * c, 8 * r, 61), block) << "row " << r << " column " << c;
      if (!block) {
        EXPECT_TRUE(solidtile(m, 8 + 8 * c, 8 * r, 0)) << r << " " << c;
      }
    }

  EXPECT_TRUE(sprite(m, 32, 62, game::ship));
  EXPECT_TRUE(sprite(m, 28, 80, game::alienchars));
  EXPECT_TRUE(sprite(m, 32, 96, game::whitespace));
  EXPECT_TRUE(sprite(m, 32, 112, game::humanchar));
  EXPECT_TRUE(sprite(m, 32, 128, game::humanchar + 58));
  EXPECT_TRUE(line(m, 64, 64, "US", 0));
  EXPECT_TRUE(line(m, 64, 80, "THEM", 0));
  EXPECT_TRUE(line(m, 64, 96, "ELECTRIC", 0));
  EXPECT_TRUE(line(m, 64, 112, "HOSTAGES", 0));
  EXPECT_TRUE(line(m, 64, 128, "COLLECT 20 TO COMPLETE MISSION", 0));
  EXPECT_TRUE(line(m, 32, 144, "NEW LIFE EVERY 25000 POINTS", 0));
  EXPECT_TRUE(line(m, 32, 160, "F1:EASY      F2:NORMAL      F3:HARD", 0));
  EXPECT_TRUE(line(m, 32, 176, "F4:YOUR CHOICE      F5:INSTRUCTIONS", 0));
  for (int x = 0; x < 320; x += 8) EXPECT_TRUE(solidtile(m, x, 192, 0)) << x;
}

TEST_F(Screens, MenuKeys) {
  struct Case {
    std::vector<pc::KeyCode> keys;
    int mission;
  } cases[] = {
      {{fkey(1)}, 1},
      {{fkey(2)}, 2},
      {{fkey(3)}, 3},
      {{fkey(4)}, 4},
      {{ch(';')}, 1},
      {{ch('<')}, 2},
      {{ch('=')}, 3},
      {{ch('>')}, 4},
      {{ch('a'), kEnter, fkey(6), kEscape, ext(pc::scan::kUp), fkey(3)}, 3},  // the rest do nothing
  };
  levelfile();
  for (const Case& c : cases) {
    host.keys.assign(c.keys.begin(), c.keys.end());
    host.delays.clear();
    game::yellow[1] = 0;
    game::introduction();
    EXPECT_EQ(game::mission, c.mission);
    EXPECT_EQ(game::yellow[1], 3 * c.mission);  // the mission's own section
    EXPECT_EQ(host.delays[1], 960);             // drawn once
    EXPECT_TRUE(host.keys.empty());
  }
}

TEST_F(Screens, InstructionsAndBack) {
  levelfile();
  game::savehiscores();
  std::string scores = get("zorvanix.sco");
  const std::string marked = "ABC\r\n777\r\n3\r\n" + scores.substr(8);  // place 1 of mission 1
  put("zorvanix.sco", marked);

  // F5, then F2 on the instruction screen: the 0 of F2 leaves it, its 60 starts mission 2.
  keys({fkey(5), fkey(2)});
  std::vector<std::uint8_t> instructions;
  host.on_wait = [&](pc::Machine& mm, pc::WaitKind kind, unsigned) {
    if (kind != pc::WaitKind::Key || mm.key_waiting()) return;
    if (host.keywaits == 0) {
      // The title has read the file once; another copy must not be read again.
      put("zorvanix.sco", scores);
    } else if (host.keywaits == 1) {
      instructions.assign(mm.screen().begin(), mm.screen().end());
    }
  };
  game::introduction();
  EXPECT_EQ(game::mission, 2);
  EXPECT_EQ(host.delays[1], 2 * 960);
  EXPECT_EQ(game::hi[1][1], 777);
  EXPECT_STREQ(game::hiname[1][1], "ABC");

  std::vector<std::uint8_t> want(pc::kScreenBytes, 0);
  const std::pair<int, const char*> lines[] = {
      {8, "KILL THE ALIENS"},
      {24, "RESCUE THE HOSTAGES"},
      {56, "USE THE MOUSE TO MOVE"},
      {72, "USE THE ARROW KEYS OR NUMBER PAD TO FIRE"},
      {80, "EIGHT DIRECTIONS ARE AVAILABLE"},
      {96, "HOLD THE LMB TO STOP FIRING"},
      {112, "HOLD THE RMB TO STOP MOVING"},
      {128, "TO CHANGE THE GAME SPEED TO SUIT YOUR"},
      {136, "MACHINE OR TO CONFIGURE SOUND : EDIT THE"},
      {144, "ZORVANIX>DAT FILE"},
      {176, "PRESS ANY KEY TO CONTINUE"},
  };
  for (auto [y, text] : lines) grf::stringxy(0, static_cast<std::int16_t>(y), text, want.data(), 0);
  ASSERT_EQ(instructions.size(), want.size());
  auto differ = std::mismatch(want.begin(), want.end(), instructions.begin());
  EXPECT_TRUE(differ.first == want.end())
      << "the instruction screen differs at pixel " << (differ.first - want.begin()) << ": "
      << int(*differ.second) << " for " << int(*differ.first);

  // F5 again and again: the instructions each time, then the title.
  host.on_wait = nullptr;
  host.delays.clear();
  keys({fkey(5), ch('x'), fkey(5), ch(' '), fkey(1)});
  game::introduction();
  EXPECT_EQ(game::mission, 1);
  EXPECT_EQ(host.delays[1], 3 * 960);
}

class Endgame : public Screens {
 protected:
  // Mission 1's table: place p has progress 11 - p and score 1000 * p.
  void table() {
    game::mission = 1;
    for (int p = 1; p <= 10; p++) {
      std::snprintf(game::hiname[1][p], 4, "%c%c", 'A' + p - 1, 'A' + p - 1);
      game::hi[1][p] = 1000 * p;
      game::hip[1][p] = static_cast<game::i16>(11 - p);
    }
  }
  void play(int redskilled, int points) {
    game::redskilled = static_cast<game::uchar>(redskilled);
    game::score = points;
    game::endgame();
  }
};

TEST_F(Endgame, HeadlineAndANonQualifyingGame) {
  for (int red : {20, 19}) {
    // The file the title screen read, with LF line breaks: neither result qualifies.
    std::string file;
    for (int p = 1; p <= 10; p++)
      file += std::string(2, char('A' + p - 1)) + "\n" + std::to_string(1000 * p) + "\n30\n";
    put("zorvanix.sco", file);
    game::loadhiscores();
    game::mission = 1;
    keys({ch('x'), kEnter});
    m.set_tone(440);
    play(red, 0);
    EXPECT_TRUE(line(
        m, 32, 8, red == 20 ? "CONGRATULATIONS MISSION COMPLETE" : "MISSION FAILED : NO MORE LIVES",
        kBlue));
    EXPECT_TRUE(line(m, 32, 24, std::string(32, ' '), kBlue));             // no initials asked for
    EXPECT_EQ(get("zorvanix.sco").substr(0, 14), "AA\r\n1000\r\n30\r\n");  // rewritten
    EXPECT_EQ(m.tone(), 0u);
    EXPECT_TRUE(host.keys.empty());
  }
}

TEST_F(Endgame, Initials) {
  struct Case {
    std::vector<pc::KeyCode> keys;
    const char* name;
  } cases[] = {
      {{ch('j'), kEnter}, "J  "},
      {{ch('a'), ch('b'), ch('c')}, "ABC"},
      {{kEnter, ch('1'), ch('a'), kEnter}, "A  "},  // Enter cannot end it at once
      {{ch(' '), ch('B'), ch(' ')}, " B "},
      {{ext(pc::scan::kUp), fkey(7), ch('-'), ch('z')}, "HAZ"},  // extended keys count by scan code
  };
  for (const Case& c : cases) {
    table();
    host.keys.assign(c.keys.begin(), c.keys.end());
    keys({kEnter});
    play(11, 5);  // the best result of the table
    EXPECT_STREQ(game::hiname[1][1], c.name);
    EXPECT_EQ(game::hi[1][1], 5);
    EXPECT_EQ(game::hip[1][1], 11);
    EXPECT_STREQ(game::hiname[1][2], "AA");
    EXPECT_STREQ(game::hiname[1][10], "II");
    EXPECT_TRUE(line(m, 32, 24, "ENTER YOUR INITIALS  ", kBlue));
    EXPECT_TRUE(host.keys.empty());
    for (int i = 0; i < 3; i++) {
      // A letter stands over its underline tile, whose bottom row stays.
      std::vector<std::uint8_t> want(pc::kScreenBytes, 0);
      grf::super_sprxy(200 + 8 * i, 24, game::underline, want.data());
      if (c.name[i] != ' ') grf::letxy(200 + 8 * i, 24, c.name[i], want.data(), 0);
      for (int y = 24; y < 32; y++)
        for (int x = 200 + 8 * i; x < 208 + 8 * i; x++)
          EXPECT_EQ(m.screen()[y * 320 + x], want[y * 320 + x]) << c.name << " " << x << "," << y;
    }
    EXPECT_TRUE(line(m, 32, 56, c.name, kBlue));
    std::string saved = get("zorvanix.sco");
    EXPECT_EQ(saved.substr(0, saved.find("\r\n")), c.name);
  }
}

TEST_F(Endgame, TheTableShownHoldsWhatAnotherCopySavedMeanwhile) {
  put("zorvanix.sco", "OLD\r\n500\r\n2\r\n");
  game::loadhiscores();
  game::mission = 1;
  keys({ch('m'), ch('i'), ch('n'), kEnter});
  // While the initials are typed, another copy of the game saves its better result.
  bool saved = false;
  host.on_wait = [&](pc::Machine&, pc::WaitKind kind, unsigned) {
    if (kind != pc::WaitKind::Key || saved) return;
    saved = true;
    put("zorvanix.sco", "OTH\r\n900\r\n3\r\nOLD\r\n500\r\n2\r\n");
  };
  play(3, 700);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(line(m, 32, 56, "OTH", kBlue));
  EXPECT_TRUE(line(m, 32, 64, "MIN", kBlue));
  EXPECT_TRUE(line(m, 32, 72, "OLD", kBlue));
  const std::string want = "OTH\r\n900\r\n3\r\nMIN\r\n700\r\n3\r\nOLD\r\n500\r\n2\r\n";
  EXPECT_EQ(get("zorvanix.sco").substr(0, want.size()), want);
}

TEST_F(Endgame, EqualResultGoesBelowAndPlaceTenIsLost) {
  table();
  keys({ch('n'), ch('e'), ch('w'), kEnter});
  play(7, 4000);  // equal to place 4
  std::vector<std::string> names;
  for (int p = 1; p <= 10; p++) names.push_back(game::hiname[1][p]);
  EXPECT_EQ(names, (std::vector<std::string>{"AA", "BB", "CC", "DD", "NEW", "EE", "FF", "GG", "HH",
                                             "II"}));
}

TEST_F(Endgame, DrainsAtMost21Keys) {
  // 15 keys wait (a full buffer), and one more is typed during each of polls 2 to 8: 21
  // are thrown away and 'Z', the last, stays for the initials.
  table();
  for (int i = 0; i < 15; i++) m.push_key(ch('q'));
  const char typed[] = "XXXXXXZ";
  host.on_wait = [&](pc::Machine& mm, pc::WaitKind kind, unsigned) {
    if (kind == pc::WaitKind::Poll && host.polls >= 2 && host.polls <= 8)
      mm.push_key(ch(typed[host.polls - 2]));
  };
  keys({ch('y'), kEnter, kEnter});
  play(11, 0);
  EXPECT_EQ(host.polls, 21);
  EXPECT_STREQ(game::hiname[1][1], "ZY ");
}

TEST_F(Endgame, TableNumbers) {
  table();
  struct Row {
    int progress, score;
    const char* percent;  // cells x 64..96
    const char* points;   // cells x 120..192
  } rows[] = {
      {20, 25000, " 100=", "     25000"},
      {0, 0, "   0=", "         0"},
      {-4, -7, "   0=", "         0"},  // what play cannot make is shown as 0
      {3000, 2147483647, "9999=", "2147483647"},
      {1999, 1000000000, "9995=", "1000000000"},
      {1, 9, "   5=", "         9"},
  };
  int p = 1;
  for (const Row& r : rows) {
    game::hip[1][p] = static_cast<game::i16>(r.progress);
    game::hi[1][p] = r.score;
    p++;
  }
  std::strcpy(game::hiname[1][7], "a\xff");  // from a hand-edited file: no glyphs for these
  keys({kEnter});
  play(1, 50);  // does not qualify: place 10 has progress 1 and more points
  EXPECT_TRUE(line(m, 32, 40, "MISSION 1 HIGH SCORES", kBlue));
  p = 1;
  for (const Row& r : rows) {
    int y = 48 + 8 * p;
    EXPECT_TRUE(line(m, 56, y, std::string(" ") + r.percent, kBlue)) << "place " << p;
    EXPECT_TRUE(line(m, 104, y, std::string("  ") + r.points, kBlue)) << "place " << p;
    p++;
  }
  EXPECT_TRUE(line(m, 32, 104, "   ", kBlue));
  EXPECT_TRUE(line(m, 32, 128, "JJ", kBlue));
  EXPECT_TRUE(line(m, 32, 136, std::string(40 - 4, ' '), kBlue));
  EXPECT_TRUE(line(m, 32, 144, "YOU    5=" + std::string(10, ' ') + "50", kBlue));
  EXPECT_TRUE(line(m, 32, 160, "PRESS ESCAPE TO QUIT", kBlue));
  EXPECT_TRUE(line(m, 32, 176, "PRESS ENTER TO CONTINUE", kBlue));
  for (int x = 0; x < 320; x += 8) EXPECT_TRUE(solidtile(m, x, 184, kBlue)) << x;
}

TEST_F(Endgame, EscapeEndsTheProgramAfterSaving) {
  table();
  keys({ch('x'), ext(pc::scan::kUp), ch(' '), kEscape, kEnter});
  int status = -2;
  try {
    play(0, 0);
  } catch (const pc::ProgramExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(m.graphics());
  EXPECT_EQ(host.keys.size(), 1u);  // the Enter after Escape is never read
  EXPECT_EQ(get("zorvanix.sco").substr(0, 4), "AA\r\n");
}

}  // namespace
