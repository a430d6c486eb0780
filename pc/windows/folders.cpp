/*
 * Finds the player's application data folder, derives the game's folder from it, and creates
 * folders along a path. The environment carries the roaming folder as home, and both the data and
 * the settings paths are built from that. When there is none, home is null and the paths come out
 * empty, which make_folders refuses.
 */
#include "pc/storage/folders.h"

#include <shlobj.h>
#include <windows.h>

#include <cstring>

#include "pc/platform.h"
#include "pc/storage/files.h"
#include "pc/windows/wide.h"

namespace pc {

namespace {

constexpr const char* kAppFolder = ZX_NAME;

// The player's roaming application data folder (%APPDATA%), or empty.
const std::string& roaming_folder() {
  // Looked up once; a failure is remembered as an empty string for the rest of the run.
  static const std::string folder = [] {
    PWSTR path = nullptr;
    std::string found;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path) == S_OK)
      found = windows::narrow(path);
    // Needed after a failed lookup too; a null pointer is accepted.
    CoTaskMemFree(path);
    return found;
  }();
  return folder;
}

}  // namespace

// The XDG variables mean nothing here: home is the roaming folder.
FolderEnvironment folder_environment() {
  // The pointer handed out stays valid because the string is static.
  const std::string& roaming = roaming_folder();
  return FolderEnvironment{roaming.empty() ? nullptr : roaming.c_str(), nullptr, nullptr};
}

// %APPDATA%\zorvanix holds the game's files and the settings both.
std::string data_folder(const FolderEnvironment& env) {
  if (env.home == nullptr || platform::root_length(env.home) == 0) return {};
  return join_path(env.home, kAppFolder);
}

std::string config_folder(const FolderEnvironment& env) {
  return data_folder(env);
}

FolderRules folder_rules() {
  return {"%APPDATA%\\" ZX_NAME, "%APPDATA%\\" ZX_NAME ", beside the game's files",
          "no roaming application data folder"};
}

// Works from the root down and leaves the folders already made in place when a later one fails.
bool make_folders(const std::string& dir, std::string* error) {
  if (dir.empty()) {
    *error = "no folder named";
    return false;
  }
  const std::size_t root = platform::root_length(dir);
  // Each separator ends a prefix to create. With a root length of 3, C:\a\b gives C:\a at 4 and
  // the whole path at 6.
  for (std::size_t at = root > 0 ? root : 1; at <= dir.size(); ++at) {
    if (at != dir.size() && !platform::is_separator(dir[at])) continue;
    if (platform::is_separator(dir[at - 1])) continue;  // a doubled separator
    const std::wstring part = windows::widen(dir.substr(0, at));
    if (CreateDirectoryW(part.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) continue;
    if (windows::exists(part)) continue;  // a root, a drive
    *error = std::strerror(windows::last_errno());
    return false;
  }
  // ERROR_ALREADY_EXISTS is also what a plain file under the name gives, so the end result is
  // checked.
  const DWORD attributes = GetFileAttributesW(windows::widen(dir).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *error = std::strerror(windows::last_errno());
    return false;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *error = "not a folder";
    return false;
  }
  return true;
}

}  // namespace pc
