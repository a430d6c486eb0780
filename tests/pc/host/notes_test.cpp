// The host's notes over the picture: which are on show on a clock the test moves, and
// how their text is laid out and drawn at the picture's scale.
#include "pc/host/notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grf/grf.h"

namespace pc::sdl {
namespace {

const NoteFont kFont{grf::letters};

TEST(Notes, AppearLastExpireAndTheNewestReplaces) {
  Notes notes;
  EXPECT_EQ(notes.texts(), std::vector<std::string>{});
  EXPECT_EQ(notes.next_end(), std::nullopt);
  const auto start = notes.generation();
  // What is on show after each step, at the time given.
  struct Step {
    const char* what;
    std::uint64_t at;
    NoteKind kind;
    std::string text;  // shown at `at` (for `until`), or empty to let time pass
    std::optional<std::uint64_t> until;
    std::vector<std::string> shown;
    std::optional<std::uint64_t> next_end;
    bool changed;  // the generation moved on
  };
  using enum NoteKind;
  const std::vector<std::string> none;
  const Step steps[] = {
      {"a message appears", 1000, Message, "saved a.png", 3000, {"saved a.png"}, 3000, true},
      {"and lasts", 2999, Message, "", {}, {"saved a.png"}, 3000, false},
      {"a pause joins it, above",
       2999,
       Paused,
       "paused",
       {},
       {"paused", "saved a.png"},
       3000,
       true},
      {"the newest message replaces the old",
       2999,
       Message,
       "saved b.png",
       5000,
       {"paused", "saved b.png"},
       5000,
       true},
      {"the old one's end passes", 3000, Message, "", {}, {"paused", "saved b.png"}, 5000, false},
      {"the same text again only lasts longer",
       4000,
       Message,
       "saved b.png",
       6000,
       {"paused", "saved b.png"},
       6000,
       false},
      {"it expires at its end", 6000, Message, "", {}, {"paused"}, std::nullopt, true},
      {"the pause stays till cleared", 99999, Message, "", {}, {"paused"}, std::nullopt, false},
  };
  std::uint64_t generation = start;
  for (const Step& s : steps) {
    if (!s.text.empty()) notes.show(s.kind, s.text, s.until);
    notes.expire(s.at);
    EXPECT_EQ(notes.texts(), s.shown) << s.what;
    EXPECT_EQ(notes.next_end(), s.next_end) << s.what;
    EXPECT_EQ(notes.generation() != generation, s.changed) << s.what;
    generation = notes.generation();
  }
  EXPECT_EQ(notes.text(Paused), "paused");
  EXPECT_EQ(notes.text(Message), "");
  notes.clear(Paused);
  EXPECT_EQ(notes.texts(), none);
  EXPECT_NE(notes.generation(), generation);
  EXPECT_FALSE(notes.expire(1u << 30));  // nothing left to end
}

// The image's rows as text: '#' ink, '.' box, ' ' clear.
std::vector<std::string> rows(const NoteImage& img) {
  std::vector<std::string> out;
  for (int y = 0; y < img.h; ++y) {
    std::string row;
    for (int x = 0; x < img.w; ++x)
      row += img.at(x, y) == NoteImage::kInk ? '#' : img.at(x, y) == NoteImage::kBox ? '.' : ' ';
    out.push_back(row);
  }
  return out;
}

TEST(NoteImage, TheGamesGlyphsInABoxNearThePicturesFoot) {
  const NoteImage img = note_image({"i-1"}, kFont);
  // Three glyphs 7 apart, 3 pixels of box round them.
  ASSERT_EQ(img.w, 3 * 7 - 1 + 6);
  ASSERT_EQ(img.h, 6 + 6);
  EXPECT_EQ(img.x, (320 - img.w) / 2);
  EXPECT_EQ(img.y + img.h, 196);
  const auto r = rows(img);
  for (int y : {0, 1, 2, 9, 10, 11}) EXPECT_EQ(r[y], std::string(img.w, '.')) << y;
  // Lower case is drawn in capitals: the game's I, the port's dash, the game's 1.
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(r[3 + y][3 + x] == '#', grf::letters[('I' - '0') * 36 + y * 6 + x] != 0);
      EXPECT_EQ(r[3 + y][17 + x] == '#', grf::letters[('1' - '0') * 36 + y * 6 + x] != 0);
    }
  }
  EXPECT_EQ(r[6].substr(10, 6), ".####.");
  EXPECT_EQ(img.pixels.size(), static_cast<std::size_t>(img.w * img.h));
}

TEST(NoteImage, PunctuationTheFontHasAndWhatItLacks) {
  const auto glyph_of = [](const std::string& text) {
    const NoteImage img = note_image({text}, kFont);
    std::string g;
    for (int y = 3; y < 9; ++y)
      for (int x = 3; x < 9; ++x) g += img.at(x, y) == NoteImage::kInk ? '#' : '.';
    return g;
  };
  const auto font = [](char slot) {
    std::string g;
    for (int i = 0; i < 36; ++i) g += grf::letters[(slot - '0') * 36 + i] ? '#' : '.';
    return g;
  };
  EXPECT_EQ(glyph_of("."), font('>'));  // the font's full stop
  EXPECT_EQ(glyph_of("%"), font('='));  // its percent sign
  EXPECT_EQ(glyph_of("!"), font('?'));  // its exclamation mark
  EXPECT_EQ(glyph_of(":"), font(':'));
  const std::string blank(36, '.');
  for (const char* lacking : {"'", "(", ">", "=", "?", "@", "/", "\x7f", "\xc3"})
    EXPECT_EQ(glyph_of(std::string(lacking) + "A"), blank) << lacking;
}

TEST(NoteImage, LongNotesBreakBetweenWordsAndNothingWithoutAFont) {
  EXPECT_TRUE(note_image({"paused"}, NoteFont{}).empty());
  EXPECT_TRUE(note_image({}, kFont).empty());
  EXPECT_TRUE(note_image({"   "}, kFont).empty());
  // 43 characters fit on a line; one more moves the last word down.
  const std::string full(43, 'A');
  EXPECT_EQ(note_image({full}, kFont).h, 12);
  EXPECT_EQ(note_image({full}, kFont).w, 43 * 7 + 5);
  const NoteImage two = note_image({std::string(40, 'A') + " BCD"}, kFont);
  EXPECT_EQ(two.h, 2 * 8 - 2 + 6);
  EXPECT_EQ(two.w, 40 * 7 + 5);
  for (int y : {9, 10}) EXPECT_EQ(rows(two)[y].find('#'), std::string::npos) << y;  // the gap
  EXPECT_NE(rows(two)[11].find('#'), std::string::npos);
  // A word longer than a line is broken where it must be; two notes take a line each;
  // at most five lines.
  EXPECT_EQ(note_image({std::string(50, 'A')}, kFont).h, 2 * 8 + 4);
  EXPECT_EQ(note_image({"paused", "saved"}, kFont).h, 2 * 8 + 4);
  EXPECT_EQ(note_image({std::string(43 * 9, 'A')}, kFont).h, 5 * 8 + 4);
  EXPECT_GE(two.x, 4);
  EXPECT_LE(note_image({full}, kFont).x + note_image({full}, kFont).w, 316);
}

TEST(NoteImage, DrawnAtThePicturesScaleOverWhatIsThere) {
  const NoteImage img = note_image({"I"}, kFont);
  // The picture drawn 3 x 3.6 times (960 x 720).
  constexpr int kW = 960, kH = 720;
  std::vector<std::uint32_t> out(kW * kH, 0x00808080u);
  const Area a = draw_notes(img, kW, kH, out.data(), kW * 4, 0x00FFFFFFu, 0);
  EXPECT_EQ(a, note_area(img, kW, kH));
  EXPECT_EQ(a.x0, (img.x * kW + 319) / 320);
  EXPECT_EQ(a.x1, ((img.x + img.w) * kW + 319) / 320);
  EXPECT_EQ(a.y0, (img.y * kH + 199) / 200);
  EXPECT_EQ(a.y1, ((img.y + img.h) * kH + 199) / 200);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t p = out[static_cast<std::size_t>(y * kW + x)];
      const bool inside = x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1;
      if (!inside) {
        ASSERT_EQ(p, 0x00808080u) << x << ", " << y;
        continue;
      }
      // Each output pixel shows the note's pixel under its top left corner.
      const std::uint8_t want = img.at(x * 320 / kW - img.x, y * 200 / kH - img.y);
      ASSERT_EQ(p, want == NoteImage::kInk ? 0x00FFFFFFu : 0x00404040u) << x << ", " << y;
    }
  // The same look for a GPU: ink opaque white, the box black at half opacity.
  const auto argb = note_argb(img);
  ASSERT_EQ(argb.size(), img.pixels.size());
  EXPECT_EQ(argb[0], 0x80000000u);
  EXPECT_EQ(argb[static_cast<std::size_t>(3 * img.w + 3)], 0xFFFFFFFFu);  // I's top left
  EXPECT_EQ(note_area(NoteImage{}, kW, kH), Area{});
}

}  // namespace
}  // namespace pc::sdl
