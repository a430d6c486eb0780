/*
 * Runs a program through the shell with its output sent to files in cwd, then reads back the
 * errors and removes both.
 */
#include "tests/support/program.h"

#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/files.h"

namespace zxtest {

int run_program(const std::filesystem::path& cwd, const std::string& env,
                const std::string& program, const std::string& args, std::string* err) {
  // The && keeps the program from running in the wrong folder when cd fails.
  const std::string cmd = "cd '" + cwd.string() + "' && env " + env + " '" + program + "' " + args +
                          " >stdout.txt 2>stderr.txt";
  const int status = std::system(cmd.c_str());
  *err = slurp(cwd / "stderr.txt");
  std::filesystem::remove(cwd / "stdout.txt");
  std::filesystem::remove(cwd / "stderr.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zxtest
