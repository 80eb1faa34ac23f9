// The player's settings on disk: a text file of "name=value" lines ('#' starts a comment),
// kept apart from the preference store, in the user's configuration folder.
//
// Reading: every line whose name is a defined setting and whose value it accepts is applied;
// anything else falls back to the default. A file with such lines (a damaged or hand-edited
// one) is copied aside as "<file>.damaged" (".damaged-2", ...), rewritten clean at once, and
// reported in one warning naming the file and the lines. Lines naming a setting this build
// does not define (a later version's) are kept and written back as they were.
// A file that exists but cannot be read is left alone: changes are kept for the run only.
//
// Writing: after a change, once the values have stopped changing for a frame (a dragged
// slider writes once, when let go), and when the file is destroyed; each write replaces the
// whole file atomically (atomic_file.h). A failed write is logged and retried on the next
// change.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace engine {

class Log;
class Settings;
class World;

class SettingsFile {
 public:
  static constexpr const char* kFileName = "settings.txt";

  // Reads `file` into `settings` (missing: every setting keeps its default) and listens for
  // changes. `settings` and `log` must outlive it.
  SettingsFile(Settings& settings, std::filesystem::path file, Log& log);
  ~SettingsFile();
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  // Writes the file now when a change is pending; the frame loop calls it (see above).
  void flush();
  // Called once a frame: writes when a change is pending and none came since the last call.
  void frameEnded();
  bool pending() const { return dirty_; }
  const std::filesystem::path& file() const { return file_; }

  // The file's text for the current values (for tests and for writing).
  std::string text() const;

 private:
  void load();
  bool save();

  Settings& settings_;
  std::filesystem::path file_;
  Log& log_;
  int listener_ = 0;
  bool writable_ = true;
  bool dirty_ = false;
  bool changedThisFrame_ = false;
  std::map<std::string, std::string> unknown_;  // names no setting has: written back as read
};

// Makes `file` the World's settings file: loads it into Settings::of(world) now and writes it
// as described above for as long as the World lives. Replaces any earlier file of the World.
void useSettingsFile(World& world, const std::filesystem::path& file);

}  // namespace engine
