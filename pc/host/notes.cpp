/*
 * Keeps one timed text per note kind and turns the texts on show into a small image drawn over the
 * scaled picture. Text goes from show through texts into note_image, which wraps it, sizes a box
 * and stamps glyphs into one byte per pixel. That image then goes either to draw_notes, which
 * writes into a CPU surface, or to note_argb, which makes pixels for a GPU. Nothing expires by
 * itself: a note stays until expire is called with a late enough clock.
 */
#include "pc/host/notes.h"

#include <algorithm>

namespace pc::sdl {
namespace {

constexpr int kPictureW = 320, kPictureH = 200;
constexpr int kGlyph = 6;
constexpr int kAdvance = kGlyph + 1;  // a column between letters
constexpr int kLineHeight = kGlyph + 2;
constexpr int kPad = 3;     // round the text inside the box
constexpr int kMargin = 4;  // between the box and the picture's edges
// The + 1 is there because the last letter needs no gap after it: (320 - 8 - 6 + 1) / 7 = 43
// letters, whose box is 43 * 7 - 1 + 6 = 306 wide and fits the 312 between the margins.
constexpr std::size_t kMaxChars = (kPictureW - 2 * kMargin - 2 * kPad + 1) / kAdvance;
constexpr std::size_t kMaxLines = 5;

// The one character the game's font lacks that names need ("zorvanix-0001.png").
constexpr std::uint8_t kDash[kNoteGlyphBytes] = {
    0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0,  //
    0, 1, 1, 1, 1, 0,  //
    0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0,
};

const std::uint8_t* glyph(char c, const NoteFont& font) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  int slot = -1;
  // The range stops at ':' because the slots from ';' to '@' need not look like their characters;
  // a typed '>' is left out instead of coming out as a full stop.
  if ((c >= '0' && c <= ':') || (c >= 'A' && c <= 'Z')) slot = c - '0';
  // The font's own places for these three.
  if (c == '.') slot = '>' - '0';
  if (c == '%') slot = '=' - '0';
  if (c == '!') slot = '?' - '0';
  if (c == '-') return kDash;
  if (slot < 0) return nullptr;
  return font.glyphs + slot * kNoteGlyphBytes;
}

// The text in lines of at most kMaxChars, broken between words where it can be.
void wrap(const std::string& text, std::vector<std::string>* lines) {
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end;
    while (!word.empty()) {
      // Counts the space that will join the word to the line.
      const std::size_t used = line.empty() ? 0 : line.size() + 1;
      const std::size_t room = used >= kMaxChars ? 0 : kMaxChars - used;
      if (word.size() <= room) {
        line += (line.empty() ? "" : " ") + word;
        word.clear();
      } else if (line.empty()) {  // longer than a line: broken where it must be
        lines->push_back(word.substr(0, kMaxChars));
        word.erase(0, kMaxChars);
      } else {
        // The word is kept and tried again on the empty line. A word of 100 letters thus gives
        // lines of 43 and 43, and its last 14 stay open for the next word.
        lines->push_back(line);
        line.clear();
      }
    }
  }
  if (!line.empty()) lines->push_back(line);
}

}  // namespace

void Notes::show(NoteKind kind, const std::string& text, std::optional<std::uint64_t> until_ms) {
  Slot& slot = slots_[index(kind)];
  // A new deadline for the same text leaves the generation alone, as the image stays the same.
  if (slot.text != text) ++generation_;
  slot.text = text;
  // An empty slot must hold no deadline, or expire would report the end of a note that was not on
  // show.
  slot.until = text.empty() ? std::nullopt : until_ms;
}

bool Notes::expire(std::uint64_t now_ms) {
  bool ended = false;
  for (Slot& slot : slots_) {
    if (!slot.until || now_ms < *slot.until) continue;
    slot = Slot{};
    ended = true;
  }
  if (ended) ++generation_;
  return ended;
}

std::optional<std::uint64_t> Notes::next_end() const {
  std::optional<std::uint64_t> next;
  for (const Slot& slot : slots_)
    if (slot.until && (!next || *slot.until < *next)) next = slot.until;
  return next;
}

std::vector<std::string> Notes::texts() const {
  std::vector<std::string> texts;
  for (const Slot& slot : slots_)
    if (!slot.text.empty()) texts.push_back(slot.text);
  return texts;
}

NoteImage note_image(const std::vector<std::string>& texts, const NoteFont& font) {
  NoteImage img;
  if (!font.glyphs) return img;
  std::vector<std::string> lines;
  for (const std::string& text : texts) wrap(text, &lines);
  // Lines past the fifth are dropped from the end, so the later texts lose theirs first.
  if (lines.size() > kMaxLines) lines.resize(kMaxLines);
  if (lines.empty()) return img;
  std::size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  // One line of 6 letters gives a box of 47 x 12 at (136, 184).
  img.w = static_cast<int>(widest) * kAdvance - 1 + 2 * kPad;
  img.h = static_cast<int>(lines.size()) * kLineHeight - 2 + 2 * kPad;
  img.x = (kPictureW - img.w) / 2;
  img.y = kPictureH - kMargin - img.h;
  img.pixels.assign(static_cast<std::size_t>(img.w) * static_cast<std::size_t>(img.h),
                    NoteImage::kBox);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::string& line = lines[l];
    // Each line centred in the box.
    const int left = kPad + (static_cast<int>(widest - line.size()) * kAdvance) / 2;
    const int top = kPad + static_cast<int>(l) * kLineHeight;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const std::uint8_t* g = glyph(line[i], font);
      // A missing glyph still takes up its column, which is how spaces appear.
      if (!g) continue;
      const int gx = left + static_cast<int>(i) * kAdvance;
      for (int y = 0; y < kGlyph; ++y)
        for (int x = 0; x < kGlyph; ++x)
          if (g[y * kGlyph + x] != 0)
            img.pixels[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(img.w) +
                       static_cast<std::size_t>(gx + x)] = NoteImage::kInk;
    }
  }
  return img;
}

Area note_area(const NoteImage& img, int w, int h) {
  if (img.empty() || w <= 0 || h <= 0) return {};
  // The first output pixel whose top left corner lies at or past each edge.
  const auto edge = [](int at, int out, int picture) { return (at * out + picture - 1) / picture; };
  return Area{edge(img.x, w, kPictureW), edge(img.y, h, kPictureH),
              edge(img.x + img.w, w, kPictureW), edge(img.y + img.h, h, kPictureH)};
}

Area draw_notes(const NoteImage& img, int w, int h, std::uint32_t* out, std::ptrdiff_t pitch,
                std::uint32_t ink, std::uint32_t black) {
  const Area a = note_area(img, w, h);
  for (int oy = a.y0; oy < a.y1; ++oy) {
    const int sy = std::clamp(oy * kPictureH / h - img.y, 0, img.h - 1);
    auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out) + oy * pitch);
    for (int ox = a.x0; ox < a.x1; ++ox) {
      const int sx = std::clamp(ox * kPictureW / w - img.x, 0, img.w - 1);
      switch (img.at(sx, sy)) {
        case NoteImage::kInk:
          row[ox] = ink;
          break;
        case NoteImage::kBox:
          // This reads what is already in the surface, so the picture must be drawn afresh under
          // the box before each call; a second pass would take a channel from 200 to 100 and then
          // to 50.
          row[ox] = blend(row[ox], black, 128);
          break;
        default:
          break;
      }
    }
  }
  return a;
}

std::vector<std::uint32_t> note_argb(const NoteImage& img) {
  std::vector<std::uint32_t> argb(img.pixels.size());
  std::transform(img.pixels.begin(), img.pixels.end(), argb.begin(), [](std::uint8_t p) {
    return p == NoteImage::kInk ? 0xFFFFFFFFu : p == NoteImage::kBox ? 0x80000000u : 0u;
  });
  return argb;
}

}  // namespace pc::sdl
