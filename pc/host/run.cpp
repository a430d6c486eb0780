// The command line: options, the player or recorder, the host, and the run itself.
#include "pc/run.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "pc/folders.h"
#include "pc/host/exit_watch.h"
#include "pc/host/headless.h"
#include "pc/host/options.h"
#include "pc/host/sdl_host.h"
#include "pc/machine.h"
#include "pc/png.h"
#include "pc/say.h"
#include "pc/script/player.h"
#include "pc/script/reader.h"
#include "pc/script/recorder.h"
#include "pc/settings.h"
#include "pc/synth.h"
#include "pc/user_files.h"
#include "pc/wav.h"

namespace pc {

namespace {

constexpr const char* kSettingsName = "settings.conf";
constexpr const char* kScreenshotFolder = "screenshots";
constexpr const char* kControllerMappings = "gamecontrollerdb.txt";

std::string settings_path(const FolderEnvironment& env) {
  const std::string dir = config_folder(env);
  return dir.empty() ? std::string() : join_path(dir, kSettingsName);
}

// The options, then where the files are.
void print_usage(const Program& program) {
  const FolderEnvironment env = folder_environment();
  const std::string data = data_folder(env);
  const std::string settings = settings_path(env);
  const std::string config = config_folder(env);
  const std::string controllers = config.empty() ? config : join_path(config, kControllerMappings);
  const char* none = "(none: HOME is not set)";
  const std::string shown_data = data.empty() ? none : data;
  std::fputs(usage_text(program.name).c_str(), stdout);
  std::printf(
      "files:\n"
      "  %s/zorvanix.dat, zorvanix.sco\n"
      "      the levels and the high scores ($XDG_DATA_HOME/%s, else\n"
      "      ~/.local/share/%s; --dir names another folder)\n"
      "  %s/%s/\n"
      "      screenshots (F12 or PrintScreen)\n"
      "  %s\n"
      "      the port's settings ($XDG_CONFIG_HOME/%s, else ~/.config/%s)\n"
      "  %s\n"
      "      game-controller mappings, SDL's format, beside the settings (if present)\n",
      shown_data.c_str(), ZX_NAME, ZX_NAME, shown_data.c_str(), kScreenshotFolder,
      settings.empty() ? none : settings.c_str(), ZX_NAME, ZX_NAME,
      controllers.empty() ? none : controllers.c_str());
}

std::string read_script_file(const std::string& path) {
  std::string error;
  // A huge file is refused by the reader with its own message.
  std::optional<std::string> text = read_user_file(path, kMaxScriptBytes, &error);
  if (!text) throw UsageError{error};
  return std::move(*text);
}

std::uint32_t seed_from_clock() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// The settings file's defaults, under the options the command line gave.
void apply_settings(const Settings& settings, Options* o) {
  if (!o->fullscreen_given) o->sdl.fullscreen = settings.flag("fullscreen");
  if (!o->scale_given) o->sdl.scale = settings.number("scale");
  if (!o->volume_given) o->sdl.volume = settings.number("volume");
  if (!o->mute_given) o->sdl.mute = settings.flag("mute");
  o->sdl.size = settings.size("window");
  o->sdl.rumble = settings.flag("rumble");
}

// The folder the game's files are read from (and, live, written to). *saving is false when
// the run must keep what the game writes in memory only.
std::string files_folder(const Options& o, bool playing, bool* saving) {
  *saving = !playing;
  if (!o.dir.empty()) return o.dir;
  if (playing) return ".";  // the files a demo does not carry
  // Deliberate: the game's files live in the player's data folder, not in whatever folder
  // the program was started from, so a start from the desktop's menu finds them again.
  const std::string dir = data_folder(folder_environment());
  std::string error = "HOME is not set";
  if (!dir.empty() && make_folders(dir, &error)) return dir;
  say("cannot make the folder for the game's files" + (dir.empty() ? "" : " " + dir) + ": " +
      error + "; playing without saving");
  *saving = false;
  return {};  // no folder: the game finds no files and keeps what it writes in memory
}

// Everything the run was asked to write at its end. False if any of it failed.
bool write_outputs(const Options& o, Machine& m, WavWriter* wav) {
  bool ok = true;
  if (!o.screenshot.empty()) {
    ok &= write_indexed_png(o.screenshot, m.screen().data(), kScreenWidth, kScreenHeight,
                            m.dac().data());
  }
  if (wav) ok &= wav->finish(m.clock_ms());
  if (!o.out.empty() && m.files().mode() == Files::Mode::Playback) {
    ok &= m.files().save_written(o.out);
  }
  return ok;
}

}  // namespace

int run(int argc, char** argv, const Program& program) {
  set_program_name(program.name);
  Options options;
  std::optional<Script> script;
  try {
    options = parse_options(argc, argv);
    if (options.help) {
      print_usage(program);
      return 0;
    }
    if (options.version) {
      std::printf("%s %s\n", program.name, program.version);
      return 0;
    }
    if (!options.play.empty()) {
      ScriptError error;
      script = parse_script(read_script_file(options.play), options.play, &error);
      if (!script) {
        say(error.message());
        return 2;
      }
    }
  } catch (const UsageError& e) {
    say(e.message);
    return 2;
  }

  const bool playing = script.has_value();
  const std::uint32_t seed = playing ? script->seed : seed_from_clock();

  // The settings file holds the window's and the speaker's defaults; a headless run has
  // neither, so its output never depends on the player's settings.
  const std::string settings_file =
      options.headless ? std::string() : settings_path(folder_environment());
  Settings settings;
  if (!settings_file.empty()) {
    std::vector<std::string> messages;
    settings = Settings::load(settings_file, &messages);
    for (const auto& line : messages) say(line);
    apply_settings(settings, &options);
    options.sdl.controller_mappings =
        join_path(config_folder(folder_environment()), kControllerMappings);
  }
  bool saving = false;
  const std::string folder = files_folder(options, playing, &saving);
  options.sdl.icon = program.icon;
  if (saving)
    options.sdl.screenshot_dir = join_path(folder, kScreenshotFolder);
  else if (!options.out.empty())
    options.sdl.screenshot_dir = join_path(options.out, kScreenshotFolder);

  // The WAV is written as the run goes: a file that cannot be started is refused now.
  std::unique_ptr<WavWriter> wav;
  if (!options.wav.empty()) {
    wav = std::make_unique<WavWriter>(options.wav, speaker_peak(options.sdl.volume));
    if (!wav->ok()) return 2;
  }

  std::unique_ptr<DemoRecorder> recorder;
  if (!options.record.empty()) {
    std::string error;
    recorder = DemoRecorder::create(options.record, seed, &error);
    if (!recorder) {
      say(error);
      return 2;
    }
  }

  std::unique_ptr<ScriptPlayer> player;
  std::vector<std::pair<std::string, std::optional<std::string>>> recorded_files;
  if (playing) {
    recorded_files = std::move(script->files);
    player = std::make_unique<ScriptPlayer>(std::move(*script),
                                            options.out.empty() ? std::string() : options.out);
  }

  std::unique_ptr<Host> host;
  WindowHost* window = nullptr;
  WindowState window_at_start;
  if (options.headless) {
    host = make_headless_host(player.get());
  } else {
    std::string error;
    auto opened = open_sdl_host(options.sdl, player.get(), &error);
    if (!opened) {
      say(error);
      if (recorder) recorder->finish();
      return 1;
    }
    window = opened.get();
    window_at_start = window->window_state();
    host = std::move(opened);
  }

  int status = 0;
  {
    ExitWatch watch(*host, [&wav](std::uint64_t ms, unsigned hz) {
      if (wav) wav->tone(ms, hz);
    });
    Machine m(watch);
    m.set_run_seed(seed);
    m.set_tone_logging(false);  // the WAV takes the changes as they come
    m.files().set_directory(folder);
    if (!saving) m.files().set_mode(Files::Mode::Playback);  // writes stay in memory
    if (playing) {
      for (auto& [name, contents] : recorded_files) m.files().add_recorded(name, contents);
    }
    if (recorder) m.set_observer(recorder.get());
    set_machine(&m);
    status = run_entry(program.entry);
    m.set_observer(nullptr);
    try {
      // A replay must end where this run ended: in the host's wait, or by the game itself.
      if (recorder) recorder->finish_at(watch.exit_wait().value_or(m.wait_count() + 1));
      if (!write_outputs(options, m, wav.get()) && status == 0) status = 1;
      // Deliberate: a script's shot that failed fails the run, as a failed --screenshot does.
      if (player && player->shot_failed() && status == 0) status = 1;
    } catch (const std::exception& e) {
      // Deliberate: the outputs of a finished run can fail in any way (memory too), and
      // each failure is one line and status 1, never an abort.
      say(std::string("writing what the run made: ") + e.what());
      status = 1;
    }
    set_machine(nullptr);
  }
  // What the player changed about the window is remembered for next time; a demo being
  // played writes nothing outside --out.
  if (window && !playing && !settings_file.empty()) {
    const WindowState end = window->window_state();
    if (end.fullscreen != window_at_start.fullscreen)
      settings.set_flag("fullscreen", end.fullscreen);
    if (end.windowed != window_at_start.windowed) settings.set_size("window", end.windowed);
    if (settings.should_save()) settings.save(settings_file);
  }
  host.reset();
  return status;
}

}  // namespace pc
