// Game frames per second on the headless host: the real frame body on the busiest level of
// each mission of the shipped level file, with a scripted player steering and firing.
//
//   zx_bench_frames [--frames N]      (run it pinned to one core: taskset -c 0)
//
// The busiest level of a mission is the one with the most aliens (bouncers to come included),
// bombs (four for each red alien) and hostages; the later level wins a tie. Level starts and
// lost games are set up again outside the timed part.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/stats.h"
#include "game/game.h"
#include "game/play.h"
#include "game/sprites.h"
#include "grf/grf.h"
#include "mousey/mousey.h"
#include "pc/dos.h"
#include "pc/host/headless.h"
#include "pc/machine.h"
#include "pc/say.h"

#ifndef ZX_DATA_DIR
#define ZX_DATA_DIR "data"
#endif

namespace {

using namespace game;
using Clock = std::chrono::steady_clock;

int load(int l) {
  const int reds = red[l] + rednomove[l];
  const int blues = blue[l] + bluenomove[l];
  return yellow[l] + green[l] + reds + 5 * blues + 4 * reds + maxh[l];
}

int busiest() {
  int best = 1;
  for (int l = 1; l <= 20; ++l)
    if (load(l) >= load(best)) best = l;
  return best;
}

void startlevel(int l) {
  lives = 3;
  score = 0;
  scoreinc = 0;
  redskilled = 0;
  level = static_cast<uchar>(l - 1);
  printlevel = level;
  newlevel();
}

// A player: a new heading every 40 frames, a fire key now and then.
struct Player {
  std::minstd_rand rng{12345};
  long frame = 0;
  void step(pc::Machine& m) {
    if (frame % 40 == 0) {
      std::uniform_int_distribution<int> d(-6, 6);
      m.add_mouse_motion(d(rng), d(rng));
    }
    if (frame % 14 == 0 && !m.key_waiting()) {
      std::uniform_int_distribution<int> k(1, 9);
      const int digit = k(rng);
      if (digit != 5) m.push_key({static_cast<std::uint8_t>('0' + digit), 0});
    }
    ++frame;
  }
};

}  // namespace

int main(int argc, char** argv) {
  pc::set_program_name_from(argv[0]);
  long frames = 200000;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--frames") frames = std::max(1L, std::atol(argv[i + 1]));

  auto host = pc::make_headless_host(nullptr);
  pc::Machine m(*host);
  // Read the shipped file; anything the game writes stays in memory.
  m.files().set_mode(pc::Files::Mode::Playback);
  m.files().set_directory(ZX_DATA_DIR);
  pc::set_machine(&m);

  int status = 0;
  try {
    for (int mis = 1; mis <= 4; ++mis) {
      resetstate();
      grf::g_SetVGA();
      grf::setvgapalette(paly);
      mousey::initmouse();
      dos::srand(1);
      mission = static_cast<i8>(mis);
      readdata();
      const int l = busiest();
      const int reds = red[l] + rednomove[l];
      const int aliencount = yellow[l] + green[l] + reds + blue[l] + bluenomove[l];

      if (aliencount == 0) {
        bench::row("game frames per second headless, mission " + std::to_string(mis),
                   "not measured: no level of this mission has aliens", ">= 200,000 frames/s");
        continue;
      }

      // Three rounds, each from a fresh level start; the best is the least disturbed by
      // whatever else the machine is doing.
      Player player;
      long restarts = 0;
      std::vector<double> rounds;
      for (int round = 0; round < 3; ++round) {
        long done = 0;
        Clock::duration timed{};
        startlevel(l);
        while (done < frames) {
          const auto t0 = Clock::now();
          long n = 0;
          while (n < 4096 && done + n < frames && aliens + bouncers > 0 && lives != 0) {
            player.step(m);
            playframe();
            ++n;
          }
          timed += Clock::now() - t0;
          done += n;
          if (aliens + bouncers == 0 || lives == 0) {
            ++restarts;
            startlevel(l);
          }
        }
        rounds.push_back(static_cast<double>(done) / std::chrono::duration<double>(timed).count());
      }
      const double best = bench::percentile(rounds, 100);
      bench::row("game frames per second headless, mission " + std::to_string(mis) + " level " +
                     std::to_string(l) + " (" + std::to_string(aliencount) + " aliens, " +
                     std::to_string(maxh[l]) + " hostages, " + std::to_string(electric[l]) +
                     " electrics; 3 x " + std::to_string(frames) + " frames, " +
                     std::to_string(restarts) + " level starts between)",
                 "best " + bench::fmt("%.0f", best) + " frames/s, median " +
                     bench::fmt("%.0f", bench::percentile(rounds, 50)) + " (" +
                     bench::verdict(best >= 200000) + ")",
                 ">= 200,000 frames/s");
    }
  } catch (const pc::ProgramExit& e) {
    pc::say("the game ended the run (status " + std::to_string(e.status) + ")");
    status = 1;
  }
  pc::set_machine(nullptr);
  return status;
}
