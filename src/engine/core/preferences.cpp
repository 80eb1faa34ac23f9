/*
 * Holds integers in a map and, for the file-backed store, rewrites the whole file when changes are
 * due. setInt() updates the map first, marks the store dirty and commits unless a batch or hold is
 * open; whichever of these closes last commits what has gathered. load() runs once, from the
 * constructor, and clears writable_ if the file cannot be read, after which neither commit() nor
 * the destructor writes.
 */
#include "engine/core/preferences.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/safe_file.h"

namespace engine {

void Preferences::endBatch() {
  // Keeps an unmatched call from driving the depth below zero, which would cancel out a later
  // beginBatch().
  if (batchDepth_ == 0) return;
  --batchDepth_;
  commitUnlessBatched();
}

void Preferences::hold() {
  if (held_) return;
  held_ = true;
  heldFrames_ = 0;
}

void Preferences::release() {
  // Ignored when nothing is held, so a stray call cannot cut a later hold short.
  if (held_) releasing_ = true;
}

void Preferences::endOfFrame() {
  // A released hold ends at the first call. An unreleased one counts 1 at the first call and goes
  // on, then 2 at the second and ends.
  if (!held_ || (!releasing_ && ++heldFrames_ < 2)) return;
  held_ = false;
  releasing_ = false;
  // If a batch is still open nothing is written here; its outermost endBatch() commits instead.
  commitUnlessBatched();
}

void Preferences::commitUnlessBatched() {
  if (!inBatch()) commit();
}

int32_t MemoryPreferences::getInt(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void MemoryPreferences::setInt(const std::string& key, int32_t value) {
  if (!key.empty()) values_[key] = value;
}

// Keys are arbitrary text; '%', '=', '#' and control characters are written as %XX so that
// every key fits on one line and the first '=' always ends it.
std::string FilePreferences::encodeKey(const std::string& key) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so bytes from 0x80 up pass through unescaped instead of comparing as negative, and c
  // >> 4 stays within the hex table. The key "a=b" becomes "a%3Db".
  for (unsigned char c : key) {
    if (c == '%' || c == '=' || c == '#' || c < 0x20 || c == 0x7f) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool FilePreferences::decodeKey(const std::string& text, std::string& key) {
  key.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Two more characters must follow the '%': "%4" at the end of the text is refused.
      if (i + 2 >= text.size()) return false;
      int v = 0;
      auto [p, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, v, 16);
      // from_chars stops at the first character it cannot use, so "%4G" would yield 4; requiring
      // the end pointer refuses it.
      if (ec != std::errc() || p != text.data() + i + 3) return false;
      key += static_cast<char>(v);
      i += 2;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      return false;
    } else {
      key += c;
    }
  }
  // A line such as "=5" therefore counts as damaged.
  return !key.empty();
}

FilePreferences::FilePreferences(std::filesystem::path file, Log& log)
    : file_(std::move(file)), log_(log) {
  load();
}

FilePreferences::~FilePreferences() {
  // Calls save() directly, so a batch or hold still open does not keep the changes back.
  if (dirty_ && writable_) save();
}

void FilePreferences::load() {
  FileRead read = readRegularFile(file_, kMaxFileBytes);
  // writable_ stays true, so the first write creates the file.
  if (read.status == FileRead::Status::Missing) return;
  if (!read.ok()) {
    writable_ = false;
    log_.warning("Preferences: cannot read " + file_.string() + ": " + read.error +
                 "; this run keeps its changes in memory and leaves the file as it is");
    return;
  }
  const std::string& content = read.content;

  int lineNo = 0;
  std::vector<std::string> problems;
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Tested before looking for '=', since the header line that save() writes contains one.
    // encodeKey() escapes '#', so no saved key is taken for a comment.
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    std::string key;
    int32_t value = 0;
    bool ok = eq != std::string::npos && decodeKey(line.substr(0, eq), key);
    if (ok) {
      const char* b = line.data() + eq + 1;
      const char* e = line.data() + line.size();
      auto [p, err] = std::from_chars(b, e, value);
      // The whole rest of the line must be the number: "12x" stops early, and 2147483648 is
      // reported as out of range.
      ok = err == std::errc() && p == e && b != e;
    }
    if (ok) {
      // When a key appears twice, the later line wins.
      values_[key] = value;
    } else if (problems.size() < 5) {
      problems.push_back("line " + std::to_string(lineNo));
    } else if (problems.size() == 5) {
      // Added once: the list then holds six items and further bad lines add nothing.
      problems.push_back("...");
    }
  }
  if (problems.empty()) return;

  // Keep the original for inspection, then write the readable entries back, so the next start
  // finds a clean file instead of copying the same damage aside again.
  std::error_code ec;
  std::filesystem::path copy = file_;
  copy += ".damaged";
  // Tries ".damaged", then ".damaged-2", ".damaged-3" and so on until a name is free.
  // symlink_status does not follow links, so even a dangling link counts as taken.
  for (int n = 2; std::filesystem::symlink_status(copy, ec).type() !=
                  std::filesystem::file_type::not_found;
       ++n) {
    copy = file_;
    copy += ".damaged-" + std::to_string(n);
  }
  // Written from what was read, not copied by path: the path may have changed meanwhile.
  const std::string copyFailure = replaceFile(copy, content, 0600);
  std::string lineList;
  for (size_t i = 0; i < problems.size(); ++i) lineList += (i ? ", " : "") + problems[i];
  log_.warning("Preferences: " + file_.string() + " is damaged (" + lineList +
               " not of the form key=integer); kept " + std::to_string(values_.size()) +
               " readable entries" +
               (!copyFailure.empty() ? ", and could not copy the original: " + copyFailure
                   : "; the original is kept as " + copy.string()));
  // Without a copy the damaged original is the only record of what was lost: leave it.
  if (copyFailure.empty()) save();
}

void FilePreferences::setInt(const std::string& key, int32_t value) {
  if (key.empty()) {
    log_.warning("Preferences: refused a write of " + std::to_string(value) +
                 " under an empty key; nothing was stored");
    return;
  }
  auto it = values_.find(key);
  bool had = it != values_.end();
  int32_t old = had ? it->second : 0;
  values_[key] = value;
  // An unchanged value costs no rewrite unless the file has disappeared. Returning here leaves
  // dirty_ as it was, so earlier writes waiting in a batch are still saved.
  if (had && old == value && std::filesystem::exists(file_)) return;
  dirty_ = true;
  if (!inBatch()) commit();
}

void FilePreferences::commit() {
  if (dirty_ && writable_) save();
}

bool FilePreferences::save() {
  // Cleared even if the write then fails, so the failure is not retried by itself; the values stay
  // in the map and go out with the next save.
  dirty_ = false;
  std::string text = "# Four Corners preferences: key=integer, one per line\n";
  for (const auto& [k, v] : values_) text += encodeKey(k) + "=" + std::to_string(v) + "\n";
  std::string failure = replaceFile(file_, text, 0600);
  if (failure.empty()) return true;
  log_.warning("Preferences: could not write " + file_.string() + " (" + failure +
               "); the change is kept for this run and the file keeps its previous state");
  return false;
}

}  // namespace engine
