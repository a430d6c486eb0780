/*
 * Starts a program by fork and exec, then watches it by its process id until its end has been
 * collected. Child::start prepares all strings and pointer lists before the fork, because the
 * forked side must not allocate. Afterwards running, wait_for and end all go through reap, which
 * keeps the result in status_, so an id already collected is not waited for or signalled again.
 */
#include "tests/window/child.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zxwin {
namespace {

std::vector<std::string> changed_environment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.emplace_back("ZX_NO_MESSAGE_BOX=1");  // no start failure waits for a click
  for (const std::string& c : changes) {
    const std::string name = c.substr(0, c.find('='));
    // The "=" in the prefix keeps a change to HOME from removing HOME_DIR as well.
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name + "="); });
    if (c.find('=') != std::string::npos) env.push_back(c);
  }
  return env;
}

// The pointers lead into strings, which must stay alive and unchanged until exec.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// In the child after fork: only async-signal-safe calls until exec.
[[noreturn]] void become(char* const* argv, char* const* envp, const char* out, const char* err,
                         int keep_fd, pid_t parent) {
  // A parent that died before this call sends no signal, hence the check of the parent's id after
  // it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the test is already gone
  const int o = open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int e = open(err, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (o < 0 || e < 0 || in < 0) _exit(127);
  dup2(in, 0);
  dup2(o, 1);
  dup2(e, 2);
  // Clearing the descriptor flags removes close-on-exec, so keep_fd survives execve.
  if (keep_fd >= 0) fcntl(keep_fd, F_SETFD, 0);
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

Child Child::start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::filesystem::path& out, const std::filesystem::path& err,
                   int keep_fd) {
  std::vector<std::string> args = argv;
  std::vector<std::string> envs = changed_environment(env);
  std::vector<char*> argp = pointers(args);
  std::vector<char*> envp = pointers(envs);
  const std::string out_path = out.string(), err_path = err.string();
  const pid_t parent = getpid();
  const pid_t pid = fork();
  // Only a failed fork throws; a failed open or exec in the child shows up later as exit status
  // 127.
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0)
    become(argp.data(), envp.data(), out_path.c_str(), err_path.c_str(), keep_fd, parent);
  return Child(pid);
}

Child::Child(Child&& other) noexcept : pid_(other.pid_), status_(other.status_) {
  // The emptied source then has nothing to end in its destructor.
  other.pid_ = -1;
}

Child::~Child() {
  end();
}

bool Child::reap(int options) {
  if (pid_ < 0 || status_) return true;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, options);
  if (r == pid_) {
    // An exit with 3 gives 3; death by SIGKILL gives -9.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return true;
  }
  // After EINTR status_ stays empty and a later call tries again.
  if (r < 0 && errno != EINTR) status_ = -1;  // not ours to wait for any more
  return status_.has_value();
}

bool Child::running() {
  return !reap(WNOHANG);
}

std::optional<int> Child::wait_for(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  // The child is checked before the clock, so a timeout of zero still collects one that has ended.
  while (running()) {
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

void Child::end() {
  if (pid_ < 0 || !running()) return;
  kill(pid_, SIGTERM);
  if (!wait_for(std::chrono::seconds(5))) {
    kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so this wait may block until the child is collected.
    reap(0);
  }
}

}  // namespace zxwin
