// The files a run reads or writes of its own accord: an output named on the command line
// must be none of them, or the run would read its own output or replace what it reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The game's files in its folder (the table's temporary and lock files are hidden names no
// output is given by mistake).
inline constexpr std::string_view kGameFiles[] = {"zorvanix.dat", "zorvanix.sco",
                                                  "zorvanix.sco.bak"};

// Whether two paths name one file: the same device and inode where both exist, the same
// path with links followed where neither does (an output not made yet).
bool same_file(const std::string& a, const std::string& b);

struct NamedOutput {
  std::string_view option;  // "--wav"
  std::string path;
};

// The line that refuses the first output that is one of the game's files in one of
// `folders` (empty ones skipped) or one of `inputs`; nullopt when there is none.
std::optional<std::string> output_clash(const std::vector<NamedOutput>& outputs,
                                        const std::vector<std::string>& folders,
                                        const std::vector<std::string>& inputs);

}  // namespace pc
