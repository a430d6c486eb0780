// The high-score file's saves: under its lock, and entering this run's results into the
// tables that another copy of the game may have saved since this run read them.
#include <optional>
#include <string>

#include "pc/say.h"
#include "pc/storage/file_lock.h"
#include "pc/storage/files.h"
#include "pc/storage/score_merge.h"

namespace pc {

namespace {

// The lock of path, or none (said on standard error) when it cannot be had: the save goes
// on as it did before there were locks.
std::optional<FileLock> lock_for(const std::string& path) {
  std::string error;
  std::optional<FileLock> lock = FileLock::take(path, &error);
  if (!lock) say(error + "; saving without it");
  return lock;
}

// The whole file, or nullopt when missing (*missing) or unreadable (said on standard error).
std::optional<std::string> read_now(const std::string& path, bool* missing) {
  std::string error;
  std::optional<std::string> contents = read_regular_file(path, kMaxFileBytes, missing, &error);
  if (!contents && !*missing) say(error);
  return contents;
}

ScoreTables entered(ScoreTables tables, const std::vector<NewScore>& scores) {
  for (const NewScore& s : scores) tables = merge_scores(tables, s);
  return tables;
}

}  // namespace

std::optional<std::string> Files::current(const std::string& name, bool* missing) {
  *missing = false;
  if (mode_ != Mode::Live) {
    if (auto w = written_.find(name); w != written_.end()) return w->second;
    if (auto s = seen_.find(name); s != seen_.end()) {
      *missing = !s->second;
      return s->second;
    }
  }
  if (dir_.empty() || mode_ != Mode::Live) {
    *missing = true;
    return std::nullopt;
  }
  return read_now(join_path(dir_, name), missing);
}

bool Files::save_scores(const std::string& name, ScoreTables* tables,
                        const std::optional<NewScore>& mine) {
  scores_name_ = name;
  if (mine) {
    unsaved_.push_back(*mine);
    if (mode_ == Mode::Playback) run_scores_.push_back(*mine);
  }
  const bool shared = mode_ == Mode::Live && !dir_.empty();
  const std::optional<FileLock> lock =
      shared ? lock_for(join_path(dir_, name)) : std::optional<FileLock>();

  bool missing = false;
  const std::optional<std::string> now = current(name, &missing);
  if (!now && !missing) {
    say(name + " cannot be read now: this game's scores are not saved");
    return false;
  }
  const auto seen = seen_.find(name);
  const bool changed = seen == seen_.end() ? now.has_value() : seen->second != now;
  const ScoreFileRead file = read_score_file(now.value_or(std::string()));
  // Deliberate: another copy of the game may have saved its result since this one read the
  // file; this run's results are entered into the tables as they stand now, so neither is
  // lost.
  if (changed) *tables = entered(file.tables, unsaved_);

  // Deliberate: a file that did not read as a table is kept before it is replaced, so nothing
  // a player had is lost without a word.
  if (!file.table) {
    const std::string backup = name + ".bak";
    const std::optional<std::string> raw = read(name);  // the game's own read, as a demo has it
    const bool gone = !raw && last_read_missing();
    if (!gone && (!raw || !write(backup, *raw))) {
      say("cannot keep " + name + " as " + backup + ": this game's scores are not saved");
      return false;
    }
    if (mode_ == Mode::Live)
      say(name + " did not read as a high-score table: kept as " + backup);
    else if (mode_ == Mode::Unsaved)
      say(name + " did not read as a high-score table: " + backup +
          " kept for this run only (playing without saving)");
    else
      say(name + " did not read as a high-score table: " + backup +
          " kept with what the demo writes (nothing reaches the folder while a demo plays)");
  }
  if (!write(name, score_file_text(*tables))) return false;
  unsaved_.clear();
  return true;
}

bool Files::save_scores_into(const std::string& dir, bool* kept) const {
  *kept = false;
  const std::string path = join_path(dir, scores_name_);
  const std::string& ours = written_.at(scores_name_);
  const std::optional<FileLock> lock = lock_for(path);
  bool missing = false;
  const std::optional<std::string> now = read_now(path, &missing);
  if (!now && !missing) {
    say(path + " cannot be read: this run's scores are not saved into it");
    return false;
  }
  if (!now) return write_file_atomically(path, ours);
  if (*now == ours) return true;  // the same run, saved before
  // Deliberate: the folder's table is another copy's (or the player's): the run's results are
  // entered into it rather than written over it.
  const ScoreFileRead file = read_score_file(*now);
  if (!file.table) {
    if (!write_file_atomically(path + ".bak", *now)) {
      say("cannot keep " + path + " as " + path + ".bak: this run's scores are not saved into it");
      return false;
    }
    say(path + " did not read as a high-score table: kept as " + path + ".bak");
    *kept = true;
  }
  return write_file_atomically(path, score_file_text(entered(file.tables, run_scores_)));
}

}  // namespace pc
