/*
 * Samples another process's threads through /proc while it runs, for CPU time and voluntary
 * context switches. A background thread started by the constructor keeps the latest figures by
 * thread id, and finish() stops it and totals them by name. What a thread does after its last
 * sample is not counted.
 */
#include "bench/thread_sampler.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bench {
namespace {

std::string first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The number after "key:" in a /proc status file, or -1.
double status_field(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  // Matching at the line start keeps "nonvoluntary_ctxt_switches:" from passing for the voluntary
  // count.
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + key.size(), nullptr);
  return -1;
}

}  // namespace

// The thread starts during construction, so the members it uses must be declared before thread_.
ThreadSampler::ThreadSampler(pid_t pid, std::chrono::milliseconds every)
    : pid_(pid), every_(every), thread_([this] {
        while (!stop_.load()) {
          sample();
          std::this_thread::sleep_for(every_);
        }
      }) {}

ThreadSampler::~ThreadSampler() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

void ThreadSampler::sample() {
  const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string task = tasks + "/" + e->d_name;
    // schedstat: the time run in nanoseconds, then the time waited, then the timeslices.
    std::istringstream sched(first_line(task + "/schedstat"));
    double run_ns = 0;
    const double wakeups = status_field(task + "/status", "voluntary_ctxt_switches:");
    const std::string name = first_line(task + "/comm");
    if (!(sched >> run_ns) || wakeups < 0 || name.empty()) continue;  // ended meanwhile
    const std::lock_guard<std::mutex> lock(mutex_);
    // The kernel's figures are running totals, so a newer sample replaces the older one.
    seen_[std::atol(e->d_name)] = Seen{name, ThreadFigures{run_ns / 1e6, wakeups}};
  }
  closedir(dir);
}

std::map<std::string, ThreadFigures> ThreadSampler::finish() {
  stop_.store(true);
  // Waits out any sleep in progress; the destructor then finds nothing to join.
  if (thread_.joinable()) thread_.join();
  std::map<std::string, ThreadFigures> by_name;
  const std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [tid, s] : seen_) {
    // Threads sharing a name are summed: 1.5 ms and 2 ms give 3.5 ms.
    ThreadFigures& f = by_name[s.name];
    f.cpu_ms += s.figures.cpu_ms;
    f.wakeups += s.figures.wakeups;
  }
  return by_name;
}

}  // namespace bench
