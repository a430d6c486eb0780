// Replays a demo the way the program's headless run does, watching the play as it goes.
#include "tests/golden/replay.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <utility>

#include "game/game.h"
#include "pc/host/headless.h"
#include "pc/machine.h"
#include "pc/media/png.h"
#include "pc/script/player.h"
#include "pc/script/reader.h"
#include "pc/storage/user_files.h"

namespace golden {

namespace {

// FNV-1a, 64 bits: enough to notice any change, and the same everywhere.
class Hash {
 public:
  // Folds bytes in one at a time, XOR before multiply, with the state kept between calls: adding
  // "ab" then "c" gives the same hash as adding "abc", since no length or separator is mixed in.
  void add(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ull;
  }
  void add(const std::string& s) { add(s.data(), s.size()); }
  std::string hex() const {
    // Sixteen hex digits and the terminator; the zero padding keeps every hash the same width.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h_));
    return buf;
  }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

std::string hash_of(const std::string& s) {
  Hash h;
  h.add(s);
  return h.hex();
}

// Passes every wait to the headless host and counts, after it, what changed in play.
class Watch final : public pc::Host {
 public:
  explicit Watch(pc::Host& inner) : inner_(inner) {}
  void video_mode_changed(pc::Machine& m, bool graphics) override {
    inner_.video_mode_changed(m, graphics);
  }
  void speaker_changed(pc::Machine& m, unsigned hz) override { inner_.speaker_changed(m, hz); }
  void wait(pc::Machine& m, pc::WaitKind kind, unsigned ms) override {
    // Counting comes first, so it sees the state the game had on entering the wait.
    look();
    inner_.wait(m, kind, ms);
  }

  int deaths = 0, rescues = 0, levels = 0;

 private:
  void look() {
    if (game::mission == 0) return;
    // Adds the size of the drop: from 3 to 1 counts two deaths. A rise counts nothing but becomes
    // the new baseline.
    if (game::lives < lives_) deaths += lives_ - game::lives;
    lives_ = game::lives;
    // level_ starts at 0, so the first non-zero level seen counts too: seeing 1 and then 2 makes
    // levels 2.
    if (game::printlevel != level_) {
      level_ = game::printlevel;
      levels++;
    }
    // A rescue leaves its digit to be drawn at the hostage's place.
    const Rescue r{game::rescuenum, game::rescuex, game::rescuey};
    // The same digit may stay up over many waits, so only a change counts. Once a look has seen 0,
    // an identical rescue counts again.
    if (r.num != 0 && !(r == rescue_)) rescues++;
    rescue_ = r;
  }

  struct Rescue {
    int num = 0, x = 0, y = 0;
    friend bool operator==(const Rescue&, const Rescue&) = default;
  };
  // Not owned: the wrapped host must outlive this object.
  pc::Host& inner_;
  int lives_ = 3;
  int level_ = 0;
  Rescue rescue_;
};

}  // namespace

std::optional<Outcome> replay(const std::string& path, std::string* error) {
  std::optional<std::string> read = pc::read_user_file(path, pc::kMaxScriptBytes, error);
  if (!read) return std::nullopt;  // "cannot read PATH: why"
  const std::string text = std::move(*read);
  pc::ScriptError bad;
  std::optional<pc::Script> script = pc::parse_script(text, path, &bad);
  if (!script) {
    *error = bad.message();
    return std::nullopt;
  }
  if (script->format == 0) {
    *error = path + ": a hand-written script, not a recorded demo";
    return std::nullopt;
  }
  // Seed and files are taken out before the script is moved into the player.
  const std::uint32_t seed = script->seed;
  auto files = std::move(script->files);
  pc::ScriptPlayer player(std::move(*script), std::string());
  // The host is given the player's address and watch refers to the host, so this order of
  // declaration matters: destruction runs in reverse.
  std::unique_ptr<pc::Host> headless = pc::make_headless_host(&player);
  Watch watch(*headless);

  Outcome out;
  std::ostringstream d;
  {
    pc::Machine m(watch);
    m.set_run_seed(seed);
    m.files().set_mode(pc::Files::Mode::Playback);
    // Reads that the demo does not carry find nothing, whatever the current folder holds.
    m.files().set_directory("/nonexistent");
    for (auto& [name, contents] : files) m.files().add_recorded(name, contents);
    pc::set_machine(&m);
    // The game's state is global and the tests replay several demos in one process, so each run
    // starts by resetting it.
    game::resetstate();
    int status = 0;
    try {
      game::gamemain();
    } catch (const pc::ProgramExit& e) {
      status = e.status;
    }
    pc::set_machine(nullptr);

    // These names and their order are part of the digest: changing either makes every stored
    // digest differ.
    d << "status " << status << "\n";
    d << "waits " << m.wait_count() << "\n";
    d << "clock " << m.clock_ms() << "\n";
    d << "mission " << int{game::mission} << "\n";
    d << "score " << game::score << "\n";
    d << "redskilled " << int{game::redskilled} << "\n";
    d << "level " << int{game::printlevel} << "\n";
    d << "deaths " << watch.deaths << "\n";
    d << "rescues " << watch.rescues << "\n";
    d << "levels " << watch.levels << "\n";
    // Pixels and palette share one hash, so a change of colours alone shows up.
    Hash screen;
    screen.add(m.screen().data(), m.screen().size());
    screen.add(m.dac().data(), m.dac().size());
    d << "screen " << screen.hex() << "\n";
    // One "ms hz" line per change, so the hash covers timing as well as pitch.
    std::string tones;
    for (const pc::ToneChange& t : m.tone_log())
      tones += std::to_string(t.ms) + " " + std::to_string(t.hz) + "\n";
    d << "tones " << m.tone_log().size() << " " << hash_of(tones) << "\n";
    for (const auto& [name, contents] : m.files().written())
      d << "file " << name << " " << contents.size() << " " << hash_of(contents) << "\n";
    // Must be taken inside this block, while the machine that holds the screen still exists.
    out.png = pc::encode_indexed_png(m.screen().data(), pc::kScreenWidth, pc::kScreenHeight,
                                     m.dac().data());
    out.written = m.files().written();
  }
  out.digest = d.str();
  out.deaths = watch.deaths;
  out.rescues = watch.rescues;
  out.levels = watch.levels;
  return out;
}

}  // namespace golden
