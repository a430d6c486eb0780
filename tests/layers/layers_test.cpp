// The one rule between the layers: the game's folders (game/, grf/, mousey/) reach the PC
// only through its DOS services header, and never include SDL or the browser's headers.
// game/ may use grf/ and mousey/; those two use nothing of each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Whether a file in folder may include header (system: written <header>).
bool allowed(const std::string& folder, const std::string& header, bool system) {
  if (system) return header.rfind("SDL", 0) != 0 && header.rfind("emscripten", 0) != 0;
  if (header.find("..") != std::string::npos) return false;
  if (header == "pc/dos.h") return true;
  const auto slash = header.find('/');
  if (slash == std::string::npos) return true;  // beside the file itself
  const std::string dir = header.substr(0, slash);
  if (dir == folder) return true;
  return folder == "game" && (dir == "grf" || dir == "mousey");
}

// The includes of a file that break the rule, as "file:line: header".
std::vector<std::string> faults(const fs::path& file, const std::string& folder) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<std::string> found;
  std::ifstream in(file);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::smatch m;
    if (std::regex_search(line, m, include) && !allowed(folder, m[2], m[1] == "<"))
      found.push_back(file.string() + ":" + std::to_string(n) + ": " + m[2].str());
  }
  return found;
}

TEST(Layers, TheRuleItself) {
  struct Case {
    const char* folder;
    const char* header;
    bool system, ok;
  };
  const Case cases[] = {
      {"game", "pc/dos.h", false, true},         {"grf", "pc/dos.h", false, true},
      {"game", "game/play.h", false, true},      {"game", "grf/grf.h", false, true},
      {"game", "mousey/mousey.h", false, true},  {"grf", "grf/grf.h", false, true},
      {"game", "cstdint", true, true},           {"mousey", "state.h", false, true},
      {"game", "pc/machine.h", false, false},    {"mousey", "pc/host/sdl_host.h", false, false},
      {"grf", "mousey/mousey.h", false, false},  {"mousey", "game/state.h", false, false},
      {"grf", "game/sprites.h", false, false},   {"game", "SDL.h", true, false},
      {"game", "SDL2/SDL.h", true, false},       {"grf", "emscripten.h", true, false},
      {"game", "../pc/machine.h", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(allowed(c.folder, c.header, c.system), c.ok) << c.folder << " " << c.header;
}

TEST(Layers, TheGamesFoldersKeepTheRule) {
  for (const char* folder : {"game", "grf", "mousey"}) {
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(ZX_SOURCE_DIR) / folder)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      files++;
      for (const std::string& f : faults(e.path(), folder)) ADD_FAILURE() << f;
    }
    EXPECT_GT(files, 0) << "no sources found in " << folder;
  }
}

// Inside the PC layer and the programs, only the sdl host's files include SDL and only the
// web host's folder includes emscripten's headers.
TEST(Layers, OnlyEachHostIncludesItsPlatform) {
  static const std::regex include(R"(^\s*#\s*include\s*<(SDL|emscripten)[^>]*>)");
  int sdl = 0, web = 0;
  for (const char* folder : {"pc", "app"}) {
    for (const auto& e : fs::recursive_directory_iterator(fs::path(ZX_SOURCE_DIR) / folder)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string rel = fs::relative(e.path(), ZX_SOURCE_DIR).generic_string();
      const bool sdl_host = rel.rfind("pc/host/sdl", 0) == 0;
      const bool web_host = rel.rfind("pc/host/web/", 0) == 0;
      std::ifstream in(e.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const bool is_sdl = m[1] == "SDL";
        (is_sdl ? sdl : web)++;
        if (is_sdl ? !sdl_host : !web_host) ADD_FAILURE() << rel << ":" << n << ": " << line;
      }
    }
  }
  EXPECT_GT(sdl, 0);
  EXPECT_GT(web, 0);
}

}  // namespace
