// The browser build's persistent storage: the folder kFolder of emscripten's file system lives
// in the browser's IndexedDB (IDBFS). The page loads it before main() runs (web_pre.js); this
// class writes it back after every change.
//
// Whatever writes files there (the preference store, the settings file) writes them as on a
// desktop; once a frame, flushChanges() compares the folder with what was last saved and,
// when a file was added, changed or removed, starts writing the folder through to the
// browser's storage. Writes run one at a time; a change made while one runs is written right
// after it. A failed write is logged ("Storage: ...") and leaves the stored copy as it was;
// the next change tries again.
//
// When the page could not load the stored folder (storage refused, a private window) nothing
// is ever written back, so a run that started empty cannot overwrite what the browser kept.
//
// Main thread only; create it after main() has started, keep it for the World's lifetime.
#pragma once

#include <map>
#include <string>

namespace engine {

class Log;

class WebStorage {
 public:
  static constexpr const char* kFolder = "/save";

  explicit WebStorage(Log& log);

  // Once a frame: logs what the page's storage reported, and starts a write when the folder
  // changed since the last one.
  void flushChanges();
  // Whether the folder was loaded from the browser's storage (false: changes stay in memory).
  bool persistent() const { return persistent_; }

 private:
  void reportPageMessages();
  std::map<std::string, std::string> snapshot() const;

  Log& log_;
  bool persistent_ = false;
  std::map<std::string, std::string> saved_;
};

}  // namespace engine
