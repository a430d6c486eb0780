// Runs a command a number of times and reports its wall time, its CPU time, its wake-ups
// (voluntary context switches, all threads), its peak resident memory and the figure it
// printed last on standard output.
//
//   zx_bench_spawn [--runs N] [--dir DIR] [--threads] -- COMMAND [ARGS...]
//
// Each run gets ZX_LAUNCH_NS, the wall clock in nanoseconds just before it is started. Prints
// one line: runs=N status=S wall_ms_median=W wall_ms_min=M maxrss_kib=K child_median=C
// cpu_ms_median=U wakeups_median=V
// (status: the first non-zero exit status, or 0; child_median: nan when nothing was printed).
// With --threads, then a line for each of the last run's threads, by name, sampled while it
// ran: thread cpu_ms=U wakeups=V name=NAME
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/stats.h"
#include "bench/thread_sampler.h"

namespace {

struct Result {
  int status = -1;
  double wall_ms = 0;
  long maxrss_kib = 0;
  double cpu_ms = 0;
  double wakeups = 0;
  std::string out;
  std::map<std::string, bench::ThreadFigures> threads;
};

Result run_once(char** cmd, const char* dir, bool threads) {
  Result r;
  int pipefd[2];
  if (pipe(pipefd) != 0) return r;
  const auto launch = std::chrono::system_clock::now().time_since_epoch();
  const std::string ns =
      std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(launch).count());
  setenv("ZX_LAUNCH_NS", ns.c_str(), 1);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    close(pipefd[1]);
    if (dir && chdir(dir) != 0) _exit(126);
    execvp(cmd[0], cmd);
    std::fprintf(stderr, "zx_bench_spawn: cannot run %s: %s\n", cmd[0], std::strerror(errno));
    _exit(127);
  }
  close(pipefd[1]);
  std::optional<bench::ThreadSampler> sampler;
  if (threads) sampler.emplace(pid);
  char buf[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int wstatus = 0;
  rusage usage{};
  if (wait4(pid, &wstatus, 0, &usage) < 0) return r;
  if (sampler) r.threads = sampler->finish();
  r.wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  r.maxrss_kib = usage.ru_maxrss;
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  r.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
  r.wakeups = static_cast<double>(usage.ru_nvcsw);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return r;
}

// The last number on the last non-empty line of text, or NaN.
double last_number(const std::string& text) {
  std::size_t end = text.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return NAN;
  std::size_t start = text.find_last_of('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  const std::string line = text.substr(start, end - start + 1);
  std::size_t sp = line.find_last_of(" \t=");
  const std::string word = sp == std::string::npos ? line : line.substr(sp + 1);
  char* stop = nullptr;
  const double v = std::strtod(word.c_str(), &stop);
  return stop && *stop == '\0' && stop != word.c_str() ? v : NAN;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 1;
  const char* dir = nullptr;
  bool threads = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--threads") {
      threads = true;
      continue;
    }
    if (i + 1 >= argc) break;
    if (a == "--runs") {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--dir") {
      dir = argv[++i];
    }
  }
  if (i >= argc) {
    std::fprintf(stderr,
                 "usage: zx_bench_spawn [--runs N] [--dir DIR] [--threads] -- COMMAND [ARGS...]\n");
    return 2;
  }
  std::vector<double> walls, figures, cpus, wakeups;
  long maxrss = 0;
  int status = 0;
  std::map<std::string, bench::ThreadFigures> last_threads;
  for (int k = 0; k < runs; ++k) {
    Result r = run_once(argv + i, dir, threads);
    last_threads = std::move(r.threads);
    if (r.status != 0 && status == 0) status = r.status;
    walls.push_back(r.wall_ms);
    cpus.push_back(r.cpu_ms);
    wakeups.push_back(r.wakeups);
    maxrss = std::max(maxrss, r.maxrss_kib);
    if (const double f = last_number(r.out); !std::isnan(f)) figures.push_back(f);
  }
  double min_wall = walls[0];
  for (double w : walls) min_wall = std::min(min_wall, w);
  std::printf(
      "runs=%d status=%d wall_ms_median=%.3f wall_ms_min=%.3f maxrss_kib=%ld "
      "child_median=%.3f cpu_ms_median=%.1f wakeups_median=%.0f\n",
      runs, status, bench::percentile(walls, 50), min_wall, maxrss,
      figures.empty() ? NAN : bench::percentile(figures, 50), bench::percentile(cpus, 50),
      bench::percentile(wakeups, 50));
  for (const auto& [name, f] : last_threads)
    std::printf("thread cpu_ms=%.1f wakeups=%.0f name=%s\n", f.cpu_ms, f.wakeups, name.c_str());
  return 0;
}
