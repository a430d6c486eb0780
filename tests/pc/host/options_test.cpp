// The option table against itself and against the README's list of options.
#include "pc/host/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace pc {
namespace {

// Joins an option's name and value word with one space, so a valued row gives "--scale N" and a
// flag just "--mute". The help and README tests both search for this exact spelling.
std::string synopsis(const OptionRow& row) {
  std::string s(row.name);
  if (!row.value.empty()) s.append(" ").append(row.value);
  return s;
}

TEST(OptionTable, EveryRowIsComplete) {
  std::set<std::string_view> names;
  for (const OptionRow& row : option_table()) {
    EXPECT_EQ(row.name.substr(0, 2), "--") << row.name;
    // insert reports false in second when the name is already in the set, which is how a repeated
    // row shows up.
    EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice";
    EXPECT_FALSE(row.help.empty()) << row.name;
    EXPECT_NE(row.set, nullptr) << row.name;
    // Compares two truths, so it fails both ways: a flag that names a value, and a number or other
    // valued kind that names none.
    EXPECT_EQ(row.value.empty(), row.kind == OptionRow::Kind::Flag) << row.name;
    if (row.kind == OptionRow::Kind::Number) {
      EXPECT_LE(row.min, row.max) << row.name;
    }
  }
}

TEST(OptionTable, HelpListsEveryOptionOnItsOwnLine) {
  const std::string help = usage_text("prog");
  EXPECT_EQ(help.substr(0, help.find('\n')), "usage: prog [options]");
  for (const OptionRow& row : option_table()) {
    // The newline and two spaces pin the match to the start of a line, and the closing space keeps
    // a synopsis from matching the front of a longer word.
    EXPECT_NE(help.find("\n  " + synopsis(row) + " "), std::string::npos) << row.name;
  }
}

TEST(OptionTable, ManualEntriesAreSentencesWithHyphensEscaped) {
  const std::string man = manual_options();
  // A flag is set with .B. A valued option uses .BI, which joins its arguments without a gap, so
  // the space before N has to sit inside the quotes.
  EXPECT_NE(man.find(".TP\n.B \\-\\-mute\nNo sound.\n"), std::string::npos) << man;
  EXPECT_NE(man.find(".TP\n.BI \\-\\-scale \" N\"\nWindow size"), std::string::npos) << man;
  EXPECT_NE(man.find("With \\-\\-play: write"), std::string::npos) << man;
  // A row's further text follows its help line.
  EXPECT_NE(man.find("(1..16).\nThe size is lowered"), std::string::npos) << man;
}

// The manual page's source as shipped: the option list goes in at its marker line, once,
// and the rest of the page stays as it is.
TEST(OptionTable, ManualPageTakesTheListAtItsMarker) {
  // Read as binary, so that the size sum further down counts the bytes as they are in the file.
  std::ifstream in(std::string(ZX_SOURCE_DIR) + "/docs/zorvanix.6.in", std::ios::binary);
  const std::string source{std::istreambuf_iterator<char>(in), {}};
  ASSERT_NE(source.find("\n.SH OPTIONS\n"), std::string::npos);
  const std::string page = manual_page(source);
  const std::string list = manual_options();
  const std::size_t at = page.find("\n.SH OPTIONS\n" + list + ".SH ");
  ASSERT_NE(at, std::string::npos) << page;
  // at is the newline before the heading, 13 characters ahead of the list, so this search starts
  // inside the first copy, past its beginning, and can find only a second one.
  EXPECT_EQ(page.find(list, at + list.size()), std::string::npos) << "the list twice";
  EXPECT_EQ(page.find(kManualOptionsMarker), std::string::npos);
  // The marker leaves together with its line end, which is the extra 1, and the list takes their
  // place. Any other change of length in the page fails here.
  EXPECT_EQ(page.size(), source.size() - kManualOptionsMarker.size() - 1 + list.size());

  // An empty result is how manual_page reports that there was no marker to replace.
  EXPECT_EQ(manual_page("a\nb\n"), "") << "a page without the marker";
  EXPECT_EQ(manual_page(std::string(kManualOptionsMarker)), list) << "a marker without a line end";
}

// The options the README's table of options names, each as `--name VALUE`, with how often.
std::map<std::string, int> readme_options() {
  std::ifstream in(std::string(ZX_SOURCE_DIR) + "/README.md");
  std::map<std::string, int> found;
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line.rfind("| option |", 0) == 0) {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    // The first line that is not a table row ends the scan, so later tables are not read. The rule
    // under the heading does start with a bar, but without backquotes it adds nothing.
    if (line.empty() || line[0] != '|') break;
    // The first cell holds the options, each in backquotes.
    const std::string cell = line.substr(1, line.find('|', 1) - 1);
    // Takes backquotes in pairs. In " `--mute` " they stand at 1 and 8, so the 6 characters from 2
    // are kept and the search goes on at 9; resuming at 8 would take the closing quote for an
    // opening one.
    for (std::size_t at = 0; (at = cell.find('`', at)) != std::string::npos;) {
      const std::size_t end = cell.find('`', at + 1);
      if (end == std::string::npos) break;
      found[cell.substr(at + 1, end - at - 1)]++;
      at = end + 1;
    }
  }
  return found;
}

TEST(OptionTable, ReadmeListsTheSameOptions) {
  const std::map<std::string, int> readme = readme_options();
  // An unreadable README also ends up here as an empty map, giving one clear failure instead of
  // one for each option.
  ASSERT_FALSE(readme.empty()) << "no table of options in README.md";
  std::set<std::string> table;
  for (const OptionRow& row : option_table()) table.insert(synopsis(row));
  for (const std::string& option : table) {
    auto it = readme.find(option);
    if (it == readme.end()) {
      ADD_FAILURE() << "README.md does not list " << option;
    } else {
      EXPECT_EQ(it->second, 1) << option << " listed more than once";
    }
  }
  // The loop above finds options the README lacks; this one finds entries the program does not
  // have.
  for (const auto& [option, count] : readme) {
    EXPECT_TRUE(table.count(option)) << "README.md lists " << option << ", which is no option";
  }
}

}  // namespace
}  // namespace pc
