// Replacing a file so that a crash never leaves half of it, nor a trail of temporaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct stat;

namespace pc {

// The new contents go into a temporary file beside the target, ".NAME.tmp", and commit()
// renames it over the target. The temporary is always made new (never one that is there):
// one left by a killed run is removed first when it is a plain file of this user's with no
// other name, and so is a link, pipe or socket of this user's; anything else under that
// name (a directory, another user's file, a file with other names) stops the save with one
// line. A symbolic link is written through: the file it leads to is replaced, in that
// file's own folder. The new file keeps the replaced one's permissions (and owner and
// group, where the process may set them); a new file gets them from the umask.
//
// A pipe, a character device or a socket is not replaced but written into as it is (see
// open_to_write_into): there is nothing to undo there, so what was written stays written.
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
  // Whether the output is written into as it is (a pipe, a device, a socket): then bytes
  // once written cannot be overwritten.
  bool streams() const { return streams_; }
  // Overwrites bytes already written (a header whose sizes are known only at the end).
  // Not for an output that streams().
  bool write_at(std::uint64_t offset, const void* data, std::size_t size);
  // Syncs the temporary file and renames it over the target (for a stream: closes it).
  bool commit();

  // The temporary file's name for a target (after following links), for tests.
  static std::string temporary_for(const std::string& target);

 private:
  bool fail(int err);
  bool fail(const std::string& reason);
  void discard();
  bool open_stream();
  bool close_stream();
  bool replace();  // syncs the temporary and puts it under the target's name
  bool make_temporary(const struct stat* old);

  std::string path_;    // as given, for messages
  std::string target_;  // the file that is replaced, links followed
  std::string temp_;
  int fd_ = -1;
  bool streams_ = false;
};

// Called after each replacement that took effect, with the target's path: for a host whose
// storage must be told (the browser's). nullptr: none.
void set_replacement_hook(void (*hook)(const std::string& target));

}  // namespace pc
