// Files a player names on the command line (a script to play, a demo to record): opened
// so that nothing blocks for ever and nothing a player has is written over.
#pragma once

#include <chrono>
#include <cstddef>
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
// a pipe or a device is written into only when a program already reads from it. On
// failure returns -1 and sets *error to one line without the program's name.
int create_user_file(const std::string& path, std::string* error);

}  // namespace pc
