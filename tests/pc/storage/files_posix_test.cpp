// The saves of the game's files where POSIX has more to meet than the plain case: a disk
// that fills, saves killed half-way or made at once by two programs, permissions, links,
// pipes, devices and sockets under the names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "pc/dos.h"
#include "pc/storage/atomic_file.h"
#include "tests/pc/storage/files_fixture.h"
#include "tests/support/files.h"
#include "tests/support/posix_files.h"
#include "tests/support/test_host.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

using zxtest::slurp;

using files_test::entries;
using files_test::put;

class FilesPosix : public files_test::FilesFixture {};

TEST_F(FilesPosix, FailedWritesKeepTheOldFileAndSayWhyOnOneLine) {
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

TEST_F(FilesPosix, SavesKilledBeforeTheRenameLeaveAtMostOneTemporary) {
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

TEST_F(FilesPosix, OddThingsUnderTheTemporaryNameAreRemovedAndNeverWrittenThrough) {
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
TEST_F(FilesPosix, ATemporaryNameHeldByWhatIsNotOursToRemoveStopsTheSave) {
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
TEST_F(FilesPosix, AReplacedFileKeepsItsPermissionsAndOwner) {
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
TEST_F(FilesPosix, PipesDevicesAndSocketsAreWrittenIntoNeverReplaced) {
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

TEST_F(FilesPosix, TwoProgramsSavingTheSameFileAtOnceEachLeaveAWholeFile) {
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

TEST_F(FilesPosix, ASymbolicLinkIsWrittenThroughAndStaysALink) {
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

TEST_F(FilesPosix, ATemporaryThatCannotBeMadeKeepsTheOldFile) {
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

TEST_F(FilesPosix, OddThingsUnderTheNameReadAsMissingWithoutHanging) {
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

}  // namespace
}  // namespace pc
