// The steps of pc::run, in the order it takes them, each on its own so that it can be tested:
// the command line, the settings, the game's folder, the outputs opened before the run, the
// run with what it writes at its end, and what the window leaves in the settings.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pc/host/options.h"
#include "pc/host/sdl/sdl_host.h"
#include "pc/media/wav.h"
#include "pc/run.h"
#include "pc/script/recorder.h"
#include "pc/script/script.h"
#include "pc/storage/settings.h"

namespace pc {

class Machine;
class ScriptPlayer;

// What the command line asks for, with the script it names read and checked.
struct Request {
  Options options;
  std::optional<Script> script;  // --play's
};

// Reads the command line into *request. Returns the status when the run ends here: 0 after
// --help or --version, 2 after one line refusing an option or the script.
std::optional<int> read_request(int argc, char** argv, const Program& program, Request* request);

// The settings file a run with a window reads and may rewrite at its end.
struct SettingsFile {
  std::string path;  // empty: none (a headless run, or no folder for it)
  Settings settings;
};

// Reads the settings at path (each message one line) and gives *options the defaults that
// the command line did not set. An empty path reads nothing.
SettingsFile load_settings(const std::string& path, Options* options);

// The folder the game's files are read from and, when saving, written to.
struct GameFolder {
  std::string dir;      // empty: none; the game finds no files
  bool saving = false;  // false: what the game writes stays in memory
};
GameFolder game_folder(const Options& options, bool playing);

// The outputs made as the run goes: each is started before it, so that a target that cannot
// be written is refused before anything is played.
struct RunOutputs {
  std::unique_ptr<WavWriter> wav;
  std::unique_ptr<DemoRecorder> recorder;
};
// Returns the status (2, after one line) when an output cannot be started.
std::optional<int> open_outputs(const Options& options, std::uint32_t seed, RunOutputs* outputs);

// Completes what the run was asked to write at its end: the demo, ending at the wait the run
// ended in, the last picture, the WAV and --out's files. Returns the run's status: status,
// or 1 when it was 0 and something could not be written (one line each).
int finish_outputs(const Options& options, Machine& m, std::uint64_t end_wait, RunOutputs* outputs,
                   const ScriptPlayer* player, int status);

// What the player changed about the window, kept in the settings for next time, and the
// file rewritten when that changed it. Returns the run's status: status, or 1 when it was
// 0 and the file could not be written (one line).
int remember_window(SettingsFile* file, const WindowState& start, const WindowState& end,
                    int status);

}  // namespace pc
