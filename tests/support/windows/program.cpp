/*
 * Runs a program to its end with NUL as its input and output and a file as its standard error,
 * then returns its exit status and that file's text. run_program turns its strings into wide ones
 * through widen and environment_block, and waits without a time limit. The file is always
 * stderr.txt in cwd, so runs at the same time need separate folders.
 */
#include "tests/support/program.h"

#include <windows.h>

#include <cwchar>
#include <map>
#include <sstream>

#include "tests/support/files.h"

namespace zxtest {

namespace {

std::wstring widen(const std::string& s) {
  // MultiByteToWideChar fails on a length of zero, so an empty string never reaches it.
  if (s.empty()) return {};
  // This first call only measures. The explicit length leaves out the terminating zero, so n is
  // the exact size.
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// The test's own environment with the settings of env ("NAME=value ...") over it, as the
// block CreateProcessW takes: sorted by name, case aside, each ended by a zero.
std::wstring environment_block(const std::string& env) {
  struct NoCase {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
      return _wcsicmp(a.c_str(), b.c_str()) < 0;
    }
  };
  // An override replaces a variable whose name differs only in case, and the map keeps the sorted
  // order.
  std::map<std::wstring, std::wstring, NoCase> vars;
  wchar_t* own = GetEnvironmentStringsW();
  for (const wchar_t* p = own; *p != L'\0'; p += std::wcslen(p) + 1) {
    const std::wstring entry = p;
    const auto eq = entry.find(L'=', 1);  // names such as "=C:" start with '='
    if (eq != std::wstring::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  FreeEnvironmentStringsW(own);
  // Coming first, the fixed setting can be overridden by env. Words split at white space, so a
  // value cannot hold a space.
  std::istringstream words("ZX_NO_MESSAGE_BOX=1 " + env);
  std::string word;
  while (words >> word) {
    const auto eq = word.find('=');
    if (eq != std::string::npos) vars[widen(word.substr(0, eq))] = widen(word.substr(eq + 1));
  }
  std::wstring block;
  for (const auto& [name, value] : vars) block += name + L'=' + value + L'\0';
  return block + L'\0';
}

HANDLE inheritable(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int run_program(const std::filesystem::path& cwd, const std::string& env,
                const std::string& program, const std::string& args, std::string* err) {
  const auto err_path = cwd / "stderr.txt";
  HANDLE in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = inheritable(L"NUL", GENERIC_WRITE, OPEN_EXISTING);
  HANDLE error = inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = error;
  // CreateProcessW may write into the command line, so it needs a buffer of its own. Only the
  // program is quoted; args go through as given.
  std::wstring line = L"\"" + widen(program) + L"\" " + widen(args);
  std::wstring block = environment_block(env);
  PROCESS_INFORMATION pi{};
  const bool started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                     block.data(), cwd.c_str(), &si, &pi) != 0;
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(error);
  DWORD status = static_cast<DWORD>(-1);
  if (started) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  *err = slurp(err_path);
  // With an error code, a failed removal does not throw.
  std::error_code ec;
  std::filesystem::remove(err_path, ec);
  return started ? static_cast<int>(status) : -1;
}

}  // namespace zxtest
