/*
 * Passes each written line synchronously to the attached sinks, in the order they were added.
 * CaptureSink is one such sink, registered for its own lifetime, so the Log it refers to must
 * outlive it.
 */
#include "engine/core/log.h"

#include <algorithm>

namespace engine {

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log::write(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text)};
  // A sink may detach itself while it runs; walk a copy.
  auto sinks = sinks_;
  // Because this walks the copy, a sink removed by an earlier one still receives the current line,
  // and one added meanwhile starts with the next.
  for (auto& [id, sink] : sinks) sink(line);
}

int Log::addSink(Sink sink) {
  sinks_.emplace_back(nextId_, std::move(sink));
  return nextId_++;
}

void Log::removeSink(int id) {
  std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

CaptureSink::CaptureSink(Log& log) : log_(log) {
  // The callback holds `this`, so the object must stay at one address until the destructor removes
  // the sink.
  id_ = log_.addSink([this](const LogLine& line) { lines_.push_back(line); });
}

CaptureSink::~CaptureSink() {
  log_.removeSink(id_);
}

int CaptureSink::count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace engine
