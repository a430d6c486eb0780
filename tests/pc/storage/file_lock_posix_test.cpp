// The lock file's lock against other processes (flock), and what it refuses to lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "pc/storage/file_lock.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

// Whether another process can take the lock file's lock now (without waiting).
bool free_for_another_process(const std::string& lock) {
  // The child opens the file itself because an flock belongs to the open file description: a
  // descriptor inherited through fork would share the parent's lock and seem free.
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(lock.c_str(), O_RDONLY);
    // _exit ends the child without running the test program's exit handlers or flushing its copied
    // output buffers. The codes are 0 for free, 1 for held, 2 for no file and 3 for another flock
    // error.
    if (fd < 0) ::_exit(2);
    ::_exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno == EWOULDBLOCK ? 1 : 3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // WEXITSTATUS means something only after a normal exit. Codes 2 and 3 fail the test here, so
  // that a plain false can be read as "held".
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "no lock file";
  EXPECT_NE(WEXITSTATUS(status), 3) << "flock failed";
  return WEXITSTATUS(status) == 0;
}

TEST(FileLock, IsHeldAgainstOtherProcessesAndLeavesNoFile) {
  zxtest::TempDir tmp("zx-lock");
  const std::string path = (tmp.path / "zorvanix.sco").string();
  const std::string lock = FileLock::lock_path(path);
  EXPECT_EQ(lock, (tmp.path / ".zorvanix.sco.lock").string());
  {
    std::string error;
    std::optional<FileLock> held = FileLock::take(path, &error);
    ASSERT_TRUE(held) << error;
    EXPECT_FALSE(free_for_another_process(lock));
    std::optional<FileLock> moved = std::move(held);
    // An optional that was moved from still holds a value, so reset() really destroys the
    // moved-from FileLock.
    held.reset();  // the moved-from lock gives nothing back
    EXPECT_FALSE(free_for_another_process(lock));
  }
  EXPECT_FALSE(fs::exists(lock));
  // Taken again after it was given back.
  std::string error;
  EXPECT_TRUE(FileLock::take(path, &error)) << error;
}

TEST(FileLock, RefusesWhatIsNotAPlainFileWithoutWaiting) {
  zxtest::TempDir tmp("zx-lock");
  const std::string path = (tmp.path / "zorvanix.sco").string();
  const std::string lock = FileLock::lock_path(path);
  struct Case {
    const char* what;
    // A plain function pointer takes lambdas without captures only, so the paths come in as
    // arguments.
    void (*make)(const std::string& lock, const fs::path& dir);
    const char* reason;
  } cases[] = {
      {"a FIFO",
       [](const std::string& l, const fs::path&) { ASSERT_EQ(::mkfifo(l.c_str(), 0600), 0); },
       "not a regular file"},
      {"a folder", [](const std::string& l, const fs::path&) { fs::create_directory(l); },
       "Is a directory"},
      {"a link",
       [](const std::string& l, const fs::path& dir) {
         // The temporary stream closes at the end of this statement, so "keep" is in the file
         // before anything tries to lock through the link.
         std::ofstream(dir / "elsewhere") << "keep";
         fs::create_symlink(dir / "elsewhere", l);
       },
       "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    // Clears what the case before planted. For a link, remove_all takes away the link and not its
    // target.
    fs::remove_all(lock);
    c.make(lock, tmp.path);
    std::string error;
    EXPECT_FALSE(FileLock::take(path, &error)) << c.what;
    EXPECT_EQ(error, "cannot lock " + path + " (" + lock + "): " + c.reason) << c.what;
  }
  // The link was refused without its target being emptied or removed.
  EXPECT_EQ(zxtest::slurp(tmp.path / "elsewhere"), "keep");
}

}  // namespace
}  // namespace pc
