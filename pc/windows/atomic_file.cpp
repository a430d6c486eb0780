#include "pc/storage/atomic_file.h"

#include <io.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "pc/platform.h"
#include "pc/say.h"
#include "pc/storage/user_files.h"
#include "pc/windows/wide.h"

// The temporary is made new and held open unshared: that handle is the lock that keeps two
// saves of one file apart, and it is renamed over the target while still held, as on POSIX.
namespace pc {

namespace {

// How long a replacement waits for another program replacing the same file, or reading it
// without letting it be replaced.
constexpr auto kLockWait = std::chrono::seconds(5);
constexpr DWORD kLockPollMs = 2;

HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// A device (NUL, CON) or a pipe is under the name.
bool is_stream(const std::string& path) {
  windows::UniqueHandle h(CreateFileW(windows::widen(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.ok()) return false;
  const DWORD type = GetFileType(h.get());
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

bool is_folder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool write_all(HANDLE h, const char* p, std::size_t size, OVERLAPPED* at) {
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD n = 0;
    if (!WriteFile(h, p, chunk, &n, at)) return false;
    p += n;
    size -= n;
    if (at) {
      const std::uint64_t next = ((std::uint64_t{at->OffsetHigh} << 32) | at->Offset) + n;
      at->Offset = static_cast<DWORD>(next);
      at->OffsetHigh = static_cast<DWORD>(next >> 32);
    }
  }
  return true;
}

// Renames the open file h to target, replacing what is there. Windows' last error set on
// failure.
bool rename_held(HANDLE h, const std::wstring& target) {
  const DWORD full = GetFullPathNameW(target.c_str(), 0, nullptr, nullptr);
  if (full == 0) return false;
  std::wstring path(full, L'\0');
  const DWORD length = GetFullPathNameW(target.c_str(), full, path.data(), nullptr);
  if (length == 0 || length >= full) return false;
  path.resize(length);
  const std::size_t bytes = sizeof(FILE_RENAME_INFO) + path.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(bytes, 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(path.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, path.data(), path.size() * sizeof(wchar_t));
  return SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(bytes));
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  if (path_.empty() || platform::is_separator(path_.back())) {
    say("cannot write " + path_ + ": not a file name");
    return;
  }
  target_ = path_;
  // Deliberate: a device is written into, never replaced by a file.
  if (is_stream(target_)) {
    open_stream();
    return;
  }
  if (is_folder(windows::widen(target_))) {
    fail(EISDIR);
    return;
  }
  temp_ = temporary_for(target_);
  make_temporary(nullptr);
}

bool AtomicFile::make_temporary(const struct stat*) {
  const auto until = std::chrono::steady_clock::now() + kLockWait;
  const std::wstring wide = windows::widen(temp_);
  for (;;) {
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      fd_ = windows::descriptor_of(h, 0);
      return fd_ >= 0 || fail(errno);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
      return fail(windows::errno_of(error));
    if (is_folder(wide)) return fail(temp_ + " is a folder, in the way");
    // A killed run's leftover is removed; one that another save holds open cannot be, and
    // is waited for.
    if (DeleteFileW(wide.c_str())) continue;
    const DWORD why = GetLastError();
    if (why == ERROR_FILE_NOT_FOUND) continue;
    if (why != ERROR_SHARING_VIOLATION && why != ERROR_ACCESS_DENIED)
      return fail(windows::errno_of(why));
    if (std::chrono::steady_clock::now() >= until) return fail(EBUSY);
    Sleep(kLockPollMs);
  }
}

void AtomicFile::discard() {
  if (fd_ < 0) return;
  if (!streams_) {
    // Our own handle is the only one: it removes the temporary as it closes.
    FILE_DISPOSITION_INFO gone{};
    gone.DeleteFile = TRUE;
    SetFileInformationByHandle(handle_of(fd_), FileDispositionInfo, &gone, sizeof gone);
  }
  _close(fd_);
  fd_ = -1;
}

bool AtomicFile::write(const void* data, std::size_t size) {
  if (fd_ < 0) return false;
  if (!write_all(handle_of(fd_), static_cast<const char*>(data), size, nullptr))
    return fail(windows::last_errno());
  return true;
}

bool AtomicFile::write_at(std::uint64_t offset, const void* data, std::size_t size) {
  if (fd_ < 0) return false;
  if (streams_) return fail(ESPIPE);
  HANDLE h = handle_of(fd_);
  // A positioned write moves the file's pointer: later writes still go at the end.
  LARGE_INTEGER zero{};
  LARGE_INTEGER end{};
  if (!SetFilePointerEx(h, zero, &end, FILE_CURRENT)) return fail(windows::last_errno());
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const bool written = write_all(h, static_cast<const char*>(data), size, &at);
  const int err = written ? 0 : windows::last_errno();
  if (!SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && written) return fail(windows::last_errno());
  return written || fail(err);
}

bool AtomicFile::close_stream() {
  const int fd = fd_;
  fd_ = -1;
  return _close(fd) == 0 || fail(errno);
}

bool AtomicFile::replace() {
  HANDLE h = handle_of(fd_);
  if (!FlushFileBuffers(h)) return fail(windows::last_errno());
  // A reader that does not share deletion holds the target for a moment: wait for it.
  const auto until = std::chrono::steady_clock::now() + kLockWait;
  const std::wstring target = windows::widen(target_);
  while (!rename_held(h, target)) {
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
        error == ERROR_INVALID_FUNCTION) {
      // A file system that cannot rename an open file: rename it once closed.
      _close(fd_);
      fd_ = -1;
      if (MoveFileExW(windows::widen(temp_).c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
      const int err = windows::last_errno();
      DeleteFileW(windows::widen(temp_).c_str());
      return fail(err);
    }
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
        std::chrono::steady_clock::now() >= until)
      return fail(windows::errno_of(error));
    Sleep(kLockPollMs);
  }
  _close(fd_);
  fd_ = -1;
  return true;
}

}  // namespace pc
