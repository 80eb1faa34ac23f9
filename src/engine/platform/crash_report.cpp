/*
 * Writes a report when the process gets a fatal signal, and lets the next start find it.
 * installCrashReporter fills g_prepared while normal library calls are still allowed, then
 * installs onFatalSignal, which reads those buffers and writes them with plain descriptor calls.
 * The report comes first, then a notice holding its path, then the log line. On a later start
 * takeCrashNotice reads and removes that notice, and pruneCrashReports limits how many reports
 * stay.
 */
#include "engine/platform/crash_report.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

// glibc's backtrace(); a C library without it (the browser's) writes reports without one.
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define FC_HAS_BACKTRACE 1
#else
#define FC_HAS_BACKTRACE 0
#endif

namespace engine {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Shared by the name built at install and the filter in reportsIn, so pruning finds what was
// written. The notice's name does not start with it and is left alone.
constexpr const char* kReportPrefix = "crash-";

// Everything the handler writes is laid out here before any signal can arrive.
struct Prepared {
  char reportPath[PATH_MAX] = "";
  char noticePath[PATH_MAX] = "";
  char header[512] = "";             // "Four Corners 1.0.0 crashed\nstarted: ...\nlog: ...\n"
  char logLine[PATH_MAX + 64] = "";  // " [error] crashed; report: PATH\n"
  int logFd = -1;
};
Prepared g_prepared;
// Indexed by signal number; filled at install and read by the handler to put the earlier action
// back.
struct sigaction g_previous[NSIG];
std::atomic<bool> g_reporting{false};

// Cuts text that is too long and always ends it with a zero: 600 characters into a buffer of 512
// keep the first 511. `size` must be at least 1, or size - 1 wraps around.
void copyInto(char* out, size_t size, const std::string& text) {
  size_t n = std::min(size - 1, text.size());
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// Async-signal-safe output helpers: no allocation, no locale, no stdio.
void put(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    // write may take only part of the text: if 60 of 100 bytes go out, the next round sends the
    // other 40. An error ends the attempt, since the handler has nowhere to report it.
    ssize_t n = ::write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

void putNumber(int fd, uintptr_t value, int base) {
  // Room for base 16: with an 8-byte value, 16 digits, the 0x prefix and the closing zero make 19.
  char digits[2 * sizeof value + 3];
  char* p = digits + sizeof digits;
  *--p = 0;
  // Digits come out lowest first, so the buffer fills from its end: 255 in base 16 stores f, f,
  // then x and 0, giving 0xff. The test at the bottom lets 0 print one digit.
  do {
    *--p = "0123456789abcdef"[value % static_cast<uintptr_t>(base)];
    value /= static_cast<uintptr_t>(base);
  } while (value);
  if (base == 16) *--p = 'x', *--p = '0';
  put(fd, p);
}

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV (invalid memory access)";
    case SIGBUS:
      return "SIGBUS (bus error)";
    case SIGFPE:
      return "SIGFPE (arithmetic error)";
    case SIGILL:
      return "SIGILL (illegal instruction)";
    case SIGABRT:
      return "SIGABRT (aborted)";
    default:
      return "a fatal signal";
  }
}

void writeReport(int sig, const siginfo_t* info) {
  int fd = ::open(g_prepared.reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    put(fd, g_prepared.header);
    put(fd, "signal: ");
    put(fd, signalName(sig));
    put(fd, ", number ");
    putNumber(fd, static_cast<uintptr_t>(sig), 10);
    // si_addr only has a meaning for a fault raised by the kernel. For a signal sent by kill or
    // raise, the same storage holds other data.
    if (info && info->si_code > 0 && sig != SIGABRT) {
      put(fd, ", address ");
      putNumber(fd, reinterpret_cast<uintptr_t>(info->si_addr), 16);
    }
#if FC_HAS_BACKTRACE
    put(fd, "\nbacktrace (most recent call first):\n");
    void* frames[128];
    int n = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, n, fd);
#else
    put(fd, "\n(no backtrace on this system)\n");
#endif
    ::close(fd);
    // Written after the report is closed and only if it could be opened, so the notice does not
    // point to a report that was never made.
    int notice = ::open(g_prepared.noticePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (notice >= 0) {
      put(notice, g_prepared.reportPath);
      put(notice, "\n");
      ::close(notice);
    }
  }
  if (g_prepared.logFd >= 0) put(g_prepared.logFd, g_prepared.logLine);
}

// The signal being handled stays blocked until this returns, so one raised at the end waits and
// then meets the restored action.
void onFatalSignal(int sig, siginfo_t* info, void*) {
  // A second fatal signal while reporting (another thread, or the report itself failing)
  // writes nothing more.
  if (!g_reporting.exchange(true)) writeReport(sig, info);
  // Let the signal take its course: back to the handler before ours, or the default action.
  ::sigaction(sig, &g_previous[sig], nullptr);
  // A fault (si_code > 0) happens again when the instruction re-runs on return, now with the
  // previous handler and the real context; a sent signal (kill, raise, abort) is sent again.
  if (!info || info->si_code <= 0) ::raise(sig);
}

// For install time only: local time and std::string are not async-signal-safe. Gives an empty
// string if the local time cannot be had.
std::string timeStamp(const char* format) {
  char out[64] = "";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local)) std::strftime(out, sizeof out, format, &local);
  return out;
}

std::vector<std::filesystem::path> reportsIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> reports;
  std::error_code ec;
  // With `ec`, a folder that cannot be opened gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kReportPrefix, 0) == 0 && entry.path().extension() == ".txt")
      reports.push_back(entry.path());
  }
  // The date and time fields have fixed widths, so sorting by name puts the oldest first, as
  // pruneCrashReports needs.
  std::sort(reports.begin(), reports.end());
  return reports;
}

}  // namespace

std::filesystem::path installCrashReporter(const CrashReporterSetup& setup) {
  std::error_code ec;
  std::filesystem::create_directories(setup.dir, ec);
  // The stamp is the time of installation, not of the crash, because the handler cannot format
  // one. The process id separates two runs started in the same second.
  const std::filesystem::path report = setup.dir / (kReportPrefix + timeStamp("%Y%m%d-%H%M%S") +
                                                    "-" + std::to_string(::getpid()) + ".txt");
  copyInto(g_prepared.reportPath, sizeof g_prepared.reportPath, report.string());
  copyInto(g_prepared.noticePath, sizeof g_prepared.noticePath,
           (setup.dir / kCrashNoticeFileName).string());
  std::string header = setup.program + " crashed\nstarted: " + timeStamp("%Y-%m-%d %H:%M:%S") +
                       ", process " + std::to_string(::getpid()) + "\n";
  if (!setup.logFile.empty()) header += "log: " + setup.logFile.string() + "\n";
  copyInto(g_prepared.header, sizeof g_prepared.header, header);
  copyInto(g_prepared.logLine, sizeof g_prepared.logLine,
           "[error] crashed; the report is " + report.string() + "\n");
  // Only the number is copied: the descriptor must stay open for as long as a crash should reach
  // the log.
  g_prepared.logFd = setup.logFd;

  // backtrace() loads its unwinder on first use, which may allocate: do it now, not in the
  // handler.
#if FC_HAS_BACKTRACE
  void* warm[4];
  ::backtrace(warm, 4);
#endif

  stack_t current{};
  // An alternate stack already in place is kept. The setting belongs to the calling thread, and
  // the buffer is static because the handler may need it long after this returns.
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    static std::vector<char> altStack(std::max<size_t>(SIGSTKSZ, 64 * 1024));
    stack_t alt{};
    alt.ss_sp = altStack.data();
    alt.ss_size = altStack.size();
    ::sigaltstack(&alt, nullptr);
  }
  struct sigaction action {};
  action.sa_sigaction = onFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  // Last, once g_prepared is complete. A second install would save onFatalSignal as its own
  // predecessor, and a crash would then keep coming back to it.
  for (int sig : kFatalSignals) ::sigaction(sig, &action, &g_previous[sig]);
  return report;
}

std::optional<std::filesystem::path> takeCrashNotice(const std::filesystem::path& dir) {
  const std::filesystem::path notice = dir / kCrashNoticeFileName;
  std::ifstream in(notice);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  in.close();
  std::error_code ec;
  // Removed before the report is checked, so a notice naming a missing report is used up as well.
  std::filesystem::remove(notice, ec);
  if (line.empty() || !std::filesystem::exists(line, ec)) return std::nullopt;
  return std::filesystem::path(line);
}

void pruneCrashReports(const std::filesystem::path& dir, int kept) {
  std::vector<std::filesystem::path> reports = reportsIn(dir);
  std::error_code ec;
  // Adding to i avoids an unsigned wrap when there are fewer reports than `kept`. With 7 reports
  // and 5 kept, i = 0 and 1 are removed and 2 + 5 < 7 stops the loop; a negative `kept` counts as
  // 0.
  for (size_t i = 0; i + static_cast<size_t>(std::max(kept, 0)) < reports.size(); ++i)
    std::filesystem::remove(reports[i], ec);
}

}  // namespace engine
