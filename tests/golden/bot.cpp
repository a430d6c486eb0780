// A player for recording the golden demos: it plays one whole game of a mission in the
// game itself, from the title to the high-score table, looking at the play state as a
// person looks at the screen, and records what it did with the demo recorder.
//
//   golden_bot MISSION SEED DIR PLAN
//
// DIR holds the game's files (zorvanix.dat, and zorvanix.sco if there is one); what the
// game writes goes back into DIR, so the games of several runs build one table. PLAN is
// the recorded demo. The bot steers towards hostages, away from enemies, obstacles and
// bombs, and fires at the nearest enemy; after a while it stops dodging, so every game
// ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "pc/machine.h"
#include "pc/say.h"
#include "pc/script/key_names.h"
#include "pc/script/recorder.h"

namespace {

struct Dir {
  int x, y;
  friend bool operator==(const Dir&, const Dir&) = default;
};

int sign(int v) {
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The fire key for a direction: number pad digits and cursor keys, as a player mixes them.
pc::KeyCode firekey(Dir d, bool pad) {
  static const char* const kPad[3][3] = {
      {"KP7", "KP8", "KP9"}, {"KP4", "", "KP6"}, {"KP1", "KP2", "KP3"}};
  static const char* const kCursor[3][3] = {
      {"Home", "Up", "PgUp"}, {"Left", "", "Right"}, {"End", "Down", "PgDn"}};
  const char* name = (pad ? kPad : kCursor)[d.y + 1][d.x + 1];
  return pc::key_by_name(name).value_or(pc::KeyCode{});
}

// The code the game keeps in `autofire` for that key.
unsigned firecode(pc::KeyCode k) {
  return k.ch != 0 ? k.ch : k.scan;
}

struct Box {
  int x, y, w, h;
};

bool overlap(const Box& p, const Box& q) {
  return p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h;
}

class Bot final : public pc::Host {
 public:
  Bot(int mission, unsigned seed) : mission_(mission), rng_(seed) {}

  void wait(pc::Machine& m, pc::WaitKind kind, unsigned ms) override {
    if (kind == pc::WaitKind::Key) return key(m);
    if (kind != pc::WaitKind::Delay || game::mission == 0 || game::lives == 0) return;
    if (ms != game::pauseval) return;  // not a frame of play
    frames_++;
    if (game::lives < lives_) deaths_ += lives_ - game::lives;
    lives_ = game::lives;
    steer(m);
    fire(m);
  }

  long frames() const { return frames_; }
  int deaths() const { return deaths_; }

 private:
  unsigned pick(unsigned n) {
    rng_ = rng_ * 1103515245u + 12345u;
    return (rng_ >> 16) % n;
  }

  // The title: the instructions first in mission one, a stray key, then the mission.
  // The end screen: three initials (the third a small letter), then Escape.
  void key(pc::Machine& m) {
    if (game::mission == 0) {
      if (mission_ == 1 && !shown_) {
        shown_ = true;
        m.push_key({0, 63});  // F5
        return;
      }
      if (game::lives == 3 && !stray_) {
        stray_ = true;
        m.push_key(*pc::key_by_name("x"));  // ignored on the title and the instructions
        return;
      }
      m.push_key({0, static_cast<std::uint8_t>(58 + mission_)});
      return;
    }
    static const char* const kEnd[] = {"Z", "X", "k", "Escape"};
    const char* name = kEnd[endkeys_ < 3 ? endkeys_ : 3];
    endkeys_++;
    m.push_key(*pc::key_by_name(name));
  }

  // How bad it is for the ship to stand at (x, y) soon.
  long danger(int x, int y, bool dodge) const {
    const Box ship{x - 4, y - 4, 16, 20};  // the ship with a margin
    long cost = 0;
    if (!dodge) return 0;
    for (int k = 1; k <= game::maxaliens + game::maxbounce; k++) {
      const game::astruct& al = game::a[k];
      if (al.x != 0 && overlap(ship, {al.x - 6, al.y - 6, 26, 20})) cost += 1000;
    }
    for (int k = 1; k <= game::electrics; k++) {
      const game::estruct& el = game::e[k];
      if (el.x != 0 && overlap(ship, {el.x - 1, el.y - 1, 10, 10})) cost += 5000;
    }
    for (int k = 1; k <= game::bombs; k++) {
      const game::bstruct& bo = game::b[k];
      if (bo.x != 0 && overlap(ship, {bo.x - 4, bo.y - 4, 14, 14})) cost += 800;
    }
    for (int k = 1; k <= game::maxhumans; k++) {
      const game::hstruct& hu = game::h[k];
      if (hu.x != 0 && hu.off == 116 && overlap(ship, {hu.x - 3, hu.y - 3, 13, 14})) cost += 1000;
    }
    return cost;
  }

  // Where the ship wants to go: the red hostage, any other one, else the nearest enemy
  // (near enough to shoot it, or into it once the bot no longer dodges).
  bool target(int& tx, int& ty, bool dodge) const {
    long best = -1;
    for (int k = 1; k <= game::maxhumans; k++) {
      const game::hstruct& hu = game::h[k];
      if (hu.x == 0 || hu.off == 116) continue;
      long d = std::labs(hu.x - game::shipx) + std::labs(hu.y - game::shipy);
      if (k == 1) d /= 2;
      if (best < 0 || d < best) best = d, tx = hu.x, ty = hu.y;
    }
    if (best >= 0 && dodge) return true;
    for (int k = 1; k <= game::maxaliens + game::maxbounce; k++) {
      const game::astruct& al = game::a[k];
      if (al.x == 0) continue;
      const long d = std::labs(al.x - game::shipx) + std::labs(al.y - game::shipy);
      if (best < 0 || d < best) best = d, tx = al.x, ty = al.y;
    }
    return best >= 0;
  }

  void steer(pc::Machine& m) {
    // Long games end: after a while of each life the bot stops looking out.
    const bool dodge = frames_ % 6000 < 4000;
    int tx = 152, ty = 88;
    target(tx, ty, dodge);
    Dir best{0, 0};
    long bestcost = -1;
    for (int dy = -1; dy <= 1; dy++) {
      for (int dx = -1; dx <= 1; dx++) {
        long cost = 0;
        int x = game::shipx, y = game::shipy;
        for (int step = 1; step <= 10; step++) {
          if (x + dx >= 8 && x + dx <= 304) x += dx;
          if (y + dy >= 8 && y + dy <= 172) y += dy;
          cost += danger(x, y, dodge) / step;
        }
        cost += std::labs(tx - x) + std::labs(ty - y);
        if (dx == 0 && dy == 0) cost += 20;  // standing still is rarely wise
        if (bestcost < 0 || cost < bestcost) bestcost = cost, best = {dx, dy};
      }
    }
    const bool stopped = m.buttons() & 2;
    if (best == Dir{0, 0}) {
      if (!stopped) m.set_buttons(m.buttons() | 2);  // hold the right button to stop
      return;
    }
    if (stopped) m.set_buttons(m.buttons() & ~2);
    if (best.x != game::shipxinc || best.y != game::shipyinc || stopped) {
      // Motion of any size gives a direction; vary it as a hand does.
      const int size = 3 + static_cast<int>(pick(20));
      m.add_mouse_motion(best.x * size, best.y * size);
    }
  }

  void fire(pc::Machine& m) {
    if (m.key_waiting()) return;  // one key a fire tick: do not queue them up
    long best = -1;
    Dir aim{0, 0};
    for (int k = 1; k <= game::maxaliens + game::maxbounce; k++) {
      const game::astruct& al = game::a[k];
      if (al.x == 0) continue;
      const int dx = al.x + 7 - (game::shipx + 4), dy = al.y + 4 - (game::shipy + 6);
      const long d = std::labs(dx) + std::labs(dy);
      if (best >= 0 && d >= best) continue;
      best = d;
      // The nearest of the eight directions.
      const int ax = std::abs(dx), ay = std::abs(dy);
      if (ay * 100 <= ax * 41)
        aim = {sign(dx), 0};
      else if (ay * 100 >= ax * 241)
        aim = {0, sign(dy)};
      else
        aim = {sign(dx), sign(dy)};
    }
    if (aim == Dir{0, 0}) return;
    const pc::KeyCode k = firekey(aim, pick(2) == 0);
    if (firecode(k) == game::autofire) return;
    m.push_key(k);
  }

  int mission_;
  std::uint32_t rng_;
  bool shown_ = false, stray_ = false;
  int endkeys_ = 0;
  long frames_ = 0;
  int lives_ = 3, deaths_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  pc::set_program_name_from(argv[0]);
  if (argc != 5) {
    pc::say("arguments: MISSION SEED DIR PLAN");
    return 2;
  }
  const int mission = std::atoi(argv[1]);
  const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const std::string dir = argv[3];
  if (mission < 1 || mission > 4) {
    pc::say(std::string("the mission is 1..4, not ") + argv[1]);
    return 2;
  }
  std::string error;
  std::unique_ptr<pc::DemoRecorder> recorder = pc::DemoRecorder::create(argv[4], seed, &error);
  if (!recorder) {
    pc::say(error);
    return 1;
  }

  Bot bot(mission, seed);
  int status = 0;
  {
    pc::Machine m(bot);
    m.set_run_seed(seed);
    m.set_tone_logging(false);
    m.files().set_mode(pc::Files::Mode::Playback);
    m.files().set_directory(dir);
    m.set_observer(recorder.get());
    pc::set_machine(&m);
    game::resetstate();
    try {
      game::gamemain();
    } catch (const pc::ProgramExit& e) {
      status = e.status;
    }
    m.set_observer(nullptr);
    recorder->finish_at(m.wait_count() + 1);
    if (!m.files().save_written(dir)) status = 1;
    pc::set_machine(nullptr);
    std::printf("mission %d: %ld frames, %d lives lost, level %d, %d red hostages, score %ld\n",
                mission, bot.frames(), bot.deaths(), int{game::printlevel}, int{game::redskilled},
                static_cast<long>(game::score));
  }
  return status;
}
