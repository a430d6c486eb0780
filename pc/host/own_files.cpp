/*
 * Finds out whether an output path would hit a file the run itself uses. output_clash tests each
 * output against the game's names in each folder and then against the inputs, and stops at the
 * first match. The comparison is by same_file, which uses file identity where it can and resolved
 * paths for files not made yet.
 */
#include "pc/host/own_files.h"

#include <filesystem>
#include <system_error>

#include "pc/storage/files.h"
#include "pc/storage/user_files.h"

namespace pc {

namespace {

namespace fs = std::filesystem;

// The path with its links followed as far as they lead, made absolute and plain.
fs::path resolved(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) return path;
  // The limit ends the walk when links lead round in a circle.
  constexpr int kMaxLinks = 40;
  // Links are followed by hand because weakly_canonical does not follow one whose target is
  // missing, and an output may be such a link.
  for (int i = 0; i < kMaxLinks && fs::is_symlink(p, ec); i++) {
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative target counts from the link's own folder, not from the current one.
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  fs::path plain = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : plain;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  const std::optional<FileId> ia = file_id(a);
  const std::optional<FileId> ib = file_id(b);
  if (ia && ib) return ia->device == ib->device && ia->index == ib->index;
  // A file that exists and one that does not cannot be the same.
  if (ia || ib) return false;
  return resolved(a) == resolved(b);
}

std::optional<std::string> output_clash(const std::vector<NamedOutput>& outputs,
                                        const std::vector<std::string>& folders,
                                        const std::vector<std::string>& inputs) {
  for (const NamedOutput& out : outputs) {
    // An empty path means the option was not given.
    if (out.path.empty()) continue;
    auto refuse = [&](const std::string& what) {
      return std::string(out.option) + " " + out.path + ": that is " + what +
             ", which the run reads or writes; name another file";
    };
    for (const std::string& folder : folders) {
      if (folder.empty()) continue;
      for (std::string_view name : kGameFiles) {
        const std::string file = join_path(folder, std::string(name));
        if (same_file(out.path, file)) return refuse("the game's own " + file);
      }
    }
    for (const std::string& input : inputs) {
      if (!input.empty() && same_file(out.path, input)) return refuse("the script " + input);
    }
  }
  return std::nullopt;
}

}  // namespace pc
