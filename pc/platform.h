// What differs between the systems the PC layer runs on, in small calls: one implementation
// in pc/posix/, one in pc/windows/, chosen by the build. The player's files, their atomic
// replacement and their locks have their own headers in storage/ (files.h, atomic_file.h,
// file_lock.h, user_files.h, folders.h), implemented the same way.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace pc::platform {

// Whether c ends a folder's name in a path: '/', and on Windows '\' as well.
bool is_separator(char c);
// The separator that join_path puts between a folder and a name.
char separator();
// How many characters of path name its root ("/"; on Windows also "C:", "C:\" and
// "\\server\share\"); 0 for a relative path.
std::size_t root_length(std::string_view path);

// Sets an environment variable; with replace false, only when it is unset.
void set_environment(const char* name, const char* value, bool replace);
void unset_environment(const char* name);

// Whether standard error goes to a terminal (a console).
bool stderr_is_terminal();
// A program of its own window (a Windows GUI program has no console of its own) writes its
// standard output and error to the console it was started from, if any; a stream that
// already goes to a file or a pipe stays there. Call it before anything is written.
void use_parent_console();
// Makes the standard streams write bytes as they are: '\n' stays '\n'.
void use_binary_standard_streams();

// A new file under path for writing bytes, never one that is there: nullptr with errno set
// (EEXIST when something is under the name).
std::FILE* create_new_file(const std::string& path);

// Asks the system for tight timer wake-ups for the rest of the process (Linux: the least
// timer slack; Windows: a one-millisecond timer period where high-resolution timers are
// missing).
void use_precise_timers();
// Sleeps on the calling thread until t, without spinning.
void sleep_until(std::chrono::steady_clock::time_point t);

}  // namespace pc::platform
