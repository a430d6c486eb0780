// Samples a running process's threads from /proc (Linux): for each thread its name, the CPU
// time it has run and its voluntary context switches (its wake-ups), the last values seen
// before it ended. Threads with the same name are added up.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace bench {

struct ThreadFigures {
  double cpu_ms = 0;
  double wakeups = 0;
};

class ThreadSampler {
 public:
  explicit ThreadSampler(pid_t pid,
                         std::chrono::milliseconds every = std::chrono::milliseconds(100));
  ~ThreadSampler();
  ThreadSampler(const ThreadSampler&) = delete;
  ThreadSampler& operator=(const ThreadSampler&) = delete;

  // Stops sampling (call once the process has ended) and gives the figures by thread name.
  std::map<std::string, ThreadFigures> finish();

 private:
  struct Seen {
    std::string name;
    ThreadFigures figures;
  };
  void sample();

  pid_t pid_;
  std::chrono::milliseconds every_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::map<long, Seen> seen_;  // by thread id
  std::thread thread_;
};

}  // namespace bench
