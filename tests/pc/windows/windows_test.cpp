// The Windows side of the PC layer: replacing a file that a reader holds open, the table's
// lock against another process, UTF-8 names, both separators and the roaming folder.
#include <gtest/gtest.h>
#include <io.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "pc/platform.h"
#include "pc/storage/atomic_file.h"
#include "pc/storage/file_lock.h"
#include "pc/storage/files.h"
#include "pc/storage/folders.h"
#include "pc/storage/user_files.h"
#include "tests/support/files.h"
#include "tests/support/test_host.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTryLock = "--try-lock";

// The child's side: whether it can take the lock file's lock at once. 0: taken (and given
// back), 1: another process holds it, 2: the file could not be opened.
int try_lock(const wchar_t* lock) {
  HANDLE h = CreateFileW(lock, GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 2;
  OVERLAPPED at{};
  const bool got = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
  const DWORD why = GetLastError();
  if (got) UnlockFileEx(h, 0, 1, 0, &at);
  CloseHandle(h);
  return got ? 0 : why == ERROR_LOCK_VIOLATION ? 1 : 3;
}

// Runs this program again as the child that tries the lock; its exit status.
int another_process_tries(const fs::path& lock) {
  wchar_t self[MAX_PATH];
  EXPECT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring line = L"\"" + std::wstring(self) + L"\" --try-lock \"" + lock.wstring() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    ADD_FAILURE() << "cannot start the child: " << GetLastError();
    return -1;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(pi.hProcess, &status);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(status);
}

std::string read_handle(HANDLE h) {
  std::string text;
  char buf[256];
  DWORD n = 0;
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
  return text;
}

// A folder's entries, read through the wide names.
std::set<std::wstring> wide_listing(const fs::path& dir) {
  std::set<std::wstring> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().wstring());
  return names;
}

class WindowsFiles : public ::testing::Test, public zxtest::TestMachine {
 protected:
  zxtest::TempDir tmp_{"zx-windows"};
  const fs::path dir = tmp_.path;
  const std::string target = (dir / "zorvanix.sco").string();
};

// A save meets a reader that has the file open (another copy of the game reading the
// table): it waits for the reader to let go, then replaces the file whole. The reader keeps
// what it opened.
TEST_F(WindowsFiles, AFileHeldOpenByAReaderIsReplacedOnceItLetsGo) {
  ASSERT_TRUE(pc::write_file_atomically(target, "old\n"));
  const std::string temporary = pc::AtomicFile::temporary_for(target);
  HANDLE reader =
      CreateFileW(fs::path(target).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  auto save = std::async(std::launch::async,
                         [&] { return pc::write_file_atomically(target, "new\nlonger\n"); });
  // Let go once the save has its new file (or is done, where Windows lets it replace a file
  // that is open).
  while (!fs::exists(temporary) &&
         save.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    std::this_thread::yield();
  EXPECT_EQ(read_handle(reader), "old\n");
  CloseHandle(reader);
  EXPECT_TRUE(save.get());
  EXPECT_EQ(zxtest::slurp(target), "new\nlonger\n");  // '\n' stays one byte
  EXPECT_EQ(zxtest::listing(dir), std::set<std::string>{"zorvanix.sco"});
}

// A reader that does not let the file be replaced (the C runtime's own fopen) is waited
// for a while; then the save gives up with one line, and the old file stays.
TEST_F(WindowsFiles, AReaderThatNeverLetsGoStopsTheSaveWithOneLine) {
  ASSERT_TRUE(pc::write_file_atomically(target, "old"));
  HANDLE reader =
      CreateFileW(fs::path(target).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pc::write_file_atomically(target, "new"));
  const std::string err = testing::internal::GetCapturedStderr();
  CloseHandle(reader);
  EXPECT_EQ(err.rfind("zorvanix: cannot write " + target + ": ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(zxtest::slurp(target), "old");
  EXPECT_EQ(zxtest::listing(dir), std::set<std::string>{"zorvanix.sco"});
  EXPECT_TRUE(pc::write_file_atomically(target, "new"));  // let go: saved
  EXPECT_EQ(zxtest::slurp(target), "new");
}

TEST_F(WindowsFiles, TheTablesLockIsHeldAgainstAnotherProcess) {
  const fs::path lock = pc::FileLock::lock_path(target);
  EXPECT_EQ(lock, dir / ".zorvanix.sco.lock");
  {
    std::string error;
    std::optional<pc::FileLock> held = pc::FileLock::take(target, &error);
    ASSERT_TRUE(held) << error;
    EXPECT_EQ(another_process_tries(lock), 1);
    std::optional<pc::FileLock> moved = std::move(held);
    held.reset();  // the moved-from lock gives nothing back
    EXPECT_EQ(another_process_tries(lock), 1);
  }
  EXPECT_EQ(another_process_tries(lock), 0);
  // The lock file stays, hidden from nobody but harmless: taken again at once.
  std::string error;
  EXPECT_TRUE(pc::FileLock::take(target, &error)) << error;
}

TEST_F(WindowsFiles, Utf8NamesAreTheFileSystemsOwn) {
  // "zx-ŝipo-日本" and "ĉefoj.sco" in UTF-8, the PC layer's names.
  const std::string folder = dir.string() + "\\zx-\xc5\x9dipo-\xe6\x97\xa5\xe6\x9c\xac";
  const fs::path wide_folder = dir / L"zx-\u015dipo-\u65e5\u672c";
  std::string error;
  ASSERT_TRUE(pc::make_folders(folder + "\\deeper", &error)) << error;
  EXPECT_TRUE(fs::is_directory(wide_folder / L"deeper"));

  m.files().set_directory(folder);
  ASSERT_TRUE(
      m.files().write("\xc4\x89"
                      "efoj.sco",
                      "table"));
  EXPECT_EQ(wide_listing(wide_folder), (std::set<std::wstring>{L"deeper", L"\u0109efoj.sco"}));
  EXPECT_EQ(zxtest::slurp(wide_folder / L"\u0109efoj.sco"), "table");
  EXPECT_EQ(m.files().read("\xc4\x89"
                           "efoj.sco"),
            std::optional<std::string>("table"));

  const std::string table = folder +
                            "\\\xc4\x89"
                            "efoj.sco";
  EXPECT_EQ(pc::read_user_file(table, 100, &error), std::optional<std::string>("table")) << error;
  {
    std::optional<pc::FileLock> held = pc::FileLock::take(table, &error);
    ASSERT_TRUE(held) << error;
    EXPECT_EQ(another_process_tries(wide_folder / L".\u0109efoj.sco.lock"), 1);
  }
  const int fd = pc::create_user_file(folder +
                                          "\\\xc3\xa9"
                                          "cran.png",
                                      &error);
  ASSERT_GE(fd, 0) << error;
  _close(fd);
  EXPECT_TRUE(fs::exists(wide_folder / L"\u00e9cran.png"));
}

TEST_F(WindowsFiles, BothSeparatorsNameTheSameFolders) {
  using pc::platform::is_separator;
  using pc::platform::root_length;
  EXPECT_TRUE(is_separator('/'));
  EXPECT_TRUE(is_separator('\\'));
  EXPECT_FALSE(is_separator(':'));
  const struct {
    const char* path;
    std::size_t root;
  } roots[] = {{"C:\\games", 3},
               {"c:/games", 3},
               {"C:games", 2},
               {"C:", 2},
               {"\\\\host\\share\\a", 13},
               {"//host/share/a", 13},
               {"\\a", 1},
               {"/a", 1},
               {"a\\b", 0},
               {"", 0}};
  for (const auto& r : roots) EXPECT_EQ(root_length(r.path), r.root) << r.path;

  EXPECT_EQ(pc::join_path("d", "f"), "d\\f");
  EXPECT_EQ(pc::join_path("d/", "f"), "d/f");
  EXPECT_EQ(pc::join_path("d\\", "f"), "d\\f");
  EXPECT_EQ(pc::folder_part("a\\b/c.sco"), "a\\b/");
  EXPECT_EQ(pc::name_part("a/b\\c.sco"), "c.sco");
  EXPECT_EQ(pc::name_part("C:c.sco"), "c.sco");

  // A folder named with both separators, made and written into.
  const std::string mixed = dir.string() + "/one\\two/three";
  std::string error;
  ASSERT_TRUE(pc::make_folders(mixed, &error)) << error;
  EXPECT_TRUE(fs::is_directory(dir / "one" / "two" / "three"));
  ASSERT_TRUE(pc::write_file_atomically(mixed + "\\a.sco", "x"));
  EXPECT_EQ(zxtest::slurp(dir / "one" / "two" / "three" / "a.sco"), "x");
  EXPECT_EQ(zxtest::listing(dir / "one" / "two" / "three"), std::set<std::string>{"a.sco"});
}

// The player's files and settings are in the roaming application data's zorvanix folder,
// whatever the XDG variables say.
TEST(WindowsFolders, ThePlayersFolderIsTheRoamingOne) {
  PWSTR roaming = nullptr;
  ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming), S_OK);
  const fs::path want = fs::path(roaming) / "zorvanix";
  CoTaskMemFree(roaming);
  pc::platform::set_environment("XDG_DATA_HOME", "C:\\elsewhere", true);
  pc::platform::set_environment("XDG_CONFIG_HOME", "C:\\elsewhere", true);
  const pc::FolderEnvironment env = pc::folder_environment();
  pc::platform::unset_environment("XDG_DATA_HOME");
  pc::platform::unset_environment("XDG_CONFIG_HOME");
  EXPECT_EQ(fs::path(pc::data_folder(env)), want);
  EXPECT_EQ(fs::path(pc::config_folder(env)), want);
  // A home that is no absolute path gives no folder.
  EXPECT_EQ(pc::data_folder(pc::FolderEnvironment{"relative", nullptr, nullptr}), "");
  EXPECT_EQ(pc::data_folder(pc::FolderEnvironment{nullptr, nullptr, nullptr}), "");
  EXPECT_EQ(pc::data_folder(pc::FolderEnvironment{"D:\\p", nullptr, nullptr}), "D:\\p\\zorvanix");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == kTryLock) {
    int wide_argc = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &wide_argc);
    return wide_argc == 3 ? try_lock(wide[2]) : 2;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
