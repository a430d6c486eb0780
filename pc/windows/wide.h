// Windows' own calls take UTF-16 names; the PC layer's names are UTF-8.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace pc::windows {

std::wstring widen(const std::string& utf8);
std::string narrow(const wchar_t* utf16);

// The errno value nearest to a Windows error, so that messages read as on other systems.
int errno_of(DWORD error);
// errno_of(GetLastError()), also stored in errno.
int last_errno();

// A handle that is closed on every path out of a scope.
class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() {
    if (ok()) CloseHandle(h_);
  }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  HANDLE h_;
};

// A C runtime descriptor for a handle (binary: no _O_TEXT in flags); it owns the handle from then
// on. -1 (the handle closed) on failure.
int descriptor_of(HANDLE h, int flags);

// Whether a name is there at all (a file, a folder, a device).
bool exists(const std::wstring& path);

}  // namespace pc::windows
