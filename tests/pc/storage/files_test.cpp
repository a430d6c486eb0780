// The game's files through the machine and the DOS calls: saves that replace a file whole,
// reads, and the paths the game names.
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "pc/dos.h"
#include "pc/storage/atomic_file.h"
#include "tests/pc/storage/files_fixture.h"
#include "tests/support/test_host.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

using zxtest::slurp;

using files_test::entries;
using files_test::put;

// Exercises the game's file store at two levels: directly through m.files(), and through the
// DOS-style calls that sit on top of it, with the results checked on disk in the fixture's
// temporary folder. Live writes replace the file on disk, playback writes stay in memory until
// they are saved on request, and recorded reads are served ahead of the folder. Data written
// through a DOS handle reaches the disk at fclose, so that call's result is what tells whether the
// save worked. The path helpers are tested at the end without a machine.
class FilesTest : public files_test::FilesFixture {};

TEST_F(FilesTest, LiveWriteReplacesTheFileAndLeavesNoTemporary) {
  EXPECT_TRUE(m.files().write("a.sco", "first"));
  EXPECT_EQ(slurp(dir / "a.sco"), "first");
  EXPECT_TRUE(m.files().write("a.sco", "second, longer"));
  EXPECT_EQ(slurp(dir / "a.sco"), "second, longer");
  // An empty file is not a missing one: the read below must give an empty string, not nullopt.
  EXPECT_TRUE(m.files().write("a.sco", ""));
  EXPECT_EQ(m.files().read("a.sco"), std::optional<std::string>(""));
  EXPECT_EQ(entries(dir), std::vector<std::string>{"a.sco"});
}

TEST_F(FilesTest, PlaybackKeepsWritesInMemoryAndSavesThemOnRequest) {
  put(dir / "hi.sco", "on disk");
  m.files().set_mode(Files::Mode::Playback);
  EXPECT_EQ(m.files().read("hi.sco"), std::optional<std::string>("on disk"));
  EXPECT_TRUE(m.files().write("hi.sco", "in memory"));
  EXPECT_EQ(slurp(dir / "hi.sco"), "on disk");
  EXPECT_EQ(m.files().read("hi.sco"), std::optional<std::string>("in memory"));
  // written() holds the new contents under the plain name. These are what save_written puts into a
  // folder of the caller's choice.
  EXPECT_EQ(m.files().written().at("hi.sco"), "in memory");

  const zxtest::TempDir tmp("zx-out");
  const fs::path& out = tmp.path;
  EXPECT_TRUE(m.files().save_written(out.string()));
  EXPECT_EQ(slurp(out / "hi.sco"), "in memory");
  testing::internal::CaptureStderr();
  // The target folder must exist already: it is not created, and the call reports failure.
  EXPECT_FALSE(m.files().save_written((out / "nowhere").string()));
  testing::internal::GetCapturedStderr();
}

TEST_F(FilesTest, RecordedReadsComeFirstInOrderAndAreSeenByTheObserver) {
  // The observer interface has to be implemented whole, but file reads are all this test collects.
  struct Reads : InputObserver {
    void on_key(std::uint64_t, KeyCode) override {}
    void on_mouse_motion(std::uint64_t, int, int) override {}
    void on_buttons(std::uint64_t, int) override {}
    void on_file_read(const std::string& n, const std::optional<std::string>& c) override {
      seen.push_back({n, c});
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> seen;
  } obs;
  m.set_observer(&obs);
  put(dir / "z.dat", "directory");
  m.files().add_recorded("z.dat", "one");
  // An entry with nullopt records that the file was missing. The second read must therefore find
  // nothing, although z.dat is in the folder.
  m.files().add_recorded("z.dat", std::nullopt);
  m.files().add_recorded("z.dat", "three");
  EXPECT_EQ(m.files().read("z.dat"), std::optional<std::string>("one"));
  EXPECT_EQ(m.files().read("z.dat"), std::nullopt);
  EXPECT_EQ(m.files().read("z.dat"), std::optional<std::string>("three"));
  // The three recorded entries are used up by now, so this read falls through to the folder.
  EXPECT_EQ(m.files().read("z.dat"), std::optional<std::string>("directory"));
  EXPECT_EQ(m.files().read("none"), std::nullopt);
  // One report for each of the five reads, whether served from the recording, from the folder or
  // not found at all.
  ASSERT_EQ(obs.seen.size(), 5u);
  EXPECT_EQ(obs.seen[1].second, std::nullopt);
  EXPECT_EQ(obs.seen[3].second, std::optional<std::string>("directory"));
  EXPECT_EQ(obs.seen[4].first, "none");
  // obs is a local of this test while the machine belongs to the fixture and outlives it, so the
  // pointer is taken back before obs goes away.
  m.set_observer(nullptr);
}

TEST_F(FilesTest, TheLargestFileIsReadAndWrittenAndOneByteMoreIsNot) {
  for (const std::size_t size : {kMaxFileBytes, kMaxFileBytes + 1}) {
    SCOPED_TRACE(size);
    const bool fits = size == kMaxFileBytes;
    const std::string contents(size, 'z');
    put(dir / "in", contents);
    testing::internal::CaptureStderr();
    const std::optional<std::string> got = m.files().read("in");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(got.value_or("").size(), fits ? size : 0);
    EXPECT_EQ(err,
              fits ? "" : "zorvanix: cannot read " + (dir / "in").string() + ": file too large\n");

    // The game's own writes stop at the same size.
    dos::FILE* f = dos::fopen("out", "w");
    ASSERT_NE(f, nullptr);
    // substr(1) is one byte short of size, and fputc then adds the last one. In the first pass
    // that byte reaches kMaxFileBytes exactly; in the second the limit is already reached, so
    // fputc is refused.
    EXPECT_EQ(dos::fputs(contents.substr(1).c_str(), f), 0);
    EXPECT_EQ(dos::fputc('z', f), fits ? 'z' : -1);
    // The refused byte makes the close fail too, so a file that was cut short never replaces the
    // one saved in the first pass.
    EXPECT_EQ(dos::fclose(f), fits ? 0 : -1);
    // Written whole, then kept as it was by the write one byte longer.
    EXPECT_EQ(fs::file_size(dir / "out"), kMaxFileBytes);
  }
}

TEST_F(FilesTest, FopenRefusesPathsAndUnknownModes) {
  put(dir / "ok", "x");
  // Both kinds of slash are refused, as are the empty name and "..", so a name cannot lead out of
  // the game's folder.
  for (const char* name : {"", "a/b", "/etc/passwd", "../ok", "..", "a\\b"})
    EXPECT_EQ(dos::fopen(name, "r"), nullptr) << name;
  EXPECT_EQ(dos::fopen(nullptr, "r"), nullptr);
  // The file "ok" exists, so it is the mode that gets these refused: there is no appending and no
  // opening for both reading and writing.
  for (const char* mode : {"", "a", "r+", "w+", "rw", "x", "ab"})
    EXPECT_EQ(dos::fopen("ok", mode), nullptr) << mode;
  EXPECT_EQ(dos::fopen("missing", "r"), nullptr);
  for (const char* mode : {"r", "rt", "rb"}) {
    dos::FILE* f = dos::fopen("ok", mode);
    ASSERT_NE(f, nullptr) << mode;
    EXPECT_EQ(dos::fgetc(f), 'x');
    EXPECT_EQ(dos::fclose(f), 0);
  }
}

TEST_F(FilesTest, WrittenFileRoundTripsThroughTheDosCalls) {
  dos::FILE* w = dos::fopen("t.sco", "wt");
  ASSERT_NE(w, nullptr);
  // 14 counts the characters written: "ABC", a space, "123456", a space, "-7" and the newline, or
  // 3 + 1 + 6 + 1 + 2 + 1.
  EXPECT_EQ(dos::fprintf(w, "%s %ld %d\n", "ABC", 123456L, -7), 14);
  EXPECT_GE(dos::fputs("second\n", w), 0);
  const std::string long_line(2000, 'L');
  // The formatted line is long so that output cut to a small fixed buffer would show, both in this
  // count and in the file.
  EXPECT_EQ(dos::fprintf(w, "%s\n", long_line.c_str()), 2001);
  dos::fputs("end", w);
  EXPECT_EQ(dos::fgetc(w), -1);             // not open for reading
  EXPECT_FALSE(fs::exists(dir / "t.sco"));  // nothing on disk before the close
  EXPECT_EQ(dos::fclose(w), 0);
  EXPECT_EQ(slurp(dir / "t.sco"), "ABC 123456 -7\nsecond\n" + long_line + "\nend");

  dos::FILE* r = dos::fopen("t.sco", "r");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(dos::fputs("x", r), -1);  // not open for writing
  char buf[8];
  ASSERT_NE(dos::fgets(buf, sizeof buf, r), nullptr);
  EXPECT_STREQ(buf, "ABC 123");  // size - 1 characters
  // Goes on where the full buffer stopped. The 7 characters left, newline included, fill the 8
  // bytes exactly with the terminator.
  ASSERT_NE(dos::fgets(buf, sizeof buf, r), nullptr);
  EXPECT_STREQ(buf, "456 -7\n");
  // Size 0 has no room even for the terminator, so it gives null; size 1 gives an empty string.
  // Neither takes a character from the file, as the 's' read next shows.
  EXPECT_EQ(dos::fgets(buf, 0, r), nullptr);
  ASSERT_EQ(dos::fgets(buf, 1, r), buf);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(dos::fgetc(r), 's');
  char big[4096];
  ASSERT_NE(dos::fgets(big, sizeof big, r), nullptr);
  EXPECT_STREQ(big, "econd\n");
  ASSERT_NE(dos::fgets(big, sizeof big, r), nullptr);
  EXPECT_EQ(std::string(big), long_line + "\n");
  ASSERT_NE(dos::fgets(big, sizeof big, r), nullptr);
  EXPECT_STREQ(big, "end");  // last line without a newline
  EXPECT_EQ(dos::fgets(big, sizeof big, r), nullptr);
  EXPECT_EQ(dos::fgetc(r), -1);
  EXPECT_EQ(dos::fclose(r), 0);
}

TEST_F(FilesTest, TextModeReadsCrLfAsLfAndStopsAtCtrlZ) {
  // The literal is split after \x1A because a hex escape runs on as far as it can: the "a" and "f"
  // of "after" are hex digits and would be taken into it.
  put(dir / "dos.dat",
      "12\r\n34\r\nlone\rcr\r\r\n\x1A"
      "after");
  dos::FILE* f = dos::fopen("dos.dat", "r");
  ASSERT_NE(f, nullptr);
  std::string text;
  for (int c; (c = dos::fgetc(f)) != -1;) text.push_back(static_cast<char>(c));
  // Only a CR directly before an LF is dropped. The one inside "lone\rcr" stays, and "\r\r\n"
  // becomes "\r\n". Ctrl-Z and what follows it are not returned.
  EXPECT_EQ(text, "12\n34\nlone\rcr\r\n");
  dos::fclose(f);

  // "rb" gives the bytes as they are, and fputc writes them back the same.
  dos::FILE* raw = dos::fopen("dos.dat", "rb");
  dos::FILE* copy = dos::fopen("copy.dat", "wb");
  ASSERT_NE(raw, nullptr);
  ASSERT_NE(copy, nullptr);
  for (int c; (c = dos::fgetc(raw)) != -1;) EXPECT_EQ(dos::fputc(c, copy), c);
  dos::fclose(raw);
  EXPECT_EQ(dos::fclose(copy), 0);
  // The copy is equal only if the binary read went on past the Ctrl-Z and the binary write left
  // the line ends alone.
  EXPECT_EQ(slurp(dir / "copy.dat"), slurp(dir / "dos.dat"));
}

TEST_F(FilesTest, FcloseReportsAFailedWriteAndLeavesTheOldFile) {
  put(dir / "s.sco", "old");
  fs::create_directories(dir / "s2" / "x");
  dos::FILE* f = dos::fopen("s2", "w");  // a directory holds the name: the rename fails
  ASSERT_NE(f, nullptr);
  dos::fputs("new", f);
  // The failed save is reported on stderr; capturing it keeps an expected error out of the test's
  // output.
  testing::internal::CaptureStderr();
  EXPECT_EQ(dos::fclose(f), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(dos::fclose(nullptr), -1);
  EXPECT_EQ(slurp(dir / "s.sco"), "old");
}

// Joining a folder and a name, and splitting a path again, are one pair of helpers.
TEST(Paths, JoinAndSplit) {
  // A folder of "" or "." adds nothing to the name, and a slash is put in only where the folder
  // does not end in one: "d" and "d/" both give "d/f".
  const struct {
    const char* dir;
    const char* name;
    const char* joined;
  } joins[] = {{"", "f", "f"},     {".", "f", "f"},  {"d", "f", "d/f"},
               {"d/", "f", "d/f"}, {"/", "f", "/f"}, {"/a/b", "f", "/a/b/f"}};
  for (const auto& j : joins) EXPECT_EQ(join_path(j.dir, j.name), j.joined) << j.dir;

  // The folder part keeps its closing slash, so that "/f" splits into "/" and "f" and the root is
  // not lost.
  const struct {
    const char* path;
    const char* folder;
    const char* name;
  } splits[] = {{"f", "", "f"},           {"d/f", "d/", "f"}, {"/f", "/", "f"},
                {"/a/b/f", "/a/b/", "f"}, {"d/", "d/", ""},   {"", "", ""}};
  for (const auto& s : splits) {
    EXPECT_EQ(folder_part(s.path), s.folder) << s.path;
    EXPECT_EQ(name_part(s.path), s.name) << s.path;
    // Where there is a name, joining the two parts must give the path back unchanged. "d/" and ""
    // have none and are left out.
    if (*s.name != '\0') {
      EXPECT_EQ(join_path(folder_part(s.path), name_part(s.path)), s.path);
    }
  }
}

}  // namespace
}  // namespace pc
