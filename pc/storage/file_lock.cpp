#include "pc/storage/file_lock.h"

#include "pc/storage/files.h"

// The lock file's name; taking and giving back the lock are in pc/posix/ and pc/windows/.
namespace pc {

namespace {
void (*g_host_take)() = nullptr;
void (*g_host_give)() = nullptr;
}  // namespace

void FileLock::set_host_lock(void (*take)(), void (*give)()) {
  g_host_take = take;
  g_host_give = give;
}

std::string FileLock::lock_path(const std::string& path) {
  return folder_part(path) + "." + name_part(path) + ".lock";
}

void FileLock::host_take() {
  if (g_host_take) g_host_take();
}

void FileLock::host_give() {
  if (g_host_give) g_host_give();
}

std::nullopt_t FileLock::refused(const std::string& path, const char* reason, std::string* error) {
  if (error) *error = "cannot lock " + path + " (" + lock_path(path) + "): " + reason;
  host_give();
  return std::nullopt;
}

}  // namespace pc
