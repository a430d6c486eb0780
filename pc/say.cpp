/*
 * Writes the program's messages to standard error, using two pieces of shared state: the program
 * name and a pointer to the SaidLines now collecting. say() adds each message to that object
 * first, then prints it unless the object holds lines back.
 */
#include "pc/say.h"

#include <cstdio>

#include "pc/storage/files.h"

namespace pc {

namespace {

std::string& name_storage() {
  static std::string name = ZX_NAME;
  return name;
}

SaidLines* keeping = nullptr;

}  // namespace

SaidLines::SaidLines(Echo echo) : echo_(echo) {
  keeping = this;
}

SaidLines::~SaidLines() {
  // An object that a later one has replaced must not end the later one's collecting.
  if (keeping == this) keeping = nullptr;
}

void set_program_name(const std::string& name) {
  name_storage() = name;
}

void set_program_name_from(const char* argv0) {
  if (argv0 == nullptr || *argv0 == '\0') return;
  name_storage() = name_part(argv0);
}

const std::string& program_name() {
  return name_storage();
}

std::string quoted(std::string_view s) {
  constexpr std::size_t kShown = 40;
  std::string out = "'";
  for (char c : s.substr(0, kShown)) {
    if (c >= 32 && c <= 126) {
      out += c;
    } else {
      char buf[8];
      // The cast stops a negative char from sign-extending: byte 0xe9 gives \xe9, not \xffffffe9.
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
      out += buf;
    }
  }
  if (s.size() > kShown) out += "...";
  return out + "'";
}

void say(std::string_view message) {
  if (keeping) {
    keeping->text_.append(message).append("\n");
    if (keeping->echo_ == SaidLines::Echo::HeldBack) return;
  }
  std::string line = name_storage();
  line.append(": ").append(message).append("\n");
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace pc
