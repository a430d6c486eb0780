// The command line: options, the player or recorder, the host, and the run itself.
#include "pc/run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "pc/host/exit_watch.h"
#include "pc/host/headless.h"
#include "pc/host/options.h"
#include "pc/host/own_files.h"
#include "pc/host/run_steps.h"
#include "pc/host/sdl/sdl_host.h"
#include "pc/host/sdl/sdl_message.h"
#include "pc/machine.h"
#include "pc/media/png.h"
#include "pc/media/wav.h"
#include "pc/platform.h"
#include "pc/say.h"
#include "pc/script/player.h"
#include "pc/script/reader.h"
#include "pc/script/recorder.h"
#include "pc/storage/folders.h"
#include "pc/storage/settings.h"
#include "pc/storage/user_files.h"
#include "pc/synth.h"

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
  const FolderRules rules = folder_rules();
  const std::string data = data_folder(env);
  const std::string settings = settings_path(env);
  const std::string config = config_folder(env);
  const std::string controllers = config.empty() ? config : join_path(config, kControllerMappings);
  const std::string none = std::string("(none: ") + rules.none + ")";
  const auto shown = [&](const std::string& path) { return path.empty() ? none : path; };
  const std::string shots =
      data.empty() ? none : join_path(data, kScreenshotFolder) + platform::separator();
  std::fputs(usage_text(program.name).c_str(), stdout);
  std::printf(
      "files:\n"
      "  %s, %s.sco\n"
      "      the levels and the high scores (%s; --dir names another folder)\n"
      "  %s\n"
      "      screenshots (F12 or PrintScreen)\n"
      "  %s\n"
      "      the port's settings (%s)\n"
      "  %s\n"
      "      game-controller mappings, SDL's format, beside the settings (if present)\n",
      data.empty() ? none.c_str() : join_path(data, ZX_NAME ".dat").c_str(), ZX_NAME, rules.data,
      shots.c_str(), shown(settings).c_str(), rules.config, shown(controllers).c_str());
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

// The host the run plays in: a window, or none. Null after one line when no window opens.
std::unique_ptr<Host> open_host(const Options& options, ScriptPlayer* player, WindowHost** window) {
  *window = nullptr;
  if (options.headless) return make_headless_host(player);
  std::string error;
  auto opened = open_sdl_host(options.sdl, player, &error);
  if (!opened) {
    say(error);
    return nullptr;
  }
  *window = opened.get();
  return opened;
}

// The program on the machine, from its start to its end, then what it was asked to write.
int play(const Program& program, const Request& request, const GameFolder& folder,
         std::uint32_t seed, Host& host, ScriptPlayer* player,
         std::vector<std::pair<std::string, std::optional<std::string>>> recorded_files,
         RunOutputs* outputs) {
  WavWriter* wav = outputs->wav.get();
  ExitWatch watch(host, [wav](std::uint64_t ms, unsigned hz) {
    if (wav) wav->tone(ms, hz);
  });
  Machine m(watch);
  m.set_run_seed(seed);
  m.set_tone_logging(false);  // the WAV takes the changes as they come
  m.files().set_directory(folder.dir);
  // Writes stay in memory while a demo plays, and when there is no folder to save in.
  if (!folder.saving) m.files().set_mode(player ? Files::Mode::Playback : Files::Mode::Unsaved);
  for (auto& [name, contents] : recorded_files) m.files().add_recorded(name, std::move(contents));
  if (outputs->recorder) m.set_observer(outputs->recorder.get());
  set_machine(&m);
  int status = run_entry(program.entry);
  m.set_observer(nullptr);
  // A replay must end where this run ended: in the host's wait, or by the game itself.
  status = finish_outputs(request.options, m, watch.exit_wait().value_or(m.wait_count() + 1),
                          outputs, player, status);
  set_machine(nullptr);
  return status;
}

// A start that ended before its window opened: what it said goes to a message box as well,
// for a player who started it from a menu and sees no standard error.
int failed_start(int status, const std::string& said, bool headless) {
  if (status != 0 && !said.empty() &&
      sdl::start_failure_box_wanted(headless, platform::stderr_is_terminal(),
                                    std::getenv("ZX_NO_MESSAGE_BOX")))
    sdl::show_start_failure(said);
  return status;
}

// --headless among the arguments, for a command line that could not be read whole.
bool asked_headless(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--headless") return true;
  return false;
}

}  // namespace

std::optional<int> read_request(int argc, char** argv, const Program& program, Request* request) {
  try {
    request->options = parse_options(argc, argv);
    const Options& options = request->options;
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
      request->script = parse_script(read_script_file(options.play), options.play, &error);
      if (!request->script) {
        say(error.message());
        return 2;
      }
    }
  } catch (const UsageError& e) {
    say(e.message);
    return 2;
  }
  return std::nullopt;
}

SettingsFile load_settings(const std::string& path, Options* options) {
  SettingsFile file;
  file.path = path;
  if (path.empty()) return file;
  std::vector<std::string> messages;
  file.settings = Settings::load(path, &messages);
  for (const auto& line : messages) say(line);
  apply_settings(file.settings, options);
  options->sdl.controller_mappings = join_path(folder_part(path), kControllerMappings);
  return file;
}

GameFolder game_folder(const Options& o, bool playing) {
  if (!o.dir.empty()) return {o.dir, !playing};
  if (playing) return {".", false};  // the files a demo does not carry
  // Deliberate: the game's files live in the player's data folder, not in whatever folder
  // the program was started from, so a start from the desktop's menu finds them again.
  const std::string dir = data_folder(folder_environment());
  std::string error = folder_rules().none;
  if (!dir.empty() && make_folders(dir, &error)) return {dir, true};
  say("cannot make the folder for the game's files" + (dir.empty() ? "" : " " + dir) + ": " +
      error + "; playing without saving");
  return {};  // no folder: the game finds no files and keeps what it writes in memory
}

std::optional<int> open_outputs(const Options& options, std::uint32_t seed, RunOutputs* outputs) {
  // The WAV is written as the run goes: a file that cannot be started is refused now.
  if (!options.wav.empty()) {
    outputs->wav = std::make_unique<WavWriter>(options.wav, speaker_peak(options.sdl.volume));
    if (!outputs->wav->ok()) return 2;
  }
  if (!options.record.empty()) {
    std::string error;
    outputs->recorder = DemoRecorder::create(options.record, seed, &error);
    if (!outputs->recorder) {
      say(error);
      return 2;
    }
  }
  return std::nullopt;
}

int finish_outputs(const Options& options, Machine& m, std::uint64_t end_wait, RunOutputs* outputs,
                   const ScriptPlayer* player, int status) {
  try {
    // A demo that could not be written whole fails the run, as the other outputs do.
    if (outputs->recorder && !outputs->recorder->finish_at(end_wait) && status == 0) status = 1;
    if (!write_outputs(options, m, outputs->wav.get()) && status == 0) status = 1;
    // Deliberate: a script's shot that failed fails the run, as a failed --screenshot does.
    if (player && player->shot_failed() && status == 0) status = 1;
  } catch (const std::exception& e) {
    // Deliberate: the outputs of a finished run can fail in any way (memory too), and
    // each failure is one line and status 1, never an abort.
    say(std::string("writing what the run made: ") + e.what());
    status = 1;
  }
  return status;
}

int remember_window(SettingsFile* file, const WindowState& start, const WindowState& end,
                    int status) {
  if (file->path.empty()) return status;
  Settings& settings = file->settings;
  if (end.fullscreen != start.fullscreen) settings.set_flag("fullscreen", end.fullscreen);
  if (end.windowed != start.windowed) settings.set_size("window", end.windowed);
  // Deliberate: settings that could not be saved fail the run, as any other file it
  // writes does; what the run itself wrote is already in place.
  if (settings.should_save() && !settings.save(file->path) && status == 0) status = 1;
  return status;
}

int run(int argc, char** argv, const Program& program) {
  set_program_name(program.name);
  platform::use_parent_console();
  platform::use_binary_standard_streams();
  auto said = std::make_optional<SaidLines>();  // until the window is open
  Request request;
  if (const auto status = read_request(argc, argv, program, &request))
    return failed_start(*status, said->text(), asked_headless(argc, argv));
  Options& options = request.options;
  const bool playing = request.script.has_value();
  const std::uint32_t seed = playing ? request.script->seed : seed_from_clock();

  // The settings file holds the window's and the speaker's defaults; a headless run has
  // neither, so its output never depends on the player's settings.
  SettingsFile settings = load_settings(
      options.headless ? std::string() : settings_path(folder_environment()), &options);
  const GameFolder folder = game_folder(options, playing);
  options.sdl.icon = program.icon;
  options.sdl.note_font = program.font;
  // A player who started the game from a menu sees no standard error: the window says it too.
  if (!folder.saving && !playing)
    options.sdl.start_note = "playing without saving: the game's folder cannot be made";
  if (folder.saving)
    options.sdl.screenshot_dir = join_path(folder.dir, kScreenshotFolder);
  else if (!options.out.empty())
    options.sdl.screenshot_dir = join_path(options.out, kScreenshotFolder);

  // Deliberate: an output that is one of the files the run reads or writes would be read as
  // the game's file (a demo recorded as the table) or replace it; it is refused.
  if (const auto clash = output_clash({{"--record", options.record},
                                       {"--wav", options.wav},
                                       {"--screenshot", options.screenshot}},
                                      {folder.dir, options.out}, {options.play})) {
    say(*clash);
    return failed_start(2, said->text(), options.headless);
  }
  RunOutputs outputs;
  if (const auto status = open_outputs(options, seed, &outputs))
    return failed_start(*status, said->text(), options.headless);

  std::unique_ptr<ScriptPlayer> player;
  std::vector<std::pair<std::string, std::optional<std::string>>> recorded_files;
  if (playing) {
    recorded_files = std::move(request.script->files);
    player = std::make_unique<ScriptPlayer>(std::move(*request.script), options.out);
  }

  WindowHost* window = nullptr;
  std::unique_ptr<Host> host = open_host(options, player.get(), &window);
  if (!host) {
    if (outputs.recorder) outputs.recorder->finish();
    return failed_start(1, said->text(), options.headless);
  }
  said.reset();
  const WindowState window_at_start = window ? window->window_state() : WindowState{};

  int status = play(program, request, folder, seed, *host, player.get(), std::move(recorded_files),
                    &outputs);
  // What the player changed about the window is remembered for next time; a demo being
  // played writes nothing outside --out.
  if (window && !playing)
    status = remember_window(&settings, window_at_start, window->window_state(), status);
  host.reset();
  return status;
}

}  // namespace pc
