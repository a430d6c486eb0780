// The desktop host measured through a small program run by pc::run: delay accuracy, frame
// pacing over a long steady run, CPU use while the picture changes every frame, the cost of a
// bare wake-up, and the time from launch to the first picture.
//
//   zx_bench_host delay|pace|cpu|wake|start|lead [--label TEXT] [--waits N] [--seconds S]
//                 [-- run options]
//
// The video and audio drivers come from SDL_VIDEODRIVER / SDL_AUDIODRIVER (audio defaults to
// dummy). start reads the launch time from ZX_LAUNCH_NS (wall clock, ns since the epoch).
#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/stats.h"
#include "pc/dos.h"
#include "pc/host/clock.h"
#include "pc/host/sdl/tone_timeline.h"
#include "pc/run.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string label = "sdl";
int waits = 2000;
double seconds = 5.0;

void graphics_with_grey_ramp() {
  dos::bios_set_mode(0x13);
  std::array<std::uint8_t, 768> dac{};
  for (int c = 0; c < 256; ++c) dac[c * 3] = dac[c * 3 + 1] = dac[c * 3 + 2] = c / 4;
  dos::bios_set_dac_block(0, 256, dac.data());
}

// who: RUSAGE_SELF for the whole program, RUSAGE_THREAD for the calling thread only.
double cpu_seconds(int who = RUSAGE_SELF) {
  rusage u{};
  getrusage(who, &u);
  auto s = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

// What this machine's sleeping gives without the host: chained 1 ms absolute sleeps.
void sleep_floor() {
  pc::sdl::use_precise_timers();
  std::vector<double> late_ms;
  auto deadline = Clock::now();
  for (int i = 0; i < waits; ++i) {
    deadline += std::chrono::milliseconds(1);
    pc::sdl::sleep_until(deadline);
    late_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - deadline).count());
  }
  bench::row("for comparison: bare 1 ms absolute sleeps on this machine (" + std::to_string(waits) +
                 ", no host)",
             "wake-up late by median " + bench::fmt("%.3f", bench::percentile(late_ms, 50)) +
                 " ms, p99 " + bench::fmt("%.3f", bench::percentile(late_ms, 99)) + " ms",
             "(none: the floor under the delay rows)");
}

// Each delay's return against the chain of its deadlines. A run of delay(1)s wakes only to
// show or read something, returning at once in between (ahead of real time); the wake-ups it
// makes are measured.
void delay_entry() {
  graphics_with_grey_ramp();
  sleep_floor();
  for (unsigned p : {1u, 10u, 16u}) {
    for (int i = 0; i < 20; ++i) dos::delay(p);  // settle the chain and the first present
    dos::delay(10);                              // and end on a wake-up
    std::vector<double> late_ms;
    late_ms.reserve(waits);
    const auto first = Clock::now();
    auto last_woke = first;
    int last_k = 0;
    for (int k = 1; k <= waits; ++k) {
      dos::delay(p);
      const auto now = Clock::now();
      const double late =
          std::chrono::duration<double, std::milli>(now - first).count() - double(k) * p;
      if (late < -0.5) continue;  // ran ahead: no wake-up
      late_ms.push_back(late);
      last_woke = now;
      last_k = k;
    }
    const double mean_pct =
        last_k == 0
            ? 0.0
            : (std::chrono::duration<double, std::milli>(last_woke - first).count() / last_k - p) /
                  p * 100.0;
    const double p99 = late_ms.empty() ? 0.0 : bench::percentile(late_ms, 99);
    const bool met = !late_ms.empty() && mean_pct > -0.5 && mean_pct < 0.5 && p99 < 0.3;
    bench::row(
        "delay(" + std::to_string(p) + ") accuracy, " + label + " (" + std::to_string(waits) +
            " waits, " + std::to_string(late_ms.size()) + " wake-ups)",
        "mean period error " + bench::fmt("%+.3f", mean_pct) + " % of P, wake-ups late by p99 " +
            bench::fmt("%.3f", p99) + " ms (" + bench::verdict(met) + ")",
        "mean within 0.5 % of P, p99 < 0.3 ms");
  }
  dos::exit(0);
}

// A steady level: delay(11) frames, each with a new picture and now and then a short tone,
// for `seconds`. The mean frame period against 11 ms, and the worst single frame.
void pace_entry() {
  graphics_with_grey_ramp();
  std::uint8_t* vga = dos::vga_memory();
  constexpr unsigned kFrame = 11;
  for (int i = 0; i < 20; ++i) dos::delay(kFrame);
  const auto t0 = Clock::now();
  auto last = t0;
  double longest = 0;
  long frames = 0;
  for (;;) {
    const int x = static_cast<int>(frames % 320);
    for (int y = 0; y < 200; ++y) {
      vga[y * 320 + x] = static_cast<std::uint8_t>(255 - y);
      vga[y * 320 + (x + 319) % 320] = 0;
    }
    if (frames % 40 == 0) dos::sound(440 + static_cast<unsigned>(frames % 400));
    if (frames % 40 == 2) dos::nosound();
    dos::delay(kFrame);
    ++frames;
    const auto now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    if (std::chrono::duration<double>(now - t0).count() >= seconds) break;
  }
  dos::nosound();
  const double mean = std::chrono::duration<double, std::milli>(last - t0).count() / frames;
  const double pct = (mean - kFrame) / kFrame * 100.0;
  bench::row("frame pacing, " + label + ", delay(11) frames with a new picture each (" +
                 std::to_string(frames) + " frames)",
             "mean period error " + bench::fmt("%+.4f", pct) + " %, longest frame " +
                 bench::fmt("%.1f", longest) + " ms (" + bench::verdict(pct > -0.05 && pct < 0.05) +
                 ")",
             "mean within 0.05 % in every run");
  dos::exit(0);
}

// The machine's floor under the CPU rows: what one bare timed wake-up costs.
void wake_entry() {
  pc::sdl::use_precise_timers();
  // The sleeping thread's own time: SDL's threads run beside it and wake on their own.
  const double cpu0 = cpu_seconds(RUSAGE_THREAD);
  auto deadline = Clock::now();
  for (int i = 0; i < waits; ++i) {
    deadline += std::chrono::microseconds(2000);
    pc::sdl::sleep_until(deadline);
  }
  const double us = (cpu_seconds(RUSAGE_THREAD) - cpu0) / waits * 1e6;
  std::printf("wake_us=%.2f\n", us);
  dos::exit(0);
}

void cpu_entry() {
  graphics_with_grey_ramp();
  std::uint8_t* vga = dos::vga_memory();
  for (int i = 0; i < 10; ++i) dos::delay(10);
  const double cpu0 = cpu_seconds();
  const auto t0 = Clock::now();
  long frames = 0;
  for (;;) {
    // A bar moving one column a frame, so every frame differs from the last.
    const int x = static_cast<int>(frames % 320);
    for (int y = 0; y < 200; ++y) {
      vga[y * 320 + x] = static_cast<std::uint8_t>(255 - y);
      vga[y * 320 + (x + 319) % 320] = 0;
    }
    dos::delay(10);
    ++frames;
    if (std::chrono::duration<double>(Clock::now() - t0).count() >= seconds) break;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const double pct = (cpu_seconds() - cpu0) / wall * 100.0;
  bench::row("CPU use, " + label + ", delay(10) and a new picture every frame",
             bench::fmt("%.2f", pct) + " % of one core over " + bench::fmt("%.1f", wall) + " s, " +
                 std::to_string(frames) + " frames (" + bench::verdict(pct < 2.0) + ")",
             "< 2 % of one core");
  const long kib = bench::peak_rss_kib();
  bench::row("peak resident memory, bench program on the sdl host, " + label,
             bench::fmt("%.1f", kib / 1024.0) + " MiB (" +
                 bench::verdict(kib >= 0 && kib < 40 * 1024) + ")",
             "< 40 MB");
  dos::exit(0);
}

// How far the live speaker plays behind the game's timeline, for the key-to-sound row.
void lead_entry() {
  std::printf("lead_ms=%.1f\n",
              std::chrono::duration<double, std::milli>(pc::sdl::ToneTimeline::kLead).count());
  dos::exit(0);
}

void start_entry() {
  graphics_with_grey_ramp();
  std::uint8_t* vga = dos::vga_memory();
  for (int i = 0; i < 64000; ++i) vga[i] = static_cast<std::uint8_t>(i);
  dos::delay(0);  // the host presents at the first wait
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const char* launch = std::getenv("ZX_LAUNCH_NS");
  if (launch == nullptr) {
    std::fprintf(stderr, "zx_bench_host: ZX_LAUNCH_NS is not set\n");
    dos::exit(1);
  }
  const double ms =
      (std::chrono::duration<double, std::nano>(now).count() - std::strtod(launch, nullptr)) / 1e6;
  std::printf("%.3f\n", ms);
  dos::exit(0);
}

int usage() {
  std::fprintf(stderr,
               "usage: zx_bench_host delay|pace|cpu|wake|start|lead [--label TEXT] [--waits N] "
               "[--seconds S] [-- run options]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string mode = argv[1];
  void (*entry)() = nullptr;
  if (mode == "delay") entry = delay_entry;
  if (mode == "cpu") entry = cpu_entry;
  if (mode == "pace") entry = pace_entry;
  if (mode == "wake") entry = wake_entry;
  if (mode == "start") entry = start_entry;
  if (mode == "lead") entry = lead_entry;
  if (entry == nullptr) return usage();

  std::vector<char*> run_args{argv[0]};
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      for (++i; i < argc; ++i) run_args.push_back(argv[i]);
      break;
    }
    if (i + 1 >= argc) return usage();
    if (a == "--label") {
      label = argv[++i];
    } else if (a == "--waits") {
      waits = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--seconds") {
      seconds = std::atof(argv[++i]);
    } else {
      return usage();
    }
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return pc::run(static_cast<int>(run_args.size()), run_args.data(),
                 pc::Program{"zx_bench_host", "bench", entry});
}
