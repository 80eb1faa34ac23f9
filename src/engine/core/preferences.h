// The preference store: 32-bit signed integers under text keys, persistent across runs.
//
// A key never written reads 0. Writes take effect at once and never report an error to the
// caller; a store that cannot reach its file keeps the value in memory and says so in the log.
// The empty key is not a key: writing it changes nothing and says so in the log.
//
// Several writes that only make sense together (a price and the car it buys) go into one
// batch: reads see every write at once, but the file takes them all in one replacement when
// the batch ends, so a crash in between leaves the state before or the state after.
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

  // Writes between beginBatch and the matching endBatch reach the file together at the
  // outermost endBatch. Batches nest; an endBatch without a begin does nothing.
  void beginBatch() { ++batchDepth_; }
  void endBatch();
  bool inBatch() const { return batchDepth_ > 0 || held_; }

  // The writes of one scope as one batch.
  class Batch {
   public:
    explicit Batch(Preferences& prefs) : prefs_(prefs) { prefs_.beginBatch(); }
    ~Batch() { prefs_.endBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Preferences& prefs_;
  };

  // A batch that several components fill in turn, possibly in consecutive frames (a level's
  // reward, its completion mark, its stars). hold() opens it (a second hold() while open does
  // nothing); release() ends it at the end of the current frame, so what the other
  // components write in the same frame lands with it. One that nobody releases ends at the
  // end of the frame after the one it began in (the World calls endOfFrame), so writes are
  // never held for longer than that.
  void hold();
  void release();
  bool held() const { return held_; }
  void endOfFrame();

 protected:
  // Writes whatever changed since the last commit; called when no batch is open.
  virtual void commit() {}

 private:
  void commitUnlessBatched();
  int batchDepth_ = 0;
  bool held_ = false;
  bool releasing_ = false;
  int heldFrames_ = 0;
};

// Keeps values in memory only: for tests and for runs that must not touch the disk.
class MemoryPreferences : public Preferences {
 public:
  int32_t getInt(const std::string& key) const override;
  void setInt(const std::string& key, int32_t value) override;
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
// "<file>.damaged" (or ".damaged-2", ...), a warning goes to the log, the readable entries are
// written back at once (so the same damage is not copied aside again at the next start), and
// the store goes on. Only a regular file of at most kMaxFileBytes is read: anything else at
// the path (a FIFO, a device, a directory, a huge file) is reported and left alone, and the
// run keeps its changes in memory.
class FilePreferences : public MemoryPreferences {
 public:
  static constexpr const char* kFileName = "preferences.txt";
  static constexpr size_t kMaxFileBytes = 1 << 20;

  // Reads `file` (a missing file is an empty store). `log` must outlive the store.
  FilePreferences(std::filesystem::path file, Log& log);
  // Writes what a batch still holds.
  ~FilePreferences() override;
  void setInt(const std::string& key, int32_t value) override;
  const std::filesystem::path& file() const { return file_; }

  // The file format, exposed for tests.
  static std::string encodeKey(const std::string& key);
  static bool decodeKey(const std::string& text, std::string& key);

 private:
  void load();
  void commit() override;
  bool save();
  std::filesystem::path file_;
  Log& log_;
  // False when the file exists but cannot be read: writing would replace data we never saw.
  bool writable_ = true;
  // A write that the file has not taken yet (held by a batch).
  bool dirty_ = false;
};

}  // namespace engine
