// The one way the program tells the player something on standard error: a line that
// starts with the program's name.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// The name that starts each line: the build's program name until run() sets it.
void set_program_name(const std::string& name);
// The same, from the path a program was started by (its last part): for the tools.
void set_program_name_from(const char* argv0);
const std::string& program_name();

// Text from a file, as a message shows it: in single quotes, at most its first 40 bytes
// (then "..."), each byte outside printable ASCII as \xNN, so that no byte of it reaches
// the terminal as a control.
std::string quoted(std::string_view s);

// Writes "NAME: message" and a line break on standard error, in one piece.
void say(std::string_view message);

// Keeps the messages said while it lives, one line each without the name (one at a time):
// for a start that fails before its window opens, to show them once more. Held back, the
// lines go no further while it lives: for a fuzz run, which says something of most inputs.
class SaidLines {
 public:
  enum class Echo { On, HeldBack };
  explicit SaidLines(Echo echo = Echo::On);
  ~SaidLines();
  SaidLines(const SaidLines&) = delete;
  SaidLines& operator=(const SaidLines&) = delete;
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  friend void say(std::string_view message);
  Echo echo_;
  std::string text_;
};

}  // namespace pc
