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

namespace pc {

class InputObserver;

class Files {
 public:
  enum class Mode { Live, Playback };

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
  // Writes every file of written() into dir (atomically each). False on any failure.
  bool save_written(const std::string& dir) const;

 private:
  Mode mode_ = Mode::Live;
  std::string dir_ = ".";
  InputObserver* observer_ = nullptr;
  std::map<std::string, std::deque<std::optional<std::string>>> recorded_;
  std::map<std::string, std::string> written_;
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
// The two parts of a path: its folder up to and with the last '/' (empty when there is
// none), and the name after it. "a/b/c": "a/b/" and "c".
std::string folder_part(const std::string& path);
std::string name_part(const std::string& path);

// A name the game may open and a demo may carry: 1..255 of [A-Za-z0-9._-], not starting
// with '.', so never a path, a parent or a hidden file.
bool is_plain_file_name(std::string_view name);

// Files larger than this are refused as unreadable.
inline constexpr std::size_t kMaxFileBytes = 16u << 20;

}  // namespace pc
