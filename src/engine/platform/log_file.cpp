/*
 * Keeps one log file per run: the constructor shifts the earlier files up by one number and opens
 * a fresh one, and both public write methods go through writeStamped, which builds a whole line
 * before handing it to writeAll. The descriptor is the shared state; while it is negative, writing
 * does nothing.
 */
#include "engine/platform/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace engine {
namespace {

std::filesystem::path numbered(const std::filesystem::path& file, int n) {
  std::string name = file.string();
  name += '.';
  name += std::to_string(n);
  return name;
}

// Goes on after a partial write and retries one interrupted by a signal; on any other error the
// rest of the text is dropped without a report.
void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

// With runsKept 5, .4 is removed, then .3 becomes .4, .2 becomes .3, .1 becomes .2 and the last
// run's file becomes .1. With 1 nothing is renamed and opening empties the old file. File system
// errors go to `ec` instead of being thrown; only the open decides ok().
LogFile::LogFile(const std::filesystem::path& dir, int runsKept) : path_(dir / kFileName) {
  runsKept = std::max(runsKept, 1);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Oldest first, so each rename has a free name to go to.
  std::filesystem::remove(numbered(path_, runsKept - 1), ec);
  for (int n = runsKept - 2; n >= 1; --n)
    if (std::filesystem::exists(numbered(path_, n), ec))
      std::filesystem::rename(numbered(path_, n), numbered(path_, n + 1), ec);
  if (runsKept > 1 && std::filesystem::exists(path_, ec))
    std::filesystem::rename(path_, numbered(path_, 1), ec);
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0)
    problem_ = "cannot write the log file " + path_.string() + ": " + std::strerror(errno);
}

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

void LogFile::write(const LogLine& line) {
  writeStamped(logLevelName(line.level), line.text);
}

void LogFile::writeNote(std::string_view text) {
  writeStamped({}, text);
}

void LogFile::writeStamped(std::string_view level, std::string_view text) {
  if (fd_ < 0) return;
  char stamp[32] = "";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::string out = stamp;
  if (!level.empty()) out.append(" [").append(level).append("]");
  out.append(" ").append(text).append("\n");
  // One write per line: with O_APPEND a line is never split by another writer's.
  writeAll(fd_, out);
}

}  // namespace engine
