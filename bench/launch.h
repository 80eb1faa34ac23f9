// Starting the game (or any program) for a timed run, and its clock, shared by the windowed
// benchmarks.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

// The monotonic clock, nanoseconds: what a run's wall times are measured on.
long long nowNs();

// Forks and runs `args` (args[0] is the program's path) with its standard error in
// `stderrFile` and FOURCORNERS_FRAME_LOG set to `frameLog`. With `cores` ("0,1"; empty: any)
// the child is pinned to those cores and the software GL driver gets as many threads. Returns
// the child's pid, or -1 when it could not fork; a child that cannot start exits with 127
// after naming `who` and the reason.
pid_t launchPinned(std::vector<std::string> args, const std::string& cores,
                   const std::string& frameLog, const std::string& stderrFile, const char* who);

}  // namespace bench
