// The run's log file in the state folder (user_dirs.h): every line of the World's log with its
// local wall-clock time ("2026-12-25 03:40:12 [warning] ..."), written as it happens, so a
// crash loses nothing logged before it.
//
// Opening turns the earlier runs' logs over, as logrotate does: fourcorners.log becomes
// fourcorners.log.1, .1 becomes .2 and so on, keeping `runsKept` runs in all (this one
// included) and dropping the oldest. Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace engine {

class LogFile {
 public:
  static constexpr const char* kFileName = "fourcorners.log";
  static constexpr int kRunsKept = 5;

  // Creates `dir` when missing. When the file cannot be opened, ok() is false and problem()
  // says which file and why; writing is then a no-op, so the game goes on without it.
  explicit LogFile(const std::filesystem::path& dir, int runsKept = kRunsKept);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  const std::string& problem() const { return problem_; }
  const std::filesystem::path& path() const { return path_; }
  // The open file descriptor (-1 when not ok), for the crash reporter's last line.
  int fd() const { return fd_; }

  void write(const LogLine& line);
  // A line with the time but no level, for the run's first line and the like.
  void writeNote(std::string_view text);

 private:
  void writeStamped(std::string_view level, std::string_view text);
  std::filesystem::path path_;
  std::string problem_;
  int fd_ = -1;
};

}  // namespace engine
