// Running a built program as a player would, from a shell.
#pragma once

#include <filesystem>
#include <string>

namespace zxtest {

// Runs program with args in cwd, with the environment settings env ("NAME=value ..." or
// empty) added. Returns its exit status (-1 when it did not exit) and puts its standard
// error into *err; its standard output is dropped, and cwd is left as the program left it.
int run_program(const std::filesystem::path& cwd, const std::string& env,
                const std::string& program, const std::string& args, std::string* err);

}  // namespace zxtest
