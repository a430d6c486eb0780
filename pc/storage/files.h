// The game's files. Live runs read and write the current directory (writes replace the
// old file atomically); playback keeps what the game writes in memory and can serve
// the file contents a demo carries.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/storage/score_merge.h"

namespace pc {

class InputObserver;

class Files {
 public:
  // Live: the game's folder is read and written. Playback: a demo plays, and what the game
  // writes stays in memory (for --out). Unsaved: a run with no folder to save in keeps what
  // it writes in memory too.
  enum class Mode { Live, Playback, Unsaved };

  void set_mode(Mode mode) { mode_ = mode; }
  Mode mode() const { return mode_; }
  // The folder of the game's files; empty: there is none, and reads find nothing.
  void set_directory(std::string dir) { dir_ = std::move(dir); }
  void set_observer(InputObserver* observer) { observer_ = observer; }

  // A demo's record of one read of `name` (nullopt: the file was missing). Reads of that
  // name consume these in order before anything else is looked at.
  void add_recorded(const std::string& name, std::optional<std::string> contents);

  // The whole file, or nullopt when it is missing or unreadable. Order of lookup: the
  // demo's recorded reads, then (playback) what this run wrote, then the directory.
  std::optional<std::string> read(const std::string& name);
  // Whether the last read that found nothing found the file missing (rather than unreadable).
  bool last_read_missing() const { return last_read_missing_; }
  // Whether the last read was answered by a demo's record.
  bool last_read_recorded() const { return last_read_recorded_; }

  // Live: replace the file atomically (write_file_atomically); on failure print one line on
  // standard error, leave the old file, return false. Playback: keep the contents in memory.
  bool write(const std::string& name, const std::string& contents);

  // Playback: files written during the run, by name.
  const std::map<std::string, std::string>& written() const { return written_; }
  // Writes every file of written() into dir (atomically each). The high-score file is saved
  // into dir as save_scores saves it: the results of the run are entered into a table found
  // there. False on any failure.
  bool save_written(const std::string& dir) const;

  // The high-score file's save (dos::fsavetables), under the file's lock. When the file is as
  // this run last read or wrote it, *tables are written as they are; when something else
  // changed it, the results of this run not saved yet (`mine` the newest) are entered into
  // the tables the file holds now, and *tables becomes what was saved. A file that did not
  // read as a table is kept as NAME.bak first. False when nothing could be saved: the results
  // are then entered again at the next save.
  bool save_scores(const std::string& name, ScoreTables* tables,
                   const std::optional<NewScore>& mine);

 private:
  Mode mode_ = Mode::Live;
  std::string dir_ = ".";
  InputObserver* observer_ = nullptr;
  std::map<std::string, std::deque<std::optional<std::string>>> recorded_;
  std::map<std::string, std::string> written_;
  // By name: the contents this run last read or wrote (nullopt: it found the file missing).
  std::map<std::string, std::optional<std::string>> seen_;
  std::string scores_name_;           // the high-score file, once saved
  std::vector<NewScore> unsaved_;     // live: results not in the file yet
  std::vector<NewScore> run_scores_;  // playback: every result of the run

  // The file as it stands now, not a read of the game's: playback's copy in memory, or the
  // folder's. nullopt: missing (*missing) or unreadable (said on standard error).
  std::optional<std::string> current(const std::string& name, bool* missing);
  bool save_scores_into(const std::string& dir, bool* kept) const;
  bool last_read_missing_ = false;
  bool last_read_recorded_ = false;
};

// Reads a whole regular file of at most limit bytes, never waiting on a special file. A
// missing file gives nullopt with *missing set; any other failure gives nullopt and sets
// *error to "cannot read PATH: reason".
std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit,
                                             bool* missing, std::string* error);

// Replaces path with contents atomically (see AtomicFile: one temporary beside the target,
// links written through). On failure prints one line on standard error and returns false.
bool write_file_atomically(const std::string& path, const std::string& contents);

// dir/name, or name alone for an empty dir or ".".
std::string join_path(const std::string& dir, const std::string& name);
// The two parts of a path: its folder up to and with the last separator ('/', on Windows
// '\' too; a drive's "C:" is a folder), empty when there is none, and the name after it.
// "a/b/c": "a/b/" and "c".
std::string folder_part(const std::string& path);
std::string name_part(const std::string& path);

// A name the game may open and a demo may carry: 1..255 of [A-Za-z0-9._-], not starting
// with '.', so never a path, a parent or a hidden file.
bool is_plain_file_name(std::string_view name);

// Files larger than this are refused as unreadable.
inline constexpr std::size_t kMaxFileBytes = 16u << 20;

}  // namespace pc
