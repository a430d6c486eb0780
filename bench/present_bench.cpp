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
#include "pc/host/sdl_host_impl.h"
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
  std::vector<double> ms;
  ms.reserve(count);
  for (int i = -20; i < count; ++i) {  // the first 20 warm up and are not kept
    SDL_PumpEvents();
    vram[(i * 331 + 20000) % pc::kScreenBytes] ^= 0x5A;
    const auto t0 = Clock::now();
    video->present(m);
    const auto t1 = Clock::now();
    if (i >= 0) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }

  // The floor: clearing and showing the same window with nothing drawn.
  SDL_Renderer* renderer = SDL_GetRenderer(video->window());
  std::vector<double> floor_ms;
  for (int i = -20; i < count; ++i) {
    SDL_PumpEvents();
    const auto t0 = Clock::now();
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    const auto t1 = Clock::now();
    if (i >= 0) floor_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }

  int w = 0, h = 0;
  SDL_GetWindowSize(video->window(), &w, &h);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  const double mean = bench::mean(ms);
  const double p99 = bench::percentile(ms, 99);
  bench::row(measure + " (" + (info.name ? info.name : "?") + " renderer, " + std::to_string(w) +
                 " x " + std::to_string(h) + ", " + std::to_string(count) + " presents)",
             "mean " + bench::fmt("%.3f", mean) + " ms, p99 " + bench::fmt("%.3f", p99) + " ms (" +
                 bench::verdict(mean < 0.3 && p99 < 0.3) + ")",
             target);
  bench::row("for comparison: clear and show the same window, nothing drawn, " + label,
             "mean " + bench::fmt("%.3f", bench::mean(floor_ms)) + " ms, p99 " +
                 bench::fmt("%.3f", bench::percentile(floor_ms, 99)) + " ms",
             "(none: the renderer's floor)");
  return 0;
}
