/*
 * Checks the path from a palette-indexed picture to 32-bit output pixels, from the arithmetic up
 * to a real window surface. The tap and blend tests pin down the numbers, the scaler tests compare
 * rendered images with a reference in doubles and with each other, and the area tests join
 * changed_areas, cover and render into a partial redraw that must equal a full one. The fixture
 * then repeats that comparison through Video and Machine on SDL's dummy driver. Random input comes
 * from generators with fixed seeds, so the order of draws within a test is part of its input.
 */
#include "pc/host/cpu_scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "pc/host/sdl/present_path.h"
#include "pc/host/sdl/sdl_host_impl.h"
#include "pc/platform.h"
#include "tests/support/test_host.h"

namespace pc::sdl {
namespace {

using Picture = std::vector<std::uint8_t>;
using Colours = std::array<std::uint32_t, 256>;

Picture random_picture(std::mt19937& rng) {
  Picture p(kScreenBytes);
  for (auto& b : p) b = static_cast<std::uint8_t>(rng() & 0xFF);
  return p;
}

// The top byte is 0xFF in each entry, so a drawn pixel can be told from both fill values used for
// images, whose top bytes are 0x12 and 0xDE.
Colours random_colours(std::mt19937& rng) {
  Colours c;
  for (auto& v : c) v = 0xFF000000u | (rng() & 0xFFFFFFu);
  return c;
}

// An output image as the scaler draws it, with a row pitch wider than the picture.
struct Image {
  // stride counts pixels, not bytes, and must stay declared before px, because px is sized from it
  // and members are initialised in declaration order. The three spare pixels in each row expose
  // code that takes the width for the pitch.
  int w, h, stride;
  std::vector<std::uint32_t> px;
  Image(int w_, int h_, std::uint32_t fill = 0x12345678u)
      : w(w_), h(h_), stride(w_ + 3), px(static_cast<std::size_t>(stride) * h_, fill) {}
  std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * stride + x]; }
  // In bytes, as the scaler takes it: a width of 1280 gives 1283 * 4 = 5132.
  std::ptrdiff_t pitch() const { return stride * 4; }
};

void render(Scaler& s, const Picture& p, const Colours& c, Image& img, Area a) {
  s.render(p.data(), c, img.px.data(), img.pitch(), a);
}

void render_all(Scaler& s, const Picture& p, const Colours& c, Image& img) {
  render(s, p, c, img, Area{0, 0, img.w, img.h});
}

// Configures the scaler with the prescale chosen for a rectangle of the same size at the origin.
// MatchesSmoothScalingOfTheSharpImage asks prescale_for again with that rectangle, so the two must
// stay alike.
Scaler scaler_for(int w, int h) {
  Scaler s;
  s.configure(w, h, prescale_for(Rect{0, 0, w, h}));
  return s;
}

TEST(ScalerTaps, IntegerScalesAreExactCopies) {
  for (int src : {320, 200}) {
    for (int k = 1; k <= 6; ++k) {
      SCOPED_TRACE(testing::Message() << src << " x " << k);
      const auto taps = make_taps(src * k, src, k);
      ASSERT_EQ(taps.size(), static_cast<std::size_t>(src * k));
      // With the prescale equal to the scale, output pixel i reads source pixel i / k alone: at k
      // = 3, pixel 7 gives {2, 2, 0}. Any weight other than 0 would blur a whole-number scale.
      for (int i = 0; i < src * k; ++i) EXPECT_EQ(taps[i], (Tap{i / k, i / k, 0})) << i;
    }
  }
}

TEST(ScalerTaps, OtherScalesBlendOnlyAtPixelBoundaries) {
  struct Case {
    int out, src, factor;
  };
  const Case cases[] = {
      {960, 200, 5},    // 1280 x 960: rows
      {1440, 320, 5},   // 1920 x 1080: columns
      {1080, 200, 6},   //              rows
      {750, 200, 4},    // 1000 x 750
      {300, 320, 1},    // smaller than the picture
      {6000, 320, 16},  // larger than the largest prescale: magnified smoothly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.out << " from " << c.src << " x " << c.factor);
    const auto taps = make_taps(c.out, c.src, c.factor);
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(c.out));
    int blends = 0;
    for (int i = 0; i < c.out; ++i) {
      const Tap& t = taps[i];
      ASSERT_GE(t.i0, 0);
      ASSERT_LT(t.i1, c.src);
      ASSERT_GE(t.w, 0);
      ASSERT_LT(t.w, 256);
      // A pure copy names the same source pixel twice and a blend names two neighbours. This and
      // the range checks above keep i1 inside the picture even at its last pixel.
      if (t.w == 0) {
        EXPECT_EQ(t.i1, t.i0) << i;
      } else {
        EXPECT_EQ(t.i1, t.i0 + 1) << i;
        ++blends;
      }
      if (i == 0) continue;
      const Tap& p = taps[i - 1];
      EXPECT_GE(t.i0, p.i0) << i;
      // Across one boundary the second pixel's weight only grows.
      if (t.w != 0 && p.w != 0 && p.i0 == t.i0) {
        // i0 is the same for both taps here, so the weight is measured from the same pixel. A drop
        // would make a gradient run backwards across the edge.
        EXPECT_GE(t.w, p.w) << i;
      }
    }
    // With factor 1 nothing is magnified before the smooth step, so 300 pixels from 320 may blend
    // nearly everywhere and the limit does not apply.
    if (c.factor > 1) {
      EXPECT_LT(blends, c.out / 2);
    }
    // The output ends on the picture's edges.
    EXPECT_EQ(taps.front().i0, 0);
    // The last output pixel must reach the last source pixel, either as a copy through i0 or as
    // the second half of a blend through i1.
    EXPECT_EQ(taps.back().w == 0 ? taps.back().i0 : taps.back().i1, c.src - 1);
  }
}

// The reference: a nearest-magnified image sampled bilinearly at pixel centres, in doubles.
double reference_channel(const Picture& p, const Colours& c, int w, int h, Prescale ps, int x,
                         int y, int shift) {
  // Maps the centre of output pixel i to texel space and returns the two texels around it, with f
  // the share of the second. For 960 rows from 200 * 5 = 1000 texels, row 4 gives u = 4.5 * 1000 /
  // 960 - 0.5 = 4.1875, so texels 4 and 5 with f = 0.1875. The clamp repeats the edge texel where
  // u falls outside, as it does below 0 when there are fewer texels than output pixels.
  const auto sample = [](int i, int out, int texels, int* t0, int* t1, double* f) {
    const double u = (i + 0.5) * texels / out - 0.5;
    const double fl = std::floor(u);
    *f = u - fl;
    *t0 = std::clamp(static_cast<int>(fl), 0, texels - 1);
    *t1 = std::clamp(static_cast<int>(fl) + 1, 0, texels - 1);
  };
  int x0, x1, y0, y1;
  double fx, fy;
  sample(x, w, kScreenWidth * ps.a, &x0, &x1, &fx);
  sample(y, h, kScreenHeight * ps.b, &y0, &y1, &fy);
  // Nearest magnification is done by the integer division: with ps.b = 5, texel rows 0 to 4 all
  // read picture row 0. In the example above texels 4 and 5 therefore blend rows 0 and 1, while
  // two texels of the same row give its plain colour.
  const auto texel = [&](int tx, int ty) {
    const int idx = p[(ty / ps.b) * kScreenWidth + tx / ps.a];
    return static_cast<double>(c[idx] >> shift & 0xFF);
  };
  const double top = texel(x0, y0) * (1 - fx) + texel(x1, y0) * fx;
  const double bottom = texel(x0, y1) * (1 - fx) + texel(x1, y1) * fx;
  return top * (1 - fy) + bottom * fy;
}

TEST(Scaler, MatchesSmoothScalingOfTheSharpImage) {
  std::mt19937 rng(11);
  const Picture p = random_picture(rng);
  const Colours c = random_colours(rng);
  for (const auto& [w, h] : {std::pair{1280, 960}, {1440, 1080}, {1000, 750}, {333, 250}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Scaler s = scaler_for(w, h);
    Image img(w, h);
    render_all(s, p, c, img);
    const Prescale ps = prescale_for(Rect{0, 0, w, h});
    int worst = 0;
    for (int i = 0; i < 4000; ++i) {
      const int x = static_cast<int>(rng() % w), y = static_cast<int>(rng() % h);
      // An Image starts with 0x12 in the top byte, so this also catches a pixel that was not drawn
      // at all.
      EXPECT_EQ(img.at(x, y) >> 24, 0xFFu);
      for (int shift : {0, 8, 16}) {
        const double want = reference_channel(p, c, w, h, ps, x, y, shift);
        const int got = static_cast<int>(img.at(x, y) >> shift & 0xFF);
        // Rounded up, so a difference of 2.1 counts as 3 and fails. The allowance of 2 is for the
        // whole-number weights and channels of the scaler against the doubles of the reference.
        worst = std::max(worst, static_cast<int>(std::ceil(std::abs(got - want))));
      }
    }
    EXPECT_LE(worst, 2);
  }
}

// The weight is the second colour's share out of 256. At 128, 255 * 128 / 256 = 127.5 comes out as
// 0x80, and at 255 the result is 254, so the second colour is not quite reached. Equal colours
// must survive every weight tested, top byte included, or flat surfaces would change shade at
// pixel boundaries.
TEST(Scaler, BlendIsExactAtTheEndsAndKeepsEqualColours) {
  EXPECT_EQ(blend(0xFF102030u, 0xFFF0E0D0u, 0), 0xFF102030u);
  EXPECT_EQ(blend(0xFF000000u, 0xFFFFFFFFu, 128), 0xFF808080u);
  EXPECT_EQ(blend(0xFF000000u, 0xFFFFFFFFu, 255), 0xFFFEFEFEu);
  for (std::uint32_t v : {0xFF000000u, 0xFFFFFFFFu, 0xFF7F3A01u, 0x00C0FFEEu})
    for (int w : {1, 77, 128, 255}) EXPECT_EQ(blend(v, v, w), v) << std::hex << v << " " << w;
}

TEST(Scaler, RegionDrawsExactlyTheFullPictureThere) {
  std::mt19937 rng(5);
  const Picture p = random_picture(rng);
  const Colours c = random_colours(rng);
  for (const auto& [w, h] : {std::pair{1280, 960}, {1000, 750}, {640, 480}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Scaler s = scaler_for(w, h);
    Image full(w, h);
    render_all(s, p, c, full);
    // One pixel, the bottom right corner, an inner part whose edges ignore the pixel grid, and an
    // area that reaches outside the image and has to be clipped to it.
    for (const Area a : {Area{0, 0, 1, 1}, Area{w - 37, h - 11, w, h}, Area{101, 55, 420, 318},
                         Area{-20, -20, 40, 5000}}) {
      Image part(w, h, 0xDEADBEEFu);
      render(s, p, c, part, a);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Areas are half open, with x1 and y1 outside. Pixels beyond the area must keep the
          // marker, so drawing too much fails just as drawing too little does.
          const bool inside = x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1;
          ASSERT_EQ(part.at(x, y), inside ? full.at(x, y) : 0xDEADBEEFu) << x << "," << y;
        }
    }
  }
}

// Changes to a picture: a few sprite-sized blocks, lone pixels, a whole row.
void scribble(Picture& p, std::mt19937& rng, int kind) {
  const auto at = [&](int x, int y) -> std::uint8_t& { return p[y * kScreenWidth + x]; };
  switch (kind) {
    case 0:
      for (int n = 0; n < 6; ++n) {
        // The largest starts are 305 and 191, so a block of 14 x 8 ends at column 318 and row 198
        // at most and stays inside the picture.
        const int x0 = static_cast<int>(rng() % 306), y0 = static_cast<int>(rng() % 192);
        for (int y = y0; y < y0 + 8; ++y)
          for (int x = x0; x < x0 + 14; ++x) at(x, y) = static_cast<std::uint8_t>(rng());
      }
      break;
    case 1:
      // Two hits on one pixel cancel out, since XOR with 0x55 twice restores it. The two corners
      // set below still differ whatever happened here: one hit there leaves 0x55 ^ 1 = 0x54, none
      // or two leave 1.
      for (int n = 0; n < 40; ++n) at(rng() % kScreenWidth, rng() % kScreenHeight) ^= 0x55;
      at(0, 0) ^= 1;
      at(319, 199) ^= 1;
      break;
    case 2:
      for (int x = 0; x < kScreenWidth; ++x) at(x, 100) ^= 0x0F;
      break;
    default:  // every other row: more bands than there are areas
      // Fifty rows from 0 to 196 get one changed pixel each, with three untouched rows between
      // neighbours.
      for (int y = 0; y < kScreenHeight; y += 4) at(rng() % kScreenWidth, y) ^= 0x33;
      break;
  }
}

TEST(ChangedAreas, NoneForTheSamePictureAndFewForScatteredChanges) {
  std::mt19937 rng(3);
  Picture a = random_picture(rng);
  std::array<Area, kMaxChangedAreas> out;
  EXPECT_EQ(changed_areas(a.data(), a.data(), out), 0);
  Picture b = a;
  // The pixels at (30, 57) and (33, 58) are near enough to share one area, whose ends lie one past
  // the last change: 34 and 59. The change in column 319 checks that an end of 320 is allowed.
  b[57 * kScreenWidth + 30] ^= 1;
  b[58 * kScreenWidth + 33] ^= 1;
  b[57 * kScreenWidth + 200] ^= 1;  // same rows, far off: an area of its own
  b[150 * kScreenWidth + 319] ^= 1;
  ASSERT_EQ(changed_areas(a.data(), b.data(), out), 3);
  EXPECT_EQ(out[0], (Area{30, 57, 34, 59}));
  EXPECT_EQ(out[1], (Area{200, 57, 201, 58}));
  EXPECT_EQ(out[2], (Area{319, 150, 320, 151}));
  // A shape that reaches two areas from below makes them one.
  Picture c = a;
  // Row 20 alone holds two separate spots at columns 10 and 60. Row 21 then fills the span between
  // them, so the areas already begun have to be joined.
  for (int x : {10, 60}) c[20 * kScreenWidth + x] ^= 1;
  for (int x = 10; x <= 60; ++x) c[21 * kScreenWidth + x] ^= 1;
  ASSERT_EQ(changed_areas(a.data(), c.data(), out), 1);
  EXPECT_EQ(out[0], (Area{10, 20, 61, 22}));
}

// Draws the old picture, then only the covered areas of the new one on top, and expects the result
// of drawing the new picture from nothing.
TEST(ChangedAreas, IncrementalDrawingEqualsAFullRedraw) {
  std::mt19937 rng(42);
  const Colours c = random_colours(rng);
  for (const auto& [w, h] : {std::pair{1280, 960}, {1440, 1080}, {960, 720}, {333, 250}}) {
    Scaler s = scaler_for(w, h);
    for (int kind = 0; kind < 4; ++kind) {
      SCOPED_TRACE(testing::Message() << w << " x " << h << ", change " << kind);
      Picture before = random_picture(rng);
      Picture now = before;
      scribble(now, rng, kind);
      Image shown(w, h);
      render_all(s, before, c, shown);
      std::array<Area, kMaxChangedAreas> areas;
      const int n = changed_areas(before.data(), now.data(), areas);
      ASSERT_GT(n, 0);
      std::int64_t drawn = 0;
      for (int i = 0; i < n; ++i) {
        // cover turns an area of the picture into the output pixels it influences. These include
        // pixels that blend a changed source pixel with an unchanged neighbour; if they were left
        // out, old colours would stay along the edges.
        const Area o = s.cover(areas[i]);
        render(s, now, c, shown, o);
        drawn += static_cast<std::int64_t>(o.x1 - o.x0) * (o.y1 - o.y0);
      }
      Image want(w, h);
      render_all(s, now, c, want);
      // Compares the whole buffers, so the spare pixels at the row ends are included.
      ASSERT_EQ(shown.px, want.px);
      // Small scattered changes must save at least half the work. Overlapping areas count twice in
      // drawn, and the other two kinds carry no such limit.
      if (kind == 0 || kind == 1) {
        EXPECT_LT(drawn, static_cast<std::int64_t>(w) * h / 2);
      }
    }
  }
}

// The rows fix an order of precedence. A cpu or gpu in zx, in either letter case, beats everything
// else, even gpu on the dummy driver without DRI. An unknown word warns and leaves the choice to
// the remaining inputs, so "fast" ends as Renderer on x11 and Cpu on dummy. A missing DRI leads to
// Cpu on Linux, while the Windows row without it keeps Renderer.
TEST(PresentPath, ChosenFromTheEnvironment) {
  struct Case {
    const char* zx;
    const char* render;
    const char* video;
    const char* libgl;
    bool on_linux, dri;
    PresentPath want;
    bool warns;
  };
  using P = PresentPath;
  const Case cases[] = {
      {nullptr, nullptr, "x11", nullptr, true, true, P::Renderer, false},
      {nullptr, nullptr, "wayland", nullptr, true, false, P::Cpu, false},  // no /dev/dri
      {nullptr, nullptr, "windows", nullptr, false, false, P::Renderer, false},
      {nullptr, "software", "x11", nullptr, true, true, P::Cpu, false},
      {nullptr, "SOFTWARE", "x11", nullptr, true, true, P::Cpu, false},
      {nullptr, "opengl", "x11", nullptr, true, true, P::Renderer, false},
      {nullptr, nullptr, "dummy", nullptr, true, true, P::Cpu, false},
      {nullptr, nullptr, "offscreen", nullptr, true, true, P::Cpu, false},
      {nullptr, nullptr, "x11", "1", true, true, P::Cpu, false},
      {nullptr, nullptr, "x11", "true", true, true, P::Cpu, false},
      {nullptr, nullptr, "x11", "0", true, true, P::Renderer, false},
      {nullptr, nullptr, "x11", "", true, true, P::Renderer, false},
      {"cpu", nullptr, "x11", nullptr, true, true, P::Cpu, false},
      {"GPU", nullptr, "dummy", "1", true, false, P::Renderer, false},
      {"gpu", "software", "x11", nullptr, true, true, P::Renderer, false},
      {"fast", nullptr, "x11", nullptr, true, true, P::Renderer, true},
      {"fast", nullptr, "dummy", nullptr, true, true, P::Cpu, true},
      {"", nullptr, "dummy", nullptr, true, true, P::Cpu, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.zx ? c.zx : "-") << " " << (c.render ? c.render : "-") << " " << c.video
                 << " " << (c.libgl ? c.libgl : "-") << " " << c.on_linux << c.dri);
    const PresentChoice got =
        choose_present_path(PresentInputs{c.zx, c.render, c.video, c.libgl, c.on_linux, c.dri});
    EXPECT_EQ(got.path, c.want);
    EXPECT_EQ(!got.warning.empty(), c.warns) << got.warning;
  }
}

// The CPU path through a real (dummy) window: the surface shows the picture, and what a
// small change redraws leaves the same surface as a full redraw.
class CpuVideoTest : public testing::Test {
 protected:
  void SetUp() override {
    pc::platform::set_environment("SDL_VIDEODRIVER", "dummy", false);
    // Copied before the variable is replaced and before the first assertion that can end SetUp.
    // TearDown runs even after such a failure, so it can put the caller's value back.
    if (const char* p = std::getenv("ZX_PRESENT")) saved_present_ = p;
    pc::platform::set_environment("ZX_PRESENT", "cpu", true);  // whatever the caller asked for
    std::string error;
    session_ = Session::start(&error);
    ASSERT_TRUE(session_) << error;
    video_ = Video::open(false, 2, &error);
    ASSERT_TRUE(video_) << error;
    host_ = std::make_unique<zxtest::TestHost>();  // only video memory and palette are used
    m_ = std::make_unique<Machine>(*host_);
    m_->set_mode(0x13);
    std::array<std::uint8_t, kPaletteBytes> dac{};
    // DAC levels have six bits, hence the % 64. Entry c takes its red, green and blue from bytes c
    // * 3 to c * 3 + 2, which the expected colours in the first test recompute.
    for (int i = 0; i < kPaletteBytes; ++i) dac[i] = static_cast<std::uint8_t>(i * 5 % 64);
    m_->set_dac(0, 256, dac.data());
  }
  // Returns a copy, since a later present draws into the window's surface again. It steps by the
  // pitch in bytes and takes only w pixels a row, so padding does not enter the comparison.
  std::vector<std::uint32_t> surface() const {
    SDL_Surface* s = SDL_GetWindowSurface(video_->window());
    std::vector<std::uint32_t> px;
    for (int y = 0; y < s->h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
      px.insert(px.end(), row, row + s->w);
    }
    return px;
  }

  void TearDown() override {
    if (saved_present_)
      pc::platform::set_environment("ZX_PRESENT", saved_present_->c_str(), true);
    else
      pc::platform::unset_environment("ZX_PRESENT");
  }

  // Empty means the variable was not set, in which case TearDown removes it instead of setting it.
  std::optional<std::string> saved_present_;
  // Destruction runs in reverse order: the machine goes before the host it refers to, and the
  // video before its session. Keep the declarations in this order.
  std::unique_ptr<Session> session_;
  std::unique_ptr<Video> video_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<Machine> m_;
};

TEST_F(CpuVideoTest, SmallChangesRedrawLittleAndMatchAFullRedraw) {
  ASSERT_EQ(video_->path(), PresentPath::Cpu);  // the dummy driver has no GPU
  std::mt19937 rng(9);
  std::uint8_t* vram = m_->vram();
  for (int i = 0; i < kScreenBytes; ++i) vram[i] = static_cast<std::uint8_t>(rng());
  video_->present(*m_);
  SDL_Surface* s = SDL_GetWindowSurface(video_->window());
  ASSERT_TRUE(s);
  EXPECT_EQ(video_->last_drawn_pixels(), static_cast<std::uint64_t>(s->w) * s->h);
  // 640 x 480: two by two pixels of the picture, exactly; colour c shows as c's DAC entry.
  ASSERT_EQ(s->w, 640);
  // The top left output pixel lies wholly inside picture pixel 0, so no blending touches its
  // colour.
  const Uint32 p = static_cast<const Uint32*>(s->pixels)[0];
  Uint8 r, g, b;
  SDL_GetRGB(p, s->format, &r, &g, &b);
  const int c = vram[0];
  // For c = 10 red is byte 30: 150 % 64 = 22, and 22 * 255 / 63 = 89 in whole numbers.
  EXPECT_EQ(r, (c * 3 * 5 % 64) * 255 / 63);
  EXPECT_EQ(g, ((c * 3 + 1) * 5 % 64) * 255 / 63);
  EXPECT_EQ(b, ((c * 3 + 2) * 5 % 64) * 255 / 63);

  EXPECT_FALSE(video_->needs_present(*m_));
  // Five lone pixels, among them the first and the last of the picture. XOR with a nonzero value
  // guarantees that each one changes.
  for (int at : {0, 10 * 320 + 5, 50 * 320 + 300, 120 * 320 + 17, 199 * 320 + 319})
    vram[at] ^= 0x21;
  EXPECT_TRUE(video_->needs_present(*m_));
  video_->present(*m_);
  EXPECT_GT(video_->last_drawn_pixels(), 0u);
  // Fewer than 16 output pixels for each changed one, 80 in all, against 307200 for the whole
  // surface.
  EXPECT_LT(video_->last_drawn_pixels(), 5u * 16u);
  // Has to be taken before invalidate, as the full redraw below overwrites the same surface.
  const auto incremental = surface();
  video_->invalidate();
  video_->present(*m_);
  EXPECT_EQ(video_->last_drawn_pixels(), static_cast<std::uint64_t>(s->w) * s->h);
  EXPECT_EQ(surface(), incremental);
}

TEST_F(CpuVideoTest, PaletteAndModeChangesRedrawEverything) {
  video_->present(*m_);
  EXPECT_FALSE(video_->needs_present(*m_));
  const std::uint8_t white[3] = {63, 63, 63};
  // Only the palette changes here and video memory stays as it was, so comparing pixels alone
  // would find nothing to draw.
  m_->set_dac(0, 1, white);
  ASSERT_TRUE(video_->needs_present(*m_));
  video_->present(*m_);
  SDL_Surface* s = SDL_GetWindowSurface(video_->window());
  const std::uint64_t all = static_cast<std::uint64_t>(s->w) * s->h;
  EXPECT_EQ(video_->last_drawn_pixels(), all);
  Uint8 r, g, b;
  SDL_GetRGB(static_cast<const Uint32*>(s->pixels)[0], s->format, &r, &g, &b);
  EXPECT_EQ(r + g + b, 3 * 255);
  // The earlier present left white at the top left, so the zero sum below shows that the mode
  // change really repainted it.
  m_->set_mode(0x03);
  ASSERT_TRUE(video_->needs_present(*m_));
  video_->present(*m_);
  EXPECT_EQ(video_->last_drawn_pixels(), all);
  SDL_GetRGB(static_cast<const Uint32*>(s->pixels)[0], s->format, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0);  // text mode shows black
}

TEST_F(CpuVideoTest, ANewSurfaceIsDrawnWholeAndNothingNewDrawsNothing) {
  video_->present(*m_);
  video_->present(*m_);
  EXPECT_EQ(video_->last_drawn_pixels(), 0u);  // the same picture on the same surface
  SDL_SetWindowSize(video_->window(), 800, 600);
  video_->present(*m_);
  // Fetched again because SDL invalidates the old surface pointer when the window is resized. The
  // new surface holds nothing of the picture, so it needs a whole draw although the picture is
  // unchanged.
  SDL_Surface* s = SDL_GetWindowSurface(video_->window());
  ASSERT_TRUE(s);
  ASSERT_EQ(s->w, 800);
  EXPECT_EQ(video_->last_drawn_pixels(), 800u * 600u);
  video_->present(*m_);
  EXPECT_EQ(video_->last_drawn_pixels(), 0u);
}

}  // namespace
}  // namespace pc::sdl
