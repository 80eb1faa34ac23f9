/*
 * Forks a child to run a program, and reads the monotonic clock; the child sets its CPU affinity,
 * environment and stderr first, because all three carry over through execv.
 */
#include "launch.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace bench {

long long nowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

pid_t launchPinned(std::vector<std::string> args, const std::string& cores,
                   const std::string& frameLog, const std::string& stderrFile, const char* who) {
  const pid_t pid = fork();
  // The parent leaves here, also with -1 when fork failed; everything below runs in the child
  // alone.
  if (pid != 0) return pid;
  if (!cores.empty()) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::stringstream list(cores);
    std::string item;
    int count = 0;
    while (std::getline(list, item, ',')) CPU_SET(std::atoi(item.c_str()), &set), ++count;
    sched_setaffinity(0, sizeof set, &set);
    setenv("LP_NUM_THREADS", std::to_string(count).c_str(), 1);
  }
  setenv("FOURCORNERS_FRAME_LOG", frameLog.c_str(), 1);
  if (!std::freopen(stderrFile.c_str(), "w", stderr)) _exit(126);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  std::fprintf(stderr, "%s: exec %s: ", who, argv[0]);
  std::perror("");
  // Reached only when execv failed; _exit skips the exit handlers and unflushed stdio buffers
  // copied from the parent.
  _exit(127);
}

}  // namespace bench
