/*
 * Checks how the data and config folders are worked out from a home folder and two XDG values, and
 * how a folder path is made on disk. The first test compares strings over a table of environments.
 * The second works inside a temporary folder and reuses one error string, so each message is
 * checked right after the call that set it.
 */
#include "pc/storage/folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/files.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

TEST(Folders, FollowTheXdgRules) {
  struct Case {
    FolderEnvironment env;
    const char* data;
    const char* config;
  };
  const Case cases[] = {
      {{"/home/p", nullptr, nullptr}, "/home/p/.local/share/zorvanix", "/home/p/.config/zorvanix"},
      {{"/home/p/", nullptr, nullptr}, "/home/p/.local/share/zorvanix", "/home/p/.config/zorvanix"},
      {{"/home/p", "/d", "/c/"}, "/d/zorvanix", "/c/zorvanix"},
      // Relative or empty XDG values are ignored.
      {{"/home/p", "rel", ""}, "/home/p/.local/share/zorvanix", "/home/p/.config/zorvanix"},
      {{nullptr, "/d", nullptr}, "/d/zorvanix", ""},
      {{"", nullptr, nullptr}, "", ""},
      {{"relative", nullptr, nullptr}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(data_folder(c.env), c.data);
    EXPECT_EQ(config_folder(c.env), c.config);
  }
}

TEST(Folders, MakeFoldersCreatesPrivateFoldersOnce) {
  const zxtest::TempDir tmp("zx-folders");
  const fs::path& root = tmp.path;
  std::string error;
  const fs::path deep = root / "a" / "b" / "c";
  ASSERT_TRUE(make_folders(deep.string(), &error)) << error;
  EXPECT_TRUE(fs::is_directory(deep));
  // Looks at a parent made on the way, not the last folder; the mask drops the set-id and sticky
  // bits.
  EXPECT_EQ(fs::status(root / "a").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(make_folders(deep.string() + "/", &error)) << error;  // already there

  { std::ofstream(root / "file") << "x"; }
  // A plain file in the folder's own place gives one message, a plain file further up the path
  // another.
  EXPECT_FALSE(make_folders((root / "file").string(), &error));
  EXPECT_EQ(error, "not a folder");
  EXPECT_FALSE(make_folders((root / "file" / "below").string(), &error));
  EXPECT_EQ(error, "Not a directory");
  EXPECT_FALSE(make_folders("", &error));
}

}  // namespace
}  // namespace pc
