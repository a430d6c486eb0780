#include "pc/script/recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "pc/say.h"
#include "pc/script/key_names.h"
#include "pc/script/script.h"
#include "pc/storage/files.h"
#include "pc/storage/user_files.h"

namespace pc {

namespace {

class FileRecorder final : public DemoRecorder {
 public:
  // made: the file was created for this demo (a regular file, not a pipe or a device).
  FileRecorder(std::FILE* f, std::string path, std::optional<FileId> made)
      : f_(f), path_(std::move(path)), made_(made) {}
  ~FileRecorder() override {
    if (f_) std::fclose(f_);
  }

  void start(std::uint32_t seed) {
    line("format " + std::to_string(kDemoFormat));
    line("seed " + std::to_string(seed));
    flush();
  }

  void on_key(std::uint64_t wait, KeyCode key) override {
    at_wait(wait);
    line("key " + key_name(key));
    flush();
  }

  void on_mouse_motion(std::uint64_t wait, int dx, int dy) override {
    at_wait(wait);
    line("mouse " + std::to_string(dx) + " " + std::to_string(dy));
    flush();
  }

  // bits is the full state of the buttons, so the lines come from comparing it with the last state
  // in buttons_. Going from 1 to 2 gives "release left", then "press right", both under one wait.
  void on_buttons(std::uint64_t wait, int bits) override {
    static constexpr std::pair<int, const char*> kButtons[] = {
        {1, "left"}, {2, "right"}, {4, "middle"}};
    bool any = false;
    for (auto [bit, name] : kButtons) {
      if ((bits & bit) == (buttons_ & bit)) continue;
      // The wait line is held back until a button is known to differ, so a repeated state adds
      // nothing to the demo.
      if (!any) at_wait(wait);
      any = true;
      line(std::string((bits & bit) ? "press " : "release ") + name);
    }
    buttons_ = bits;
    if (any) flush();
  }

  void on_file_read(const std::string& name, const std::optional<std::string>& contents) override {
    // Only plain names can be carried; any other read is left to the directory on replay.
    if (!is_plain_file_name(name)) return;
    if (!contents) {
      // A missing file gets its own word, since an empty one is recorded as "file NAME 0" with no
      // data lines.
      line("nofile " + name);
    } else if (contents->size() > kMaxRecordedFile) {
      return;
    } else {
      line("file " + name + " " + std::to_string(contents->size()));
      static constexpr char kHex[] = "0123456789abcdef";
      for (std::size_t i = 0; i < contents->size(); i += kDataBytesPerLine) {
        std::string data = "data ";
        // The last line takes what is left: 130 bytes make lines of 64, 64 and 2.
        std::size_t n = std::min(kDataBytesPerLine, contents->size() - i);
        for (std::size_t j = 0; j < n; ++j) {
          // Unsigned, because a negative char would give a negative index into kHex; byte 0xE9
          // becomes "e9".
          auto b = static_cast<unsigned char>((*contents)[i + j]);
          data += kHex[b >> 4];
          data += kHex[b & 15];
        }
        line(data);
      }
    }
    flush();
  }

  bool finish_at(std::uint64_t wait) override {
    if (f_) at_wait(wait);
    return finish();
  }

  bool finish() override {
    if (!f_) return !failed_;
    line("end");
    flush();
    if (!f_) return false;
    std::FILE* f = std::exchange(f_, nullptr);
    if (std::fclose(f) != 0) report("cannot close");
    return !failed_;
  }

 private:
  // wait_ starts at UINT64_MAX, so an event in wait 0 still gets its line.
  void at_wait(std::uint64_t wait) {
    if (wait == wait_) return;
    wait_ = wait;
    line("wait " + std::to_string(wait));
  }

  void line(const std::string& s) {
    if (!f_) return;
    if (std::fputs(s.c_str(), f_) < 0 || std::fputc('\n', f_) == EOF) report("cannot write");
  }

  void flush() {
    if (f_ && std::fflush(f_) != 0) report("cannot write");
  }

  // Deliberate: a demo that could not be written whole is no demo. The file this run made
  // is removed at once (if it is still the one under the name); a pipe or device keeps
  // what it got. Either way the run ends with status 1.
  void report(const char* what) {
    if (failed_) return;
    failed_ = true;
    const int err = errno;
    if (f_) std::fclose(std::exchange(f_, nullptr));
    std::string removed;
    if (made_ && remove_if_same(path_, *made_))
      removed = " (removed: a demo cut short would not replay)";
    say(std::string(what) + " demo " + path_ + ": " + std::strerror(err) + removed);
  }

  std::FILE* f_;
  std::string path_;
  std::optional<FileId> made_;
  std::uint64_t wait_ = UINT64_MAX;
  int buttons_ = 0;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<DemoRecorder> DemoRecorder::create(const std::string& path, std::uint32_t seed,
                                                   std::string* error) {
  // Deliberate: a demo never replaces an existing file (the high-score table was lost to a
  // slip of the name); a pipe or device is written only when something reads from it.
  std::string reason;
  const int fd = create_user_file(path, &reason);
  // Never an existing file: a regular file is one this run made.
  const std::optional<FileId> made = fd >= 0 ? regular_file_id(fd) : std::nullopt;
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!f) {
    if (fd >= 0) {
      reason = "cannot write " + path + ": " + std::strerror(errno);
      ::close(fd);
    }
    if (error) *error = "--record: " + reason;
    return nullptr;
  }
  auto rec = std::make_unique<FileRecorder>(f, path, made);
  rec->start(seed);
  return rec;
}

}  // namespace pc
