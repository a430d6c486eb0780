// The page refuses a demo or a file from its length before the program sees it: its limits
// are the program's own.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "pc/script/script.h"
#include "pc/storage/files.h"

namespace {

std::size_t page_limit(const std::string& script, const char* name) {
  const std::regex line(std::string("var ") + name + R"( = (\d+) \* 1048576;)");
  std::smatch m;
  if (!std::regex_search(script, m, line)) {
    ADD_FAILURE() << name << " is not set in the page's script";
    return 0;
  }
  return std::stoul(m[1]) << 20;
}

TEST(WebLimits, ThePageRefusesFromTheSameLengthsAsTheProgram) {
  std::ifstream in(ZX_SOURCE_DIR "/pc/host/web/prerun.js");
  ASSERT_TRUE(in) << "cannot read prerun.js";
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(page_limit(all.str(), "kMaxDemoBytes"), pc::kMaxScriptBytes);
  EXPECT_EQ(page_limit(all.str(), "kMaxFileBytes"), pc::kMaxFileBytes);
}

}  // namespace
