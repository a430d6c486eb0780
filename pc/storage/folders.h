// Where the player's files live: the per-user folders of the XDG base directory rules (on
// Windows, the roaming application data's zorvanix folder holds both).
#pragma once

#include <string>

namespace pc {

// The variables the folders come from; null when unset.
struct FolderEnvironment {
  const char* home = nullptr;
  const char* xdg_data_home = nullptr;
  const char* xdg_config_home = nullptr;
};
FolderEnvironment folder_environment();  // from the process's environment

// $XDG_DATA_HOME/zorvanix, or $HOME/.local/share/zorvanix when it is unset. A relative
// XDG value is ignored, as the rules say. Empty when there is no absolute base at all.
std::string data_folder(const FolderEnvironment& env);
// $XDG_CONFIG_HOME/zorvanix, or $HOME/.config/zorvanix; empty as above.
std::string config_folder(const FolderEnvironment& env);

// Where the folders come from, in the help's words (a long one broken to its indent): the
// game's files, the settings, and why there are none when the base folder is missing.
struct FolderRules {
  const char* data;
  const char* config;
  const char* none;
};
FolderRules folder_rules();

// Creates dir and every missing folder above it (new ones private to the user). False, with
// the reason in *error, when it cannot, or when dir exists but is not a folder.
bool make_folders(const std::string& dir, std::string* error);

}  // namespace pc
