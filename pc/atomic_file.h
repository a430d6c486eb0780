// Replacing a file so that a crash never leaves half of it, nor a trail of temporaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// The new contents go into one temporary file beside the target, ".NAME.tmp", and commit()
// renames it over the target. A temporary left by a killed run is reused by the next
// replacement of the same target, so there is never more than one. A symbolic link is
// written through: the file it leads to is replaced, in that file's own folder.
//
// Every failure prints one line on standard error ("cannot write PATH: reason") once;
// after it, writes and commit() return false and the old file stays as it was.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // without a commit, the temporary file is removed

  bool ok() const { return fd_ >= 0; }
  // Appends at the end of what has been written.
  bool write(const void* data, std::size_t size);
  // Overwrites bytes already written (a header whose sizes are known only at the end).
  bool write_at(std::uint64_t offset, const void* data, std::size_t size);
  // Syncs the temporary file and renames it over the target.
  bool commit();

  // The temporary file's name for a target (after following links), for tests.
  static std::string temporary_for(const std::string& target);

 private:
  bool fail(int err);
  void discard();

  std::string path_;    // as given, for messages
  std::string target_;  // the file that is replaced, links followed
  std::string temp_;
  int fd_ = -1;
};

// Called after each replacement that took effect, with the target's path: for a host whose
// storage must be told (the browser's). nullptr: none.
void set_replacement_hook(void (*hook)(const std::string& target));

}  // namespace pc
