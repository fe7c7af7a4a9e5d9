#pragma once
// A command run as a user runs it, in a process of its own, its output and
// errors to nowhere: what the process cost, from its rusage (every thread
// of it), and how it ended.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace benchchild {

struct ChildRun {
  double user = 0, system = 0, wall = 0;  // seconds
  long peakKiB = 0;                       // the peak resident memory
  int status = 0;                         // as wait4 gives it
  bool Succeeded() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

inline double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

inline double Monotonic() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs `words` (the program first) and waits for it; raises when it cannot
// be started.
inline ChildRun RunChild(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  rusage used{};
  const double start = Monotonic();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, words.front().c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + words.front());
  ChildRun run;
  wait4(pid, &run.status, 0, &used);
  run.wall = Monotonic() - start;
  run.user = Seconds(used.ru_utime);
  run.system = Seconds(used.ru_stime);
  run.peakKiB = used.ru_maxrss;
  return run;
}

}  // namespace benchchild
