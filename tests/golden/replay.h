// Replaying a golden demo in the game and summing up how the game ended: the last screen,
// the speaker's tone timeline, every file written, the score and what happened in play.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace golden {

struct Outcome {
  std::string digest;                          // the summary, one "name value" per line
  std::string png;                             // the last screen as an indexed PNG
  std::map<std::string, std::string> written;  // the files the game wrote
  int deaths = 0, rescues = 0, levels = 0;
};

// Replays the demo at path headless. nullopt with *error set when it cannot be read.
std::optional<Outcome> replay(const std::string& path, std::string* error);

}  // namespace golden
