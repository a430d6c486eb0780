// For the page's panel: the built-in level file, downloadable before the game has written
// it, and a look at a file the visitor loads before it replaces one of the game's.
#include <cstddef>
#include <string_view>

#include "game/game.h"
#include "pc/storage/score_table.h"

// Exported to the page by the link (app/CMakeLists.txt).
extern "C" {

const unsigned char* zx_web_builtin_levels() {
  return game::defaultdat;
}

int zx_web_builtin_levels_size() {
  return static_cast<int>(game::defaultdatsize);
}

// How many of a level file's numbers (zx_web_level_numbers) the bytes hold, as the game
// reads them: fewer when they end early.
int zx_web_level_values(const unsigned char* bytes, int size) {
  return game::levelfilevalues(bytes, static_cast<std::size_t>(size < 0 ? 0 : size));
}

int zx_web_level_numbers() {
  return game::levelfilesize();
}

// 1 when the bytes read as a high-score table that the game's save keeps whole.
int zx_web_reads_as_table(const unsigned char* bytes, int size) {
  const auto n = static_cast<std::size_t>(size < 0 ? 0 : size);
  return pc::read_score_file(std::string_view(reinterpret_cast<const char*>(bytes), n)).table;
}
}
