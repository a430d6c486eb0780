// Short notes for the player that a host draws over the picture (paused, a screenshot's
// name, a run that cannot save): which are on show and until when on the host's clock, and
// their text as a small image in the picture's own pixels. Never in video memory, so what
// the game shows, its screenshots and its demos stay exact. No SDL here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/host/cpu_scaler.h"

namespace pc::sdl {

// 6 x 6 glyphs of 36 bytes each (0: no ink) for the characters '0'..'Z' in order, as the
// game's own font has them: there '=' is a percent sign, '>' a full stop and '?' an
// exclamation mark. Without glyphs no note is drawn.
struct NoteFont {
  const std::uint8_t* glyphs = nullptr;
};
inline constexpr int kNoteGlyphs = 43;
inline constexpr int kNoteGlyphBytes = 36;

// What a note is about. Each kind shows at most one note, the newest; they are drawn in
// this order, one under the other.
enum class NoteKind { Paused, Message };
inline constexpr int kNoteKinds = 2;

class Notes {
 public:
  // Shows text for its kind in place of that kind's note, until the host's clock reaches
  // until_ms (nullopt: until it is cleared). Empty text clears.
  void show(NoteKind kind, const std::string& text, std::optional<std::uint64_t> until_ms);
  void clear(NoteKind kind) { show(kind, std::string(), std::nullopt); }
  // Ends the notes whose time is over at now_ms. True when any ended.
  bool expire(std::uint64_t now_ms);
  // When the next note ends, if one is to end.
  std::optional<std::uint64_t> next_end() const;
  // The kind's note on show, or empty.
  const std::string& text(NoteKind kind) const { return slots_[index(kind)].text; }
  // The notes on show, in the order drawn.
  std::vector<std::string> texts() const;
  // Moves on whenever what is on show changes.
  std::uint64_t generation() const { return generation_; }

 private:
  struct Slot {
    std::string text;
    std::optional<std::uint64_t> until;
  };
  static std::size_t index(NoteKind kind) { return static_cast<std::size_t>(kind); }
  std::array<Slot, kNoteKinds> slots_;
  std::uint64_t generation_ = 0;
};

// The notes as a picture of their own, placed at (x, y) in the 320 x 200 picture, centred
// near its foot: a dark box with the text in it, long notes broken between words. Each
// pixel is one of the values below.
struct NoteImage {
  enum : std::uint8_t { kClear = 0, kBox = 1, kInk = 2 };
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<std::uint8_t> pixels;  // w * h, row by row
  bool empty() const { return w == 0 || h == 0; }
  std::uint8_t at(int px, int py) const {
    return pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(w) +
                  static_cast<std::size_t>(px)];
  }
  friend bool operator==(const NoteImage&, const NoteImage&) = default;
};
// Lower case is drawn in capitals; a character the font lacks is left out (a space).
NoteImage note_image(const std::vector<std::string>& texts, const NoteFont& font);

// The output pixels the image covers when the picture is drawn w x h pixels large: each
// shows the note's pixel under its top left corner, so the note is as sharp as the game's.
Area note_area(const NoteImage& img, int w, int h);

// Draws the image over a picture drawn w x h pixels large at out (pitch in bytes), 32-bit
// pixels with 8-bit channels: the box halves what is under it towards black, the ink is
// the ink pixel. Returns the area drawn, as note_area.
Area draw_notes(const NoteImage& img, int w, int h, std::uint32_t* out, std::ptrdiff_t pitch,
                std::uint32_t ink, std::uint32_t black);

// The image as 0xAARRGGBB pixels for a GPU to blend: the ink opaque white, the box black at
// half opacity, the rest clear. The same look as draw_notes.
std::vector<std::uint32_t> note_argb(const NoteImage& img);

}  // namespace pc::sdl
