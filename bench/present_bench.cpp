// The cost of one present of the desktop host: palette conversion, texture upload, copy and
// show, timed on pc::sdl::Video directly with a picture that changes every time.
//
//   zx_bench_present [--label TEXT] [--count N] [--scale N]
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/stats.h"
#include "pc/host/headless.h"
#include "pc/host/sdl/present_path.h"
#include "pc/host/sdl/sdl_host_impl.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  std::string label = "sdl";
  int count = 2000;
  int scale = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--label") label = argv[i + 1];
    if (a == "--count") count = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--scale") scale = std::atoi(argv[i + 1]);
  }
  const std::string measure = "one present (colours, upload, copy, show), " + label;
  const std::string target = "< 0.3 ms";

  std::string error;
  auto session = pc::sdl::Session::start(&error);
  std::unique_ptr<pc::sdl::Video> video;
  if (session) video = pc::sdl::Video::open(false, scale, &error);
  if (!video) {
    bench::row(measure, "not measured: " + error, target);
    return 0;
  }

  // A machine only for its video memory and palette; nothing waits on it.
  auto host = pc::make_headless_host(nullptr);
  pc::Machine m(*host);
  m.set_mode(0x13);
  std::array<std::uint8_t, 768> dac{};
  for (int c = 0; c < 256; ++c) {
    dac[c * 3] = static_cast<std::uint8_t>(c & 63);
    dac[c * 3 + 1] = static_cast<std::uint8_t>((c >> 2) & 63);
    dac[c * 3 + 2] = static_cast<std::uint8_t>(63 - (c & 63));
  }
  m.set_dac(0, 256, dac.data());
  std::uint8_t* vram = m.vram();
  for (int i = 0; i < pc::kScreenBytes; ++i) vram[i] = static_cast<std::uint8_t>(i * 7);

  using Clock = std::chrono::steady_clock;
  // Times `count` presents, each after `change` has altered the picture.
  auto timed = [&](auto change) {
    std::vector<double> ms;
    ms.reserve(count);
    for (int i = -20; i < count; ++i) {  // the first 20 warm up and are not kept
      SDL_PumpEvents();
      change(i);
      const auto t0 = Clock::now();
      video->present(m);
      const auto t1 = Clock::now();
      if (i >= 0) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return ms;
  };
  // A play frame: ten 14 x 8 sprites each move one pixel, and the score changes.
  const std::vector<double> play = timed([&](int i) {
    for (int k = 0; k < 10; ++k) {
      const int x = 20 + k * 28 + (i & 15), y = 20 + k * 15;
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 15; ++c) vram[(y + r) * 320 + x + c] = c == 0 ? 0 : 40 + k;
    }
    vram[3 * 320 + 60 + (i & 7)] ^= 0x0F;
  });
  // A whole new picture every time (a wipe or a new screen).
  const std::vector<double> full = timed([&](int i) {
    for (int p = 0; p < pc::kScreenBytes; ++p) vram[p] = static_cast<std::uint8_t>(p * 7 + i);
  });

  int w = 0, h = 0;
  SDL_GetWindowSize(video->window(), &w, &h);
  std::string how = "cpu path";
  if (video->path() == pc::sdl::PresentPath::Renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(SDL_GetRenderer(video->window()), &info);
    how = std::string(info.name ? info.name : "?") + " renderer";
  }
  const std::string where = how + ", " + std::to_string(w) + " x " + std::to_string(h) + ", " +
                            std::to_string(count) + " presents";
  const double mean = bench::mean(play);
  const double p99 = bench::percentile(play, 99);
  bench::row(measure + ", a play frame (" + where + ")",
             "mean " + bench::fmt("%.3f", mean) + " ms, p99 " + bench::fmt("%.3f", p99) + " ms (" +
                 bench::verdict(mean < 0.3 && p99 < 0.3) + ")",
             target);
  bench::row("for comparison: one present of a whole new picture, " + label,
             "mean " + bench::fmt("%.3f", bench::mean(full)) + " ms, p99 " +
                 bench::fmt("%.3f", bench::percentile(full, 99)) + " ms",
             "(none: wipes and new screens)");
  return 0;
}
