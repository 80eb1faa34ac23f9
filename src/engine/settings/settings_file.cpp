/*
 * Loads name=value lines into a Settings and writes the whole set back after changes. The
 * constructor loads before it adds its listener, so values read from disk do not count as changes
 * to save. The listener only raises two flags; frameEnded() turns them into one write when the
 * values rest, and the destructor writes what is still pending. Names undefined at load time wait
 * in unknown_ and are merged back by text().
 */
#include "engine/settings/settings_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/safe_file.h"
#include "engine/settings/atomic_file.h"
#include "engine/settings/settings.h"

namespace engine {
namespace {

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool isText(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 && c != '\t') return false;
  return true;
}

}  // namespace

SettingsFile::SettingsFile(Settings& settings, std::filesystem::path file, Log& log)
    : settings_(settings), file_(std::move(file)), log_(log) {
  load();
  listener_ = settings_.addListener([this](const std::string&) {
    dirty_ = true;
    changedThisFrame_ = true;
  });
}

SettingsFile::~SettingsFile() {
  // The listener captures `this`, so it must be removed before the object goes.
  settings_.removeListener(listener_);
  flush();
}

void SettingsFile::load() {
  // Regular files only, and small: a FIFO or a link to a device at this path must neither
  // block the game nor fill its memory.
  constexpr size_t kMaxSettingsBytes = 256 * 1024;
  FileRead read = readRegularFile(file_, kMaxSettingsBytes);
  // writable_ stays true, so the first change creates the file.
  if (read.status == FileRead::Status::Missing) return;
  if (!read.ok()) {
    writable_ = false;
    log_.warning("Settings: cannot read " + file_.string() + ": " + read.error +
                 "; this run keeps its changes in memory and leaves the file as it is");
    return;
  }
  std::istringstream lines(read.content);

  std::vector<std::string> problems;
  auto problem = [&](int lineNo, const std::string& what) {
    // Lists five problems, then a single "...": eight bad lines give six entries.
    if (problems.size() < 5)
      problems.push_back("line " + std::to_string(lineNo) + ": " + what);
    else if (problems.size() == 5)
      problems.push_back("...");
  };
  std::string line;
  int lineNo = 0;
  while (std::getline(lines, line)) {
    ++lineNo;
    // getline removes only the '\n'; the '\r' of a CRLF file would fail isText().
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = trimmed(line);
    if (t.empty() || t[0] == '#') continue;
    // Splits at the first '=', so a value may contain more: "a=b=c" gives name "a" and value
    // "b=c".
    size_t eq = t.find('=');
    if (eq == std::string::npos || !isText(t)) {
      problem(lineNo, "not of the form name=value");
      continue;
    }
    std::string name = trimmed(t.substr(0, eq));
    std::string value = trimmed(t.substr(eq + 1));
    if (name.empty()) {
      problem(lineNo, "no name before '='");
      continue;
    }
    if (!settings_.defined(name)) {
      // Not a problem line, so it does not mark the file as damaged. Settings must be defined
      // before loading: one defined later starts at its default, not at the value held here.
      unknown_[name] = value;
      continue;
    }
    std::string why;
    // Asked first because set() would throw out of the constructor. When a name is repeated, the
    // last accepted line wins.
    if (!settings_.accepts(name, value, &why)) {
      problem(lineNo,
              name + " " + why + ", so it is back to " + settings_.definition(name).defaultValue);
      continue;
    }
    settings_.set(name, value);
  }
  if (problems.empty()) return;

  std::string err;
  std::filesystem::path copy = keepDamagedCopy(file_, &err);
  std::string list;
  for (size_t i = 0; i < problems.size(); ++i) list += (i ? "; " : "") + problems[i];
  log_.warning("Settings: " + file_.string() + " is damaged (" + list +
               "); every other setting is kept" +
               (copy.empty() ? ", and the original could not be copied aside: " + err
                             : "; the original is kept as " + copy.string()));
  // Written clean at once, so the next start does not report the same lines again; but not
  // over an original we could not keep.
  if (!copy.empty()) save();
}

std::string SettingsFile::text() const {
  std::string out = "# Four Corners settings: name=value, one per line\n";
  std::map<std::string, std::string> all = unknown_;
  // Current values replace any unknown_ entry of the same name. The map sorts the lines by name.
  for (const std::string& name : settings_.names()) all[name] = settings_.get(name);
  for (const auto& [name, value] : all) out += name + "=" + value + "\n";
  return out;
}

bool SettingsFile::save() {
  if (!writable_) return false;
  std::string err;
  if (!writeFileAtomically(file_, text(), &err)) {
    log_.warning("Settings: could not write " + file_.string() + " (" + err +
                 "); the change is kept for this run and the file keeps its previous state");
    return false;
  }
  return true;
}

void SettingsFile::flush() {
  if (!dirty_) return;
  // Cleared even if save() then fails, so a full disk does not bring a warning every frame.
  dirty_ = false;
  save();
}

void SettingsFile::frameEnded() {
  // With changes in frames 1 to 30, each call only clears changedThisFrame_; the call in frame 31
  // finds dirty_ alone and writes once.
  if (dirty_ && !changedThisFrame_) flush();
  changedThisFrame_ = false;
}

}  // namespace engine
