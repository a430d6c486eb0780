/*
 * Works out the per-user data and config folders from environment values, and creates a folder
 * along with its missing parents. The path functions look only at the struct they are given, which
 * folder_environment fills from the process.
 */
#include "pc/storage/folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/storage/files.h"

namespace pc {

namespace {

constexpr const char* kAppFolder = ZX_NAME;

bool absolute(const char* p) {
  return p != nullptr && p[0] == '/';
}

// A relative or unset value is skipped: xdg "data" with home "/home/u" and under_home ".config"
// gives /home/u/.config/ and then kAppFolder. With neither absolute the result is empty, which
// make_folders refuses.
std::string user_folder(const char* xdg, const char* home, const char* under_home) {
  if (absolute(xdg)) return join_path(xdg, kAppFolder);
  if (absolute(home)) return join_path(join_path(home, under_home), kAppFolder);
  return {};
}

}  // namespace

FolderEnvironment folder_environment() {
  return FolderEnvironment{std::getenv("HOME"), std::getenv("XDG_DATA_HOME"),
                           std::getenv("XDG_CONFIG_HOME")};
}

std::string data_folder(const FolderEnvironment& env) {
  return user_folder(env.xdg_data_home, env.home, ".local/share");
}

std::string config_folder(const FolderEnvironment& env) {
  return user_folder(env.xdg_config_home, env.home, ".config");
}

FolderRules folder_rules() {
  return {"$XDG_DATA_HOME/" ZX_NAME ", else\n      ~/.local/share/" ZX_NAME,
          "$XDG_CONFIG_HOME/" ZX_NAME ", else ~/.config/" ZX_NAME, "HOME is not set"};
}

bool make_folders(const std::string& dir, std::string* error) {
  if (dir.empty()) {
    *error = "no folder named";
    return false;
  }
  // For "/a/b" this makes "/a", then "/a/b"; starting at 1 skips the empty part before the leading
  // slash.
  for (std::size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
    *error = std::strerror(errno);
    return false;
  }
  // EEXIST also comes back when a plain file has the name, so the type is checked here.
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = "not a folder";
    return false;
  }
  return true;
}

}  // namespace pc
