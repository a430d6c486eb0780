// The folders a first save of the settings makes are the player's alone (mode 0700).
#include <gtest/gtest.h>

#include <filesystem>

#include "pc/storage/settings.h"
#include "tests/support/files.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

TEST(Settings, TheFoldersAFirstSaveMakesArePrivate) {
  zxtest::TempDir dir;
  const fs::path file = dir.path / "a" / "b" / "settings.conf";
  std::vector<std::string> messages;
  Settings missing = Settings::load(file.string(), &messages);
  ASSERT_TRUE(missing.save(file.string()));
  EXPECT_EQ(fs::status(dir.path / "a").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(dir.path / "a" / "b").permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
}  // namespace pc
