// For the page's panel: the built-in level file, downloadable before the game has written
// it, and a look at a file the visitor loads before it replaces one of the game's.
#include <cstddef>
#include <string>
#include <string_view>

#include "game/game.h"
#include "pc/files.h"
#include "pc/score_table.h"

// Exported to the page by the link (app/CMakeLists.txt).
extern "C" {

const unsigned char* zx_web_builtin_levels() {
  return game::defaultdat;
}

int zx_web_builtin_levels_size() {
  return static_cast<int>(game::defaultdatsize);
}

// Why bytes would not be read as the game's level file (levels 1) or high-score table
// (levels 0), in words to follow the file's name; empty when they read as one.
const char* zx_web_file_doubt(int levels, const unsigned char* bytes, int size) {
  static std::string doubt;
  doubt.clear();
  const auto n = static_cast<std::size_t>(size < 0 ? 0 : size);
  if (n > pc::kMaxFileBytes) {
    doubt = "is larger than the game reads (" + std::to_string(pc::kMaxFileBytes >> 20) +
            " MB at most)";
  } else if (levels) {
    const int got = game::levelfilevalues(bytes, n);
    if (got < game::levelfilesize())
      doubt = "does not read as a level file: it holds " + std::to_string(got) + " of its " +
              std::to_string(game::levelfilesize()) +
              " numbers, and the game would take the rest from its built-in levels";
  } else if (!pc::read_score_file(std::string_view(reinterpret_cast<const char*>(bytes), n))
                  .table) {
    doubt =
        "does not read as a high-score table: the game would keep it as zorvanix.sco.bak "
        "and write a table of its own at the next save";
  }
  return doubt.c_str();
}
}
