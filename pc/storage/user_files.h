// Files a player names on the command line (a script to play, a demo to record): opened
// so that nothing blocks for ever and nothing a player has is written over.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

// How long a pipe that nobody writes into is waited for before it is refused.
inline constexpr std::chrono::milliseconds kPipeWriterWait{500};

// The whole file, at most limit + 1 bytes of it (more is for the caller to refuse). A pipe
// is read as long as a program writes into it; a named pipe that no program opens for
// writing within kPipeWriterWait is refused. On failure returns nullopt and sets *error to
// "cannot read PATH: reason".
std::optional<std::string> read_user_file(const std::string& path, std::size_t limit,
                                          std::string* error);

// A new file for writing, as a descriptor: never an existing file, which is refused;
// a pipe, a device or a socket is written into as open_to_write_into() opens it. On
// failure returns -1 and sets *error to one line without the program's name.
int create_user_file(const std::string& path, std::string* error);

// Which file a descriptor has open: a new file of this run's is removed only while it is
// still the one under its name.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
};
// The id of what is under path, links followed; nullopt when nothing is.
std::optional<FileId> file_id(const std::string& path);
// The id of a regular file open as fd; nullopt for anything else (a pipe, a device).
std::optional<FileId> regular_file_id(int fd);
// Removes path when it is still the file of that id; false when it is not, or on failure.
bool remove_if_same(const std::string& path, const FileId& id);

// Whether an existing thing of this mode is written into as it is (a pipe, a character
// device, a socket) rather than created or replaced.
bool is_written_into(unsigned mode);

// Opens a pipe, a character device or a socket for writing into it, in blocking mode.
// Never waits: a pipe that no program reads from is refused, and so is a socket nobody
// listens on. A block device is refused (a disk is no place for a game's output). While
// such a pipe or socket is open, a reader that goes away is a write error (EPIPE) rather
// than the end of the program. On failure returns -1 and sets *reason.
int open_to_write_into(const std::string& path, std::string* reason);

}  // namespace pc
