/*
 * Answers reads of a game file by name from the first source that has it: recorded contents, then
 * what this run wrote to memory, then the folder. Outside Live mode writes stop in memory, and
 * save_written later puts them into a folder. Reads that give an answer and successful writes also
 * update seen_, the last known state of each name, which the high-score save compares with the
 * file to notice that something else changed it.
 */
#include "pc/storage/files.h"

#include "pc/machine.h"
#include "pc/platform.h"
#include "pc/say.h"
#include "pc/storage/atomic_file.h"

namespace pc {

namespace {

// Reads a whole regular file. nullopt when missing (silently, *missing set) or unreadable
// (with a message).
std::optional<std::string> read_file(const std::string& path, bool* missing) {
  std::string error;
  std::optional<std::string> contents = read_regular_file(path, kMaxFileBytes, missing, &error);
  if (!contents && !*missing) say(error);
  return contents;
}

}  // namespace

std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  if (platform::is_separator(dir.back())) return dir + name;
  return dir + platform::separator() + name;
}

namespace {

// Where the name after the folder starts: after the last separator, or after the root
// (a drive's "C:" on Windows).
std::size_t name_start(const std::string& path) {
  // A path ending in a separator stops the scan at once: "a/b/" gives 4, its whole length, so its
  // name is empty.
  std::size_t at = path.size();
  while (at > 0 && !platform::is_separator(path[at - 1])) --at;
  return at > 0 ? at : platform::root_length(path);
}

}  // namespace

std::string folder_part(const std::string& path) {
  return path.substr(0, name_start(path));
}

std::string name_part(const std::string& path) {
  return path.substr(name_start(path));
}

bool is_plain_file_name(std::string_view name) {
  constexpr std::size_t kMaxName = 255;
  if (name.empty() || name.size() > kMaxName || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool write_file_atomically(const std::string& path, const std::string& contents) {
  AtomicFile file(path);
  return file.write(contents.data(), contents.size()) && file.commit();
}

void Files::add_recorded(const std::string& name, std::optional<std::string> contents) {
  recorded_[name].push_back(std::move(contents));
}

std::optional<std::string> Files::read(const std::string& name) {
  std::optional<std::string> result;
  bool missing = false;
  last_read_recorded_ = false;
  // Once its records are used up, a name falls through to the later sources.
  if (auto it = recorded_.find(name); it != recorded_.end() && !it->second.empty()) {
    last_read_recorded_ = true;
    result = std::move(it->second.front());
    it->second.pop_front();
    missing = !result;
  } else if (auto w = written_.find(name); w != written_.end()) {  // only playback writes here
    result = w->second;
  } else if (dir_.empty()) {
    missing = true;  // no folder: nothing to find
  } else {
    result = read_file(join_path(dir_, name), &missing);
  }
  last_read_missing_ = missing;
  // An unreadable file leaves seen_ alone, since nullopt there means missing and would pass for a
  // known state.
  if (result || missing) seen_[name] = result;
  if (observer_) observer_->on_file_read(name, result);
  return result;
}

bool Files::write(const std::string& name, const std::string& contents) {
  if (mode_ != Mode::Live) {
    written_[name] = contents;
    seen_[name] = contents;
    return true;
  }
  if (!write_file_atomically(join_path(dir_, name), contents)) return false;
  seen_[name] = contents;
  return true;
}

bool Files::save_written(const std::string& dir) const {
  bool ok = true;
  bool kept = false;  // the folder's own high-score file went into the backup
  // The high-score file goes first because kept must be known before the loop reaches its .bak
  // entry.
  if (!scores_name_.empty() && written_.count(scores_name_) != 0) ok = save_scores_into(dir, &kept);
  for (const auto& [name, contents] : written_) {
    if (name == scores_name_) continue;
    // Writing the run's own .bak now would replace the backup just made of the folder's file.
    if (kept && name == scores_name_ + ".bak") continue;
    // A failure is remembered while the remaining files are still written.
    if (!write_file_atomically(join_path(dir, name), contents)) ok = false;
  }
  return ok;
}

}  // namespace pc
