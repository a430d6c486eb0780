#include "tests/support/program.h"

#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/files.h"

namespace zxtest {

int run_program(const std::filesystem::path& cwd, const std::string& env,
                const std::string& program, const std::string& args, std::string* err) {
  // No start failure may wait in a message box for a click: set apart from the test's own
  // env, which may start with options and end in a command.
  const std::string cmd = "cd '" + cwd.string() + "' && env ZX_NO_MESSAGE_BOX=1 env " + env + " '" +
                          program + "' " + args + " >stdout.txt 2>stderr.txt";
  const int status = std::system(cmd.c_str());
  *err = slurp(cwd / "stderr.txt");
  std::filesystem::remove(cwd / "stdout.txt");
  std::filesystem::remove(cwd / "stderr.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zxtest
