/*
 * Holds the system-independent part of AtomicFile: fail() discards the output and prints the
 * reason, and commit() either closes a stream or replaces the target.
 */
#include "pc/storage/atomic_file.h"

#include <cstring>

#include "pc/say.h"
#include "pc/storage/files.h"
#include "pc/storage/user_files.h"

// What every system shares; the rest is in pc/posix/ and pc/windows/.
namespace pc {

namespace {
void (*g_replacement_hook)(const std::string&) = nullptr;
}  // namespace

std::string AtomicFile::temporary_for(const std::string& target) {
  return folder_part(target) + "." + name_part(target) + ".tmp";
}

AtomicFile::~AtomicFile() {
  discard();
}

// err becomes text before discard() runs, so cleaning up cannot change the reason.
bool AtomicFile::fail(int err) {
  return fail(std::string(std::strerror(err)));
}

bool AtomicFile::fail(const std::string& reason) {
  discard();
  say("cannot write " + path_ + ": " + reason);
  return false;
}

bool AtomicFile::open_stream() {
  std::string reason;
  fd_ = open_to_write_into(target_, &reason);
  if (fd_ < 0) return fail(reason);
  streams_ = true;
  return true;
}

void set_replacement_hook(void (*hook)(const std::string& target)) {
  g_replacement_hook = hook;
}

// Without an open file it returns false and prints nothing. The hook runs only after replace()
// succeeds, never for a stream.
bool AtomicFile::commit() {
  if (fd_ < 0) return false;
  if (streams_) return close_stream();
  if (!replace()) return false;
  if (g_replacement_hook) g_replacement_hook(target_);
  return true;
}

}  // namespace pc
