// The preference store: 32-bit signed integers under text keys, persistent across runs.
//
// A key never written reads 0. Writes take effect at once and never report an error to the
// caller; a store that cannot reach its file keeps the value in memory and says so in the log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace engine {

class Log;

class Preferences {
 public:
  virtual ~Preferences() = default;
  virtual int32_t getInt(const std::string& key) const = 0;
  virtual void setInt(const std::string& key, int32_t value) = 0;
  virtual bool has(const std::string& key) const = 0;
};

// Keeps values in memory only: for tests and for runs that must not touch the disk.
class MemoryPreferences : public Preferences {
 public:
  int32_t getInt(const std::string& key) const override;
  void setInt(const std::string& key, int32_t value) override { values_[key] = value; }
  bool has(const std::string& key) const override { return values_.count(key) != 0; }
  const std::map<std::string, int32_t>& values() const { return values_; }

 protected:
  std::map<std::string, int32_t> values_;
};

// Stores values in a text file, one "key=value" line each (keys escaped, see the .cpp), and
// rewrites the whole file atomically on every write: a temporary file beside it is written,
// flushed to disk and renamed over the old one, so a crash or a failed write always leaves
// either the old state or the new one on disk.
//
// A damaged file (lines that do not parse, or bytes that are not text) is not overwritten
// blindly: every line that parses is kept, the original is copied beside it as
// "<file>.damaged" (or ".damaged-2", ...), a warning goes to the log, and the store goes on.
class FilePreferences : public MemoryPreferences {
 public:
  static constexpr const char* kFileName = "preferences.txt";

  // Reads `file` (a missing file is an empty store). `log` must outlive the store.
  FilePreferences(std::filesystem::path file, Log& log);
  void setInt(const std::string& key, int32_t value) override;
  const std::filesystem::path& file() const { return file_; }

  // The file format, exposed for tests.
  static std::string encodeKey(const std::string& key);
  static bool decodeKey(const std::string& text, std::string& key);

 private:
  void load();
  bool save();
  std::filesystem::path file_;
  Log& log_;
  // False when the file exists but cannot be read: writing would replace data we never saw.
  bool writable_ = true;
};

}  // namespace engine
