/*
 * Reads and writes the window's size and fullscreen flag as a small JSON file. Loading falls back
 * to the defaults whatever goes wrong, so the caller gets usable settings and the log tells why.
 * The three-argument load wraps the plain load and the save to carry an old file over to its new
 * place. File system calls take an error code, so their failures are logged or passed over instead
 * of thrown.
 */
#include "engine/platform/window_settings.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {
namespace {

// Appends to the whole name: window.json becomes window.json.damaged. A failed rename is only
// logged, and the file then stays where it was.
void moveAside(const std::filesystem::path& file, Log& log) {
  std::error_code ec;
  std::filesystem::path aside = file;
  aside += ".damaged";
  std::filesystem::rename(file, aside, ec);
  if (ec) log.warning("Could not move " + file.string() + " aside: " + ec.message());
}

}  // namespace

WindowSettings loadWindowSettings(const std::filesystem::path& file, Log& log) {
  WindowSettings s;
  std::ifstream in(file);
  if (!in) return s;
  try {
    nlohmann::json j = nlohmann::json::parse(in);
    if (!j.is_object()) throw std::runtime_error("expected an object");
    // Filled apart from `s`, so an error halfway leaves no mixture: a good width of 800 followed
    // by a text height returns 1280 by 720.
    WindowSettings read;
    if (j.contains("width")) read.width = j.at("width").get<int>();
    if (j.contains("height")) read.height = j.at("height").get<int>();
    if (j.contains("fullscreen")) read.fullscreen = j.at("fullscreen").get<bool>();
    // A width of 100 becomes 320, and 20000 becomes 16384.
    read.width = std::clamp(read.width, WindowSettings::kMinWidth, WindowSettings::kMaxSide);
    read.height = std::clamp(read.height, WindowSettings::kMinHeight, WindowSettings::kMaxSide);
    return read;
  } catch (const std::exception& e) {
    // Closed before the rename, since Windows may refuse to move an open file.
    in.close();
    log.warning(file.string() + " is damaged (" + e.what() +
                "); kept as .damaged, the window opens at its default size");
    moveAside(file, log);
    return s;
  }
}

WindowSettings loadWindowSettings(const std::filesystem::path& file,
                                  const std::filesystem::path& oldFile, Log& log) {
  std::error_code ec;
  // An existing `file` wins even if it is damaged; `oldFile` is then not looked at.
  if (std::filesystem::exists(file, ec) || !std::filesystem::is_regular_file(oldFile, ec))
    return loadWindowSettings(file, log);
  WindowSettings s = loadWindowSettings(oldFile, log);
  // A damaged old file has been moved aside by now; nothing is left to carry over.
  if (!std::filesystem::exists(oldFile, ec)) return s;
  if (saveWindowSettings(file, s, log)) {
    std::filesystem::remove(oldFile, ec);
    log.info("The window size moved from " + oldFile.string() + " to " + file.string());
  }
  return s;
}

bool saveWindowSettings(const std::filesystem::path& file, const WindowSettings& s, Log& log) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << nlohmann::json{{"width", s.width}, {"height", s.height}, {"fullscreen", s.fullscreen}}
               .dump(2)
        << "\n";
    // Pushes buffered text out now, so that a full disk shows in the stream's state before the
    // good file is replaced.
    out.flush();
    if (!out) {
      log.warning("Could not write " + tmp.string() + "; the window size is not remembered");
      return false;
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    log.warning("Could not replace " + file.string() + ": " + ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace engine
