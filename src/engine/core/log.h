// The diagnostic log: information, warning and error lines.
//
// Game code writes through World::log(). Lines go to every attached sink in the order they
// were written; a CaptureSink keeps them for tests and for the script console's
// expect-log commands. Writing never fails and never throws.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);  // "info", "warning", "error"

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  // Returns an id for removeSink.
  int addSink(Sink sink);
  void removeSink(int id);

 private:
  std::vector<std::pair<int, Sink>> sinks_;
  int nextId_ = 1;
};

// Keeps every line written since it was attached (or last cleared).
class CaptureSink {
 public:
  explicit CaptureSink(Log& log);
  ~CaptureSink();
  CaptureSink(const CaptureSink&) = delete;
  CaptureSink& operator=(const CaptureSink&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  int count(std::string_view text) const;
  bool contains(std::string_view text) const { return count(text) > 0; }
  void clear() { lines_.clear(); }

 private:
  Log& log_;
  int id_;
  std::vector<LogLine> lines_;
};

}  // namespace engine
