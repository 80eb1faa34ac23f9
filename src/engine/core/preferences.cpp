#include "engine/core/preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/log.h"

namespace engine {

int32_t MemoryPreferences::getInt(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

// Keys are arbitrary text; '%', '=', '#' and control characters are written as %XX so that
// every key fits on one line and the first '=' always ends it.
std::string FilePreferences::encodeKey(const std::string& key) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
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
      if (i + 2 >= text.size()) return false;
      int v = 0;
      auto [p, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, v, 16);
      if (ec != std::errc() || p != text.data() + i + 3) return false;
      key += static_cast<char>(v);
      i += 2;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      return false;
    } else {
      key += c;
    }
  }
  return !key.empty();
}

FilePreferences::FilePreferences(std::filesystem::path file, Log& log)
    : file_(std::move(file)), log_(log) {
  load();
}

void FilePreferences::load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    writable_ = false;
    log_.warning("Preferences: cannot read " + file_.string() + ": " + std::strerror(errno) +
                 "; this run keeps its changes in memory and leaves the file as it is");
    return;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string content = buffer.str();

  int lineNo = 0;
  std::vector<std::string> problems;
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    std::string key;
    int32_t value = 0;
    bool ok = eq != std::string::npos && decodeKey(line.substr(0, eq), key);
    if (ok) {
      const char* b = line.data() + eq + 1;
      const char* e = line.data() + line.size();
      auto [p, err] = std::from_chars(b, e, value);
      ok = err == std::errc() && p == e && b != e;
    }
    if (ok) {
      values_[key] = value;
    } else if (problems.size() < 5) {
      problems.push_back("line " + std::to_string(lineNo));
    } else if (problems.size() == 5) {
      problems.push_back("...");
    }
  }
  if (problems.empty()) return;

  // Keep the original for inspection before the next write replaces it.
  std::filesystem::path copy = file_;
  copy += ".damaged";
  for (int n = 2; std::filesystem::exists(copy, ec); ++n) {
    copy = file_;
    copy += ".damaged-" + std::to_string(n);
  }
  std::filesystem::copy_file(file_, copy, ec);
  std::string lineList;
  for (size_t i = 0; i < problems.size(); ++i) lineList += (i ? ", " : "") + problems[i];
  log_.warning("Preferences: " + file_.string() + " is damaged (" + lineList +
               " not of the form key=integer); kept " + std::to_string(values_.size()) +
               " readable entries" +
               (ec ? ", and could not copy the original: " + ec.message()
                   : "; the original is kept as " + copy.string()));
}

void FilePreferences::setInt(const std::string& key, int32_t value) {
  auto it = values_.find(key);
  bool had = it != values_.end();
  int32_t old = had ? it->second : 0;
  values_[key] = value;
  if (!writable_ || (had && old == value && std::filesystem::exists(file_))) return;
  save();
}

bool FilePreferences::save() {
  std::string text = "# Four Corners preferences: key=integer, one per line\n";
  for (const auto& [k, v] : values_) text += encodeKey(k) + "=" + std::to_string(v) + "\n";

  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  std::filesystem::path tmp = file_;
  tmp += ".tmp";
  auto fail = [&](const std::string& what) {
    log_.warning("Preferences: could not write " + file_.string() + " (" + what +
                 "); the change is kept for this run and the file keeps its previous state");
    ::unlink(tmp.c_str());
    return false;
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(std::string("open: ") + std::strerror(errno));
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return fail(std::string("write: ") + std::strerror(e));
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    return fail(std::string("fsync: ") + std::strerror(e));
  }
  if (::close(fd) != 0) return fail(std::string("close: ") + std::strerror(errno));
  if (::rename(tmp.c_str(), file_.c_str()) != 0)
    return fail(std::string("rename: ") + std::strerror(errno));
  return true;
}

}  // namespace engine
