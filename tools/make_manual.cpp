// Writes the manual page: the page's source with the list of options put in from the
// program's option table, so the page, --help and the parser cannot disagree.
//
//   zorvanix_manual IN OUT
#include <string>

#include "pc/host/options.h"
#include "pc/say.h"
#include "pc/storage/files.h"
#include "pc/storage/user_files.h"

int main(int argc, char** argv) {
  pc::set_program_name_from(argv[0]);
  if (argc != 3) {
    pc::say("arguments: IN OUT");
    return 2;
  }
  std::string error;
  const auto source = pc::read_user_file(argv[1], pc::kMaxFileBytes, &error);
  if (!source) {
    pc::say(error);
    return 1;
  }
  const std::string page = pc::manual_page(*source);
  if (page.empty()) {
    pc::say(std::string(argv[1]) + " has no line for the options");
    return 1;
  }
  return pc::write_file_atomically(argv[2], page) ? 0 : 1;
}
