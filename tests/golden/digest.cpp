// Prints the digest of each golden demo named on the command line, as the golden test
// compares it: `golden_digest demo.txt > demo.digest` refreshes one.
#include <cstdio>
#include <string>

#include "pc/say.h"
#include "tests/golden/replay.h"

int main(int argc, char** argv) {
  pc::set_program_name_from(argv[0]);
  if (argc < 2) {
    pc::say("arguments: DEMO...");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    std::string error;
    const auto outcome = golden::replay(argv[i], &error);
    if (!outcome) {
      pc::say(error);
      return 1;
    }
    std::fputs(outcome->digest.c_str(), stdout);
  }
  return 0;
}
