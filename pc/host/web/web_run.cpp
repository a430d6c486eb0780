#include "pc/host/web/web_run.h"

#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/host/exit_watch.h"
#include "pc/host/web/page.h"
#include "pc/host/web/web_host.h"
#include "pc/machine.h"
#include "pc/say.h"
#include "pc/script/player.h"
#include "pc/script/reader.h"
#include "pc/script/recorder.h"
#include "pc/storage/atomic_file.h"
#include "pc/storage/file_lock.h"
#include "pc/storage/user_files.h"
#include "pc/synth.h"

namespace pc::web {
namespace {

// A negative length, or one that leaves no room for the terminator (1024 or more), gives an empty
// string, so callers treat both as not set.
std::string setting(const char* name) {
  char text[1024];
  const int n = zx_page_setting(name, text, sizeof text);
  return n < 0 || n >= static_cast<int>(sizeof text) ? std::string() : std::string(text);
}

// The page's volume (0..100, kept in the browser's storage); the desktop's default otherwise.
int volume_setting(const std::string& text) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < 0 || v > 100) return WebOptions{}.volume;
  return static_cast<int>(v);
}

void saved(const std::string& target) {
  zx_files_saved(target.c_str());
}

// What a played demo ended with, for the page: the screen, the files it wrote and the
// speaker's tone timeline.
void offer_outcome(Machine& m) {
  zx_offer_file("screen", m.screen().data(), m.screen().size());
  zx_offer_file("dac", m.dac().data(), m.dac().size());
  std::string tones;
  for (const ToneChange& t : m.tone_log())
    tones += std::to_string(t.ms) + " " + std::to_string(t.hz) + "\n";
  zx_offer_file("tones", tones.data(), tones.size());
  const std::string counts =
      std::to_string(m.wait_count()) + " " + std::to_string(m.clock_ms()) + "\n";
  zx_offer_file("counts", counts.data(), counts.size());
  for (const auto& [name, contents] : m.files().written())
    zx_offer_file(("written/" + name).c_str(), contents.data(), contents.size());
}

}  // namespace

int run_in_page(const Program& program) {
  set_program_name(program.name);
  zx_web_init();
  // The speaker's table takes a while to build: it is built while the page still opens the
  // storage, then the program waits for the page.
  SquareSynth::build_table();
  zx_wait_page();
  const std::string dir = setting("dir");
  const std::string play = setting("play");
  const std::string record = setting("record");
  const bool fast = !setting("fast").empty();
  // The demo's name as the page was asked for it, for messages (play is where it was put).
  const std::string asked = setting("play-name").empty() ? play : setting("play-name");

  std::optional<Script> script;
  if (!play.empty()) {
    std::string error;
    const std::optional<std::string> text = read_user_file(play, kMaxScriptBytes, &error);
    ScriptError bad;
    if (text) script = parse_script(*text, asked, &bad);
    if (!script) {
      if (!text) {
        // The page's own place for the file means nothing to the visitor: name the demo.
        const std::size_t at = error.find(play);
        if (at != std::string::npos) error.replace(at, play.size(), asked);
      }
      say(text ? bad.message() : error);
      zx_finished(2);
      return 2;
    }
  }
  const bool playing = script.has_value();
  const auto seed =
      playing ? script->seed : static_cast<std::uint32_t>(std::time(nullptr));  // start-up only

  std::unique_ptr<DemoRecorder> recorder;
  if (!record.empty() && !playing) {
    std::string error;
    recorder = DemoRecorder::create(record, seed, &error);
    if (!recorder) say(error);
  }
  std::unique_ptr<ScriptPlayer> player;
  std::vector<std::pair<std::string, std::optional<std::string>>> recorded_files;
  if (playing) {
    recorded_files = std::move(script->files);
    player = std::make_unique<ScriptPlayer>(std::move(*script), std::string("/shots"));
  }

  WebOptions options;
  options.player = player.get();
  options.fast = fast;
  options.volume = volume_setting(setting("volume"));
  options.mute = setting("mute") == "1";
  int status = 0;
  {
    WebHost host(options);
    ExitWatch watch(host);
    Machine m(watch);
    m.set_run_seed(seed);
    m.set_tone_logging(playing);  // a played demo reports its tones; live play keeps none
    const bool saving = !dir.empty() && !playing;
    m.files().set_directory(playing ? std::string("/nonexistent") : dir);
    // Writes stay in memory while a demo plays, and when the page has no storage.
    if (!saving) m.files().set_mode(playing ? Files::Mode::Playback : Files::Mode::Unsaved);
    for (auto& [name, contents] : recorded_files) m.files().add_recorded(name, contents);
    if (recorder) m.set_observer(recorder.get());
    if (saving) set_replacement_hook(&saved);
    // The browser's tabs share the game's folder: a save takes their lock and the folder as
    // they left it, as copies of the game on one disk take the file's lock.
    if (saving) FileLock::set_host_lock(&zx_storage_take, &zx_storage_give);
    set_machine(&m);
    status = run_entry(program.entry);
    m.set_observer(nullptr);
    set_replacement_hook(nullptr);
    FileLock::set_host_lock(nullptr, nullptr);
    if (recorder) {
      recorder->finish_at(watch.exit_wait().value_or(m.wait_count() + 1));
      std::string error;
      if (const auto demo = read_user_file(record, kMaxScriptBytes, &error))
        zx_offer_file(ZX_NAME ".demo", demo->data(), demo->size());
    }
    if (playing) offer_outcome(m);
    set_machine(nullptr);
  }
  zx_finished(status);
  return status;
}

}  // namespace pc::web
