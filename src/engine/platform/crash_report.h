// Crash reports in the state folder (user_dirs.h).
//
// Once installCrashReporter() has run, a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) writes crash-YYYYMMDD-HHMMSS-PID.txt there: the program and version, the signal
// and the faulting address, the log file's path and a backtrace of the thread that failed;
// it appends a last line naming the report to the log file, and leaves a note
// (kNoticeFileName) for the next start. Then the signal takes its course as it would have:
// the handler that was there before (a sanitizer's, say) runs, or the process ends with it.
//
// The handler only makes async-signal-safe calls (open, write, close, sigaction, raise, and
// backtrace, whose library is loaded at install time); every text it writes is prepared at
// install time. It runs on an alternate stack of its own, so a stack overflow is reported too.
// Main thread, once, before other threads start.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct CrashReporterSetup {
  std::filesystem::path dir;      // the state folder; created when missing
  std::string program;            // "Four Corners 1.0.0"
  std::filesystem::path logFile;  // named in the report; may be empty
  int logFd = -1;                 // the log file's descriptor, for its last line; -1: none
};

inline constexpr const char* kCrashNoticeFileName = "last-crash";
inline constexpr int kCrashReportsKept = 5;

// Returns the path the next report will be written to.
std::filesystem::path installCrashReporter(const CrashReporterSetup& setup);

// The report an earlier run's crash left, once: the first call after a crash returns its
// path and removes the note, so later calls (later starts) return nothing. Nothing also when
// the report itself is gone.
std::optional<std::filesystem::path> takeCrashNotice(const std::filesystem::path& dir);

// Removes all but the newest `kept` crash reports in `dir` (by name, which sorts by time).
void pruneCrashReports(const std::filesystem::path& dir, int kept = kCrashReportsKept);

}  // namespace engine
