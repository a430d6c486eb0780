#include "pc/file_lock.h"

#include "pc/files.h"

// The lock file's name; taking and giving back the lock are in pc/posix/ and pc/windows/.
namespace pc {

std::string FileLock::lock_path(const std::string& path) {
  return folder_part(path) + "." + name_part(path) + ".lock";
}

}  // namespace pc
