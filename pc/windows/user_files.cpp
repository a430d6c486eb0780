/*
 * Creates, opens, reads, identifies and removes files named by UTF-8 paths. Creation asks for a
 * new file first and only then tries to write into an existing device or pipe, so an existing disk
 * file keeps its contents. A file's identity is its volume serial number and file index, which
 * removal compares before it deletes. Failures come back as -1, nullopt or false.
 */
#include "pc/storage/user_files.h"

#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "pc/windows/wide.h"

// Windows has no named pipes or sockets among its files: a player's outputs are new files,
// or a device such as NUL, written into as it is.
namespace pc {

namespace {

// Without the write flag, opening a file that another process is writing would fail.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::optional<FileId> id_of(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined:
  // high 1 and low 5 give 0x100000005.
  return FileId{info.dwVolumeSerialNumber,
                (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

bool is_written_into(unsigned mode) {
  return (mode & _S_IFMT) == _S_IFCHR;
}

int open_to_write_into(const std::string& path, std::string* reason) {
  HANDLE h = CreateFileW(windows::widen(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *reason = std::strerror(windows::last_errno());
    return -1;
  }
  const DWORD type = GetFileType(h);
  if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) {
    CloseHandle(h);
    *reason = "not a pipe, a device or a socket";
    return -1;
  }
  const int fd = windows::descriptor_of(h, 0);
  if (fd < 0) *reason = std::strerror(errno);
  return fd;
}

std::optional<std::string> read_user_file(const std::string& path, std::size_t limit,
                                          std::string* error) {
  auto fail = [&](const char* reason) {
    *error = "cannot read " + path + ": " + reason;
    return std::nullopt;
  };
  const std::wstring wide = windows::widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // Checked first because the open below refuses a directory with an access error, which would
  // read as a permission problem.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return fail("a directory");
  windows::UniqueHandle h(CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok()) return fail(std::strerror(windows::last_errno()));
  std::string text;
  char chunk[65536];
  // The loop runs until the text is past the limit or the input ends, so a result longer than
  // limit means too much input: with limit 100, a 200-byte file comes back whole.
  while (text.size() <= limit) {
    DWORD n = 0;
    if (!ReadFile(h.get(), chunk, sizeof chunk, &n, nullptr)) {
      if (GetLastError() == ERROR_BROKEN_PIPE) break;  // a pipe's writer has finished
      return fail(std::strerror(windows::last_errno()));
    }
    if (n == 0) break;
    text.append(chunk, n);
  }
  return text;
}

int create_user_file(const std::string& path, std::string* error) {
  HANDLE h = CreateFileW(windows::widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    const int fd = windows::descriptor_of(h, 0);
    if (fd < 0) *error = "cannot create " + path + ": " + std::strerror(errno);
    return fd;
  }
  const int err = windows::last_errno();
  if (err != EEXIST && err != EACCES) {
    *error = "cannot create " + path + ": " + std::strerror(err);
    return -1;
  }
  std::string reason;
  const int fd_into = open_to_write_into(path, &reason);
  if (fd_into >= 0) return fd_into;
  // The reason is compared as text, so it must match the wording in open_to_write_into exactly.
  if (err == EEXIST || reason == "not a pipe, a device or a socket")
    *error = path + " already exists (a new file is made, never one written over)";
  else
    *error = "cannot create " + path + ": " + std::strerror(err);
  return -1;
}

std::optional<FileId> file_id(const std::string& path) {
  // Asking for no access is enough to query the identity, and the backup flag lets a directory be
  // opened too.
  windows::UniqueHandle h(CreateFileW(windows::widen(path).c_str(), 0, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.ok()) return std::nullopt;
  return id_of(h.get());
}

std::optional<FileId> regular_file_id(int fd) {
  // The descriptor still owns this handle, so it is not closed here.
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK) return std::nullopt;
  return id_of(h);
}

bool remove_if_same(const std::string& path, const FileId& id) {
  const std::optional<FileId> now = file_id(path);
  return now && now->device == id.device && now->index == id.index &&
         DeleteFileW(windows::widen(path).c_str());
}

}  // namespace pc
