// Crash reports: a fatal signal in a child process leaves a report with a backtrace and a last
// log line, the signal still ends the process, and the next start hears about it once.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

#include "engine/platform/crash_report.h"
#include "support/test_world.h"

namespace {

// A file that cannot be opened gives "" rather than an exception, so a later search of the text
// fails the check and not the whole run.
std::string read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Matches only names that begin with "crash-", so the log in the same folder is not counted. The
// order is whatever the directory gives, which is why the caller checks for exactly one before it
// uses found[0].
std::vector<std::filesystem::path> reports(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> found;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("crash-", 0) == 0) found.push_back(e.path());
  return found;
}

// Writes to address 16, in the page at the bottom of memory that is normally unmapped, which
// raises a real SIGSEGV; noinline keeps the function a call of its own.
[[gnu::noinline]] void faultOnPurpose() {
  volatile uintptr_t address = 16;  // not a constant, so the compiler cannot see it coming
  *reinterpret_cast<volatile int*>(address) = 1;
}

// `how` becomes part of the test's name, so it must be unique among the cases and hold only
// letters, digits or underscores. `crash` is a plain function pointer, so its lambdas can capture
// nothing.
struct Crash {
  const char* how;   // the test's name
  const char* name;  // the signal's, as the report gives it
  int signal;
  void (*crash)();
};

// GoogleTest finds this by argument lookup; without it a failing case would be printed as the raw
// bytes of the struct.
void PrintTo(const Crash& c, std::ostream* os) {
  *os << c.how;
}

class CrashReport : public testing::TestWithParam<Crash> {};

TEST_P(CrashReport, AFatalSignalLeavesAReportAndStillEndsTheProcess) {
  const Crash& c = GetParam();
  testing_support::TempDir dir;
  const std::filesystem::path logFile = dir.path() / "fourcorners.log";
  // The crash happens in a forked child, so the handlers installed there never touch the test
  // process, which only waits and reads the files left behind.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A core limit of zero stops the deliberate crash from leaving a core file.
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);  // the sanitizer's own report, when it has one, is not this test's
    // Opened before the crash and handed over as a descriptor; the path goes along too, because
    // the report has to name the log.
    int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    engine::installCrashReporter({dir.path(), "Test 9.9", logFile, log});
    // If this returned, the exit status of 0 would fail the parent's check below. _exit also skips
    // the exit handlers copied from the test process.
    c.crash();
    ::_exit(0);
  }
  int status = 0;
  // Waiting for the child to end means its files are complete before they are read.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (WIFSIGNALED(status))
    EXPECT_EQ(WTERMSIG(status), c.signal) << "the default action ends it with the same signal";
  else
    EXPECT_NE(WEXITSTATUS(status), 0) << "a sanitizer's handler, run after ours, ends it";

  auto found = reports(dir.path());
  ASSERT_EQ(found.size(), 1u);
  const std::string report = read(found[0]);
  EXPECT_NE(report.find("Test 9.9 crashed\n"), std::string::npos) << report;
  EXPECT_NE(report.find("log: " + logFile.string() + "\n"), std::string::npos) << report;
  EXPECT_NE(report.find(std::string("signal: ") + c.name), std::string::npos) << report;
  const size_t trace = report.find("backtrace (most recent call first):\n");
  ASSERT_NE(trace, std::string::npos) << report;
  std::istringstream frames(report.substr(trace));
  // The count starts at -1 and the heading holds no "[0x", so reaching 3 takes four lines with an
  // address: five such lines would give 4.
  int lines = -1;
  for (std::string line; std::getline(frames, line);) lines += line.find("[0x") != line.npos;
  EXPECT_GE(lines, 3) << "a backtrace with the frames that led to the crash:\n" << report;
  EXPECT_NE(read(logFile).find("[error] crashed; the report is " + found[0].string()),
            std::string::npos);

  // The next start is told where the report is, once.
  EXPECT_EQ(engine::takeCrashNotice(dir.path()), found[0]);
  EXPECT_EQ(engine::takeCrashNotice(dir.path()), std::nullopt);
}

// Covers a real bad write as well as signals sent by raise, abort and kill, where no faulting
// instruction exists. The last lambda names each instance by its `how`.
INSTANTIATE_TEST_SUITE_P(
    Signals, CrashReport,
    testing::Values(Crash{"Fault", "SIGSEGV", SIGSEGV, faultOnPurpose},
                    Crash{"RaisedSegv", "SIGSEGV", SIGSEGV, [] { ::raise(SIGSEGV); }},
                    Crash{"Abort", "SIGABRT", SIGABRT, [] { std::abort(); }},
                    Crash{"KilledWithFpe", "SIGFPE", SIGFPE, [] { ::kill(::getpid(), SIGFPE); }}),
    [](const testing::TestParamInfo<Crash>& info) { return std::string(info.param.how); });

TEST(CrashReport, WithoutACrashThereIsNoNoticeAndAStaleNoteIsDropped) {
  testing_support::TempDir dir;
  EXPECT_EQ(engine::takeCrashNotice(dir.path()), std::nullopt);
  // A note whose report was deleted by hand says nothing, and goes.
  std::ofstream(dir.path() / engine::kCrashNoticeFileName) << (dir.path() / "gone.txt").string();
  EXPECT_EQ(engine::takeCrashNotice(dir.path()), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / engine::kCrashNoticeFileName));
}

// The files are made out of order and within moments of each other, so the names must decide:
// those ending in 9 and 3 stay, those ending in 7 and 1 go, though 3 is less than 7.
TEST(CrashReport, PruningKeepsTheNewestReportsAndNothingElseIsTouched) {
  testing_support::TempDir dir;
  for (const char* name : {"crash-20261201-101010-7.txt", "crash-20261224-090000-9.txt",
                           "crash-20261101-000000-1.txt", "crash-20261224-235959-3.txt"})
    std::ofstream(dir.path() / name) << "report";
  std::ofstream(dir.path() / "fourcorners.log") << "log";
  engine::pruneCrashReports(dir.path(), 2);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "crash-20261224-090000-9.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "crash-20261224-235959-3.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "crash-20261201-101010-7.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "crash-20261101-000000-1.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "fourcorners.log"));
}

}  // namespace
