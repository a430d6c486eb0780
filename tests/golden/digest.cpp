// Prints the digest of each golden demo named on the command line, as the golden test
// compares it: `golden_digest demo.txt > demo.digest` refreshes one.
#include <cstdio>
#include <string>

#include "tests/golden/replay.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: golden_digest DEMO...\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    std::string error;
    const auto outcome = golden::replay(argv[i], &error);
    if (!outcome) {
      std::fprintf(stderr, "golden_digest: %s\n", error.c_str());
      return 1;
    }
    std::fputs(outcome->digest.c_str(), stdout);
  }
  return 0;
}
