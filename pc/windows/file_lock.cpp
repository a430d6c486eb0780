#include "pc/storage/file_lock.h"

#include <io.h>

#include <cerrno>
#include <cstring>

#include "pc/windows/wide.h"

namespace pc {

// The lock is LockFileEx's on the lock file, made hidden. Unlike on POSIX the file stays
// when the lock is given back: a file removed while others wait on it lingers, unopenable,
// until the last of them lets go; a lock file that stays needs no check that it is still
// the one under the name.
std::optional<FileLock> FileLock::take(const std::string& path, std::string* error) {
  const std::string lock = lock_path(path);
  host_take();
  auto fail = [&](const char* reason) { return refused(path, reason, error); };
  const std::wstring wide = windows::widen(lock);
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShare, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
    h = CreateFileW(wide.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail(std::strerror(windows::last_errno()));
  windows::UniqueHandle held(h);
  if (GetFileType(h) != FILE_TYPE_DISK) return fail("not a regular file");
  OVERLAPPED at{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at))
    return fail(std::strerror(windows::last_errno()));
  const int fd = windows::descriptor_of(held.release(), 0);
  if (fd < 0) return fail(std::strerror(errno));
  return FileLock(lock, fd);
}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  OVERLAPPED at{};
  UnlockFileEx(h, 0, 1, 0, &at);
  _close(fd_);
  host_give();
}

}  // namespace pc
