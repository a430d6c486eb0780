// The one rule between the layers: the game's folders (game/, grf/, mousey/) reach the PC
// only through its DOS services header, and never include SDL or the browser's headers.
// game/ may use grf/ and mousey/; those two use nothing of each other. And the build files'
// rule: every source named, nothing of ours behind a guard.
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
      {"game", "pc/machine.h", false, false},    {"mousey", "pc/host/sdl/sdl_host.h", false, false},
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
      const bool sdl_host = rel.rfind("pc/host/sdl/", 0) == 0;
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

// The build files name every source and guard none of the project's own folders or
// targets: a renamed file must stop the configure step, not drop a library without a word.
// An imported target (a name with ::) may be asked about.
bool breaks_build_rule(const std::string& line) {
  static const std::regex rule(
      R"(\bfile\s*\(\s*GLOB|\bif\s*\(\s*(NOT\s+)?(EXISTS|TARGET\s+[A-Za-z0-9_.+-]+\s*\)))",
      std::regex::icase);
  return std::regex_search(line.substr(0, line.find('#')), rule);
}

TEST(BuildFiles, TheRuleItself) {
  for (const char* bad : {"file(GLOB sources *.cpp)", "file(GLOB_RECURSE s ${d}/*.cpp)",
                          "if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/web)", "if (NOT EXISTS x)",
                          "if(TARGET pc_sdl)", "IF(NOT TARGET game)"})
    EXPECT_TRUE(breaks_build_rule(bad)) << bad;
  for (const char* good : {"add_library(pc STATIC files.cpp)", "if(NOT TARGET X11::Xtst)",
                           "if(ZX_TESTS)", "# no file(GLOB) here"})
    EXPECT_FALSE(breaks_build_rule(good)) << good;
}

TEST(BuildFiles, NameTheirSourcesAndGuardNothingOfOurs) {
  const fs::path root = ZX_SOURCE_DIR;
  int files = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() &&
        (name.rfind("build", 0) == 0 || name == ".git" || name == "node_modules")) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || (name != "CMakeLists.txt" && it->path().extension() != ".cmake"))
      continue;
    files++;
    std::ifstream in(it->path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      if (breaks_build_rule(line))
        ADD_FAILURE() << fs::relative(it->path(), root).generic_string() << ":" << n << ": "
                      << line;
    }
  }
  EXPECT_GT(files, 10);
}

}  // namespace
