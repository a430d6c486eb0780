#include "tests/support/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "pc/dos.h"
#include "pc/storage/atomic_file.h"
#include "tests/support/test_host.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

using zxtest::slurp;

void put(const fs::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary);
  out << s;
}

std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class FilesTest : public ::testing::Test, public zxtest::TestMachine {
 protected:
  FilesTest() { m.files().set_directory(dir.string()); }
  ~FilesTest() override {
    std::error_code ec;  // a test may have taken the folder's permissions away
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  }
  zxtest::TempDir tmp_{"zx-files"};
  const fs::path dir = tmp_.path;
};

TEST_F(FilesTest, LiveWriteReplacesTheFileAndLeavesNoTemporary) {
  EXPECT_TRUE(m.files().write("a.sco", "first"));
  EXPECT_EQ(slurp(dir / "a.sco"), "first");
  EXPECT_TRUE(m.files().write("a.sco", "second, longer"));
  EXPECT_EQ(slurp(dir / "a.sco"), "second, longer");
  EXPECT_TRUE(m.files().write("a.sco", ""));
  EXPECT_EQ(m.files().read("a.sco"), std::optional<std::string>(""));
  EXPECT_EQ(entries(dir), std::vector<std::string>{"a.sco"});
}

TEST_F(FilesTest, FailedWritesKeepTheOldFileAndSayWhyOnOneLine) {
  put(dir / "keep.sco", "old");

  // The write itself fails part-way: a file size limit that even root is held to.
  bool ok = false;
  std::string err;
  {
    zxtest::FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.ok());
    testing::internal::CaptureStderr();
    ok = m.files().write("keep.sco", std::string(5000, 'x'));
    err = testing::internal::GetCapturedStderr();
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(err.rfind("zorvanix: cannot write ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(slurp(dir / "keep.sco"), "old");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"keep.sco"});

  // The rename fails: the name is taken by a directory that is not empty.
  fs::create_directories(dir / "taken" / "inside");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(m.files().write("taken", "data"));
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"keep.sco", "taken"}));

  // No directory to write in.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(write_file_atomically((dir / "missing" / "x").string(), "data"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("missing/x"), std::string::npos);
}

TEST_F(FilesTest, SavesKilledBeforeTheRenameLeaveAtMostOneTemporary) {
  put(dir / "a.sco", "old");
  const std::string path = (dir / "a.sco").string();
  // Each save is ended by _exit half-way, as a kill would end it: no destructor runs.
  for (int run = 0; run < 5; ++run) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      AtomicFile f(path);
      f.write("half", 4);
      ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
  }
  EXPECT_EQ(slurp(dir / "a.sco"), "old");
  EXPECT_EQ(entries(dir), (std::vector<std::string>{".a.sco.tmp", "a.sco"}));

  // The next save takes the leftover over: a shorter file leaves nothing of it behind.
  put(dir / ".a.sco.tmp", std::string(100, 'x'));
  EXPECT_TRUE(m.files().write("a.sco", "new"));
  EXPECT_EQ(slurp(dir / "a.sco"), "new");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"a.sco"});
}

TEST_F(FilesTest, OddThingsUnderTheTemporaryNameAreRemovedAndNeverWrittenThrough) {
  put(dir / "other", "untouched");
  fs::create_symlink("other", dir / ".a.sco.tmp");
  EXPECT_TRUE(m.files().write("a.sco", "one"));
  ASSERT_EQ(::mkfifo((dir / ".a.sco.tmp").c_str(), 0600), 0);  // no reader: must not hang
  EXPECT_TRUE(m.files().write("a.sco", "two"));
  EXPECT_EQ(slurp(dir / "a.sco"), "two");
  EXPECT_EQ(slurp(dir / "other"), "untouched");
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"a.sco", "other"}));
}

// Whatever else holds the temporary's name is never written through, taken over or
// removed: the save stops with one line naming it, and the old file stays.
TEST_F(FilesTest, ATemporaryNameHeldByWhatIsNotOursToRemoveStopsTheSave) {
  put(dir / "a.sco", "old");
  put(dir / "elsewhere", "untouched");
  const fs::path temp = dir / ".a.sco.tmp";
  struct Case {
    const char* what;
    bool root_only;
    void (*plant)(const fs::path& temp, const fs::path& dir);
    const char* said;
  };
  const Case cases[] = {
      {"a hard link to a file elsewhere", false,
       [](const fs::path& t, const fs::path& d) { fs::create_hard_link(d / "elsewhere", t); },
       "has other names (a hard link), in the way"},
      {"a folder", false, [](const fs::path& t, const fs::path&) { fs::create_directory(t); },
       "is a folder, in the way"},
      {"another user's file", true,
       [](const fs::path& t, const fs::path&) {
         put(t, "theirs");
         ASSERT_EQ(::chown(t.c_str(), 12345, 12345), 0);
       },
       "is another user's, in the way"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.root_only && ::geteuid() != 0) continue;  // only root can plant a file as another user
    c.plant(temp, dir);
    struct stat before {};
    ASSERT_EQ(::lstat(temp.c_str(), &before), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m.files().write("a.sco", "new"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zorvanix: cannot write " +
                                                          (dir / "a.sco").string() + ": " +
                                                          temp.string() + " " + c.said + "\n");
    EXPECT_EQ(slurp(dir / "a.sco"), "old");
    EXPECT_EQ(slurp(dir / "elsewhere"), "untouched");
    struct stat after {};
    ASSERT_EQ(::lstat(temp.c_str(), &after), 0);  // still there, the same thing
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    if (S_ISREG(after.st_mode) && after.st_nlink == 1) {
      EXPECT_EQ(slurp(temp), "theirs");
    }
    fs::remove_all(temp);
  }
  EXPECT_TRUE(m.files().write("a.sco", "new"));  // the name free again: saves work
  EXPECT_EQ(slurp(dir / "a.sco"), "new");
}

// A file kept private stays private; a new one follows the umask.
TEST_F(FilesTest, AReplacedFileKeepsItsPermissionsAndOwner) {
  const mode_t old_mask = ::umask(022);
  for (const mode_t mode : {0600, 0640, 0604, 0444}) {
    put(dir / "a.sco", "old");
    ASSERT_EQ(::chmod((dir / "a.sco").c_str(), mode), 0);
    EXPECT_TRUE(m.files().write("a.sco", "new"));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a.sco").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(slurp(dir / "a.sco"), "new");
  }
  for (const mode_t mask : {022, 077}) {
    ::umask(mask);
    fs::remove(dir / "new.sco");
    EXPECT_TRUE(m.files().write("new.sco", "x"));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "new.sco").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
  }
  ::umask(old_mask);
  if (::geteuid() == 0) {  // only root may give a file to another user
    ASSERT_EQ(::chown((dir / "a.sco").c_str(), 12345, 23456), 0);
    ASSERT_EQ(::chmod((dir / "a.sco").c_str(), 0600), 0);
    EXPECT_TRUE(m.files().write("a.sco", "theirs still"));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a.sco").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 23456u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"a.sco", "new.sco"}));
}

// A pipe, a device or a socket under the name is written into, and stays what it is.
TEST_F(FilesTest, PipesDevicesAndSocketsAreWrittenIntoNeverReplaced) {
  const std::string big(300000, 'z');  // more than a pipe holds at once
  auto kind = [](const fs::path& p) { return fs::symlink_status(p).type(); };

  const fs::path fifo = dir / "out.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    testing::internal::CaptureStderr();  // no reader: refused at once, not waited for
    EXPECT_FALSE(write_file_atomically(fifo.string(), "x"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zorvanix: cannot write " + fifo.string() + ": a pipe that no program reads from\n");
  }
  {
    zxtest::FifoDrain reader(fifo);
    ASSERT_TRUE(reader.ok());
    EXPECT_TRUE(write_file_atomically(fifo.string(), big));
    const std::string got = reader.take();
    EXPECT_TRUE(got == big) << got.size() << " bytes";
  }
  {
    // A reader that goes away early: one line, and this program lives on.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    AtomicFile f(fifo.string());
    ASSERT_TRUE(f.ok());
    EXPECT_TRUE(f.streams());
    ::close(reader);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(f.write(big.data(), big.size()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zorvanix: cannot write " + fifo.string() + ": Broken pipe\n");
  }
  EXPECT_EQ(kind(fifo), fs::file_type::fifo);

  // A socket a program listens on gets the bytes through a connection.
  const fs::path sock = dir / "out.sock";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  std::string got;
  std::thread server([&] {
    const int c = ::accept(listener, nullptr, nullptr);
    if (c < 0) return;  // shut down: nothing connected
    char buf[65536];
    for (ssize_t n; (n = ::read(c, buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
    ::close(c);
  });
  EXPECT_TRUE(write_file_atomically(sock.string(), big));
  ::shutdown(listener, SHUT_RDWR);
  server.join();
  ::close(listener);
  EXPECT_TRUE(got == big) << got.size() << " bytes";
  EXPECT_EQ(kind(sock), fs::file_type::socket);

  // A device that is full: the write error is one line, and the device stays a device.
  const fs::path full = dir / "full";
  if (zxtest::make_full_device(full)) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_file_atomically(full.string(), "data"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zorvanix: cannot write " + full.string() + ": No space left on device\n");
    EXPECT_EQ(kind(full), fs::file_type::character);
  }
  for (const std::string& name : entries(dir)) EXPECT_EQ(name.find(".tmp"), std::string::npos);
}

TEST_F(FilesTest, TwoProgramsSavingTheSameFileAtOnceEachLeaveAWholeFile) {
  const std::string path = (dir / "a.sco").string();
  const std::string one(100000, '1'), two(150000, '2');
  auto start_saver = [&](const std::string& contents) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (int i = 0; i < 20; ++i)
        if (!write_file_atomically(path, contents)) ::_exit(1);
      ::_exit(0);
    }
    return pid;
  };
  const pid_t a = start_saver(one), b = start_saver(two);
  int status_a = -1, status_b = -1;
  ::waitpid(a, &status_a, 0);
  ::waitpid(b, &status_b, 0);
  EXPECT_EQ(status_a, 0);
  EXPECT_EQ(status_b, 0);
  const std::string last = slurp(path);
  EXPECT_TRUE(last == one || last == two) << last.size() << " bytes";
  EXPECT_EQ(entries(dir), std::vector<std::string>{"a.sco"});
}

TEST_F(FilesTest, ASymbolicLinkIsWrittenThroughAndStaysALink) {
  fs::create_directories(dir / "elsewhere" / "deeper");
  put(dir / "elsewhere" / "deeper" / "real.sco", "old");
  fs::create_symlink("deeper/real.sco", dir / "elsewhere" / "hop");  // a relative chain
  fs::create_symlink(dir / "elsewhere" / "hop", dir / "a.sco");
  EXPECT_TRUE(m.files().write("a.sco", "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "a.sco"));
  EXPECT_TRUE(fs::is_symlink(dir / "elsewhere" / "hop"));
  EXPECT_EQ(slurp(dir / "elsewhere" / "deeper" / "real.sco"), "new");
  EXPECT_EQ(m.files().read("a.sco"), std::optional<std::string>("new"));
  // The temporary lived beside the real file, and is gone.
  EXPECT_EQ(entries(dir / "elsewhere" / "deeper"), std::vector<std::string>{"real.sco"});
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"a.sco", "elsewhere"}));

  // A link to a file not there yet creates it; a loop of links is one line and no file.
  fs::create_symlink("made.sco", dir / "b.sco");
  EXPECT_TRUE(m.files().write("b.sco", "made"));
  EXPECT_EQ(slurp(dir / "made.sco"), "made");
  fs::create_symlink("loop2", dir / "loop1");
  fs::create_symlink("loop1", dir / "loop2");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(m.files().write("loop1", "x"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "zorvanix: cannot write " + (dir / "loop1").string() +
                     ": Too many levels of symbolic links\n");
}

TEST_F(FilesTest, ATemporaryThatCannotBeMadeKeepsTheOldFile) {
  put(dir / "keep.sco", "old");
  // No descriptor left to open it with: a limit that even root is held to (where a
  // read-only folder is not).
  const int lowest_free = ::dup(0);
  ASSERT_GE(lowest_free, 0);
  ::close(lowest_free);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit none = old;
  none.rlim_cur = static_cast<rlim_t>(lowest_free);
  testing::internal::CaptureStderr();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  const bool ok = m.files().write("keep.sco", "new");
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, "zorvanix: cannot write " + (dir / "keep.sco").string() + ": " +
                     std::strerror(EMFILE) + "\n");
  EXPECT_EQ(slurp(dir / "keep.sco"), "old");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"keep.sco"});
}

TEST_F(FilesTest, PlaybackKeepsWritesInMemoryAndSavesThemOnRequest) {
  put(dir / "hi.sco", "on disk");
  m.files().set_mode(Files::Mode::Playback);
  EXPECT_EQ(m.files().read("hi.sco"), std::optional<std::string>("on disk"));
  EXPECT_TRUE(m.files().write("hi.sco", "in memory"));
  EXPECT_EQ(slurp(dir / "hi.sco"), "on disk");
  EXPECT_EQ(m.files().read("hi.sco"), std::optional<std::string>("in memory"));
  EXPECT_EQ(m.files().written().at("hi.sco"), "in memory");

  const zxtest::TempDir tmp("zx-out");
  const fs::path& out = tmp.path;
  EXPECT_TRUE(m.files().save_written(out.string()));
  EXPECT_EQ(slurp(out / "hi.sco"), "in memory");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(m.files().save_written((out / "nowhere").string()));
  testing::internal::GetCapturedStderr();
}

TEST_F(FilesTest, RecordedReadsComeFirstInOrderAndAreSeenByTheObserver) {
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
  m.files().add_recorded("z.dat", std::nullopt);
  m.files().add_recorded("z.dat", "three");
  EXPECT_EQ(m.files().read("z.dat"), std::optional<std::string>("one"));
  EXPECT_EQ(m.files().read("z.dat"), std::nullopt);
  EXPECT_EQ(m.files().read("z.dat"), std::optional<std::string>("three"));
  EXPECT_EQ(m.files().read("z.dat"), std::optional<std::string>("directory"));
  EXPECT_EQ(m.files().read("none"), std::nullopt);
  ASSERT_EQ(obs.seen.size(), 5u);
  EXPECT_EQ(obs.seen[1].second, std::nullopt);
  EXPECT_EQ(obs.seen[3].second, std::optional<std::string>("directory"));
  EXPECT_EQ(obs.seen[4].first, "none");
  m.set_observer(nullptr);
}

TEST_F(FilesTest, OddThingsUnderTheNameReadAsMissingWithoutHanging) {
  fs::create_directory(dir / "adir");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(m.files().read("adir"), std::nullopt);
  EXPECT_EQ(m.files().read("fifo"), std::nullopt);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;

  std::ofstream(dir / "big", std::ios::binary).seekp(kMaxFileBytes).put('x');
  testing::internal::CaptureStderr();
  EXPECT_EQ(m.files().read("big"), std::nullopt);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("too large"), std::string::npos);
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
    EXPECT_EQ(dos::fputs(contents.substr(1).c_str(), f), 0);
    EXPECT_EQ(dos::fputc('z', f), fits ? 'z' : -1);
    EXPECT_EQ(dos::fclose(f), fits ? 0 : -1);
    // Written whole, then kept as it was by the write one byte longer.
    EXPECT_EQ(fs::file_size(dir / "out"), kMaxFileBytes);
  }
}

TEST_F(FilesTest, FopenRefusesPathsAndUnknownModes) {
  put(dir / "ok", "x");
  for (const char* name : {"", "a/b", "/etc/passwd", "../ok", "..", "a\\b"})
    EXPECT_EQ(dos::fopen(name, "r"), nullptr) << name;
  EXPECT_EQ(dos::fopen(nullptr, "r"), nullptr);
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
  EXPECT_EQ(dos::fprintf(w, "%s %ld %d\n", "ABC", 123456L, -7), 14);
  EXPECT_GE(dos::fputs("second\n", w), 0);
  const std::string long_line(2000, 'L');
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
  ASSERT_NE(dos::fgets(buf, sizeof buf, r), nullptr);
  EXPECT_STREQ(buf, "456 -7\n");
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
  put(dir / "dos.dat",
      "12\r\n34\r\nlone\rcr\r\n\x1A"
      "after");
  dos::FILE* f = dos::fopen("dos.dat", "r");
  ASSERT_NE(f, nullptr);
  std::string text;
  for (int c; (c = dos::fgetc(f)) != -1;) text.push_back(static_cast<char>(c));
  EXPECT_EQ(text, "12\n34\nlone\rcr\n");
  dos::fclose(f);

  // "rb" gives the bytes as they are, and fputc writes them back the same.
  dos::FILE* raw = dos::fopen("dos.dat", "rb");
  dos::FILE* copy = dos::fopen("copy.dat", "wb");
  ASSERT_NE(raw, nullptr);
  ASSERT_NE(copy, nullptr);
  for (int c; (c = dos::fgetc(raw)) != -1;) EXPECT_EQ(dos::fputc(c, copy), c);
  dos::fclose(raw);
  EXPECT_EQ(dos::fclose(copy), 0);
  EXPECT_EQ(slurp(dir / "copy.dat"), slurp(dir / "dos.dat"));
}

TEST_F(FilesTest, FcloseReportsAFailedWriteAndLeavesTheOldFile) {
  put(dir / "s.sco", "old");
  fs::create_directories(dir / "s2" / "x");
  dos::FILE* f = dos::fopen("s2", "w");  // a directory holds the name: the rename fails
  ASSERT_NE(f, nullptr);
  dos::fputs("new", f);
  testing::internal::CaptureStderr();
  EXPECT_EQ(dos::fclose(f), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(dos::fclose(nullptr), -1);
  EXPECT_EQ(slurp(dir / "s.sco"), "old");
}

// Joining a folder and a name, and splitting a path again, are one pair of helpers.
TEST(Paths, JoinAndSplit) {
  const struct {
    const char* dir;
    const char* name;
    const char* joined;
  } joins[] = {{"", "f", "f"},     {".", "f", "f"},  {"d", "f", "d/f"},
               {"d/", "f", "d/f"}, {"/", "f", "/f"}, {"/a/b", "f", "/a/b/f"}};
  for (const auto& j : joins) EXPECT_EQ(join_path(j.dir, j.name), j.joined) << j.dir;

  const struct {
    const char* path;
    const char* folder;
    const char* name;
  } splits[] = {{"f", "", "f"},           {"d/f", "d/", "f"}, {"/f", "/", "f"},
                {"/a/b/f", "/a/b/", "f"}, {"d/", "d/", ""},   {"", "", ""}};
  for (const auto& s : splits) {
    EXPECT_EQ(folder_part(s.path), s.folder) << s.path;
    EXPECT_EQ(name_part(s.path), s.name) << s.path;
    if (*s.name != '\0') {
      EXPECT_EQ(join_path(folder_part(s.path), name_part(s.path)), s.path);
    }
  }
}

}  // namespace
}  // namespace pc
