// What differs between the systems the PC layer runs on, in small calls: one implementation
// in pc/posix/, one in pc/windows/, chosen by the build. The player's files, their atomic
// replacement and their locks have their own headers in storage/ (files.h, atomic_file.h,
// file_lock.h, user_files.h, folders.h), implemented the same way.
#pragma once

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
// Makes the standard streams write bytes as they are: '\n' stays '\n'.
void use_binary_standard_streams();

// A new file under path for writing bytes, never one that is there: nullptr with errno set
// (EEXIST when something is under the name).
std::FILE* create_new_file(const std::string& path);

}  // namespace pc::platform
