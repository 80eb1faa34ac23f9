#include "engine/platform/window_settings.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/json_file.h"
#include "engine/core/safe_file.h"

namespace engine {
namespace {

void moveAside(const std::filesystem::path& file, Log& log) {
  std::error_code ec;
  std::filesystem::path aside = file;
  aside += ".damaged";
  std::filesystem::rename(file, aside, ec);
  if (ec) log.warning("Could not move " + file.string() + " aside: " + ec.message());
}

// A side in window points, brought into [min, kMaxSide] while still a double: converting an
// out-of-range number (1e300) to int first would be undefined.
int side(const nlohmann::json& j, const char* key, int fallback, int min) {
  if (!j.contains(key)) return fallback;
  const nlohmann::json& v = j.at(key);
  if (!v.is_number()) throw std::runtime_error(std::string("\"") + key + "\" must be a number");
  const double d = v.get<double>();
  return static_cast<int>(std::lround(std::clamp(d, double(min), double(WindowSettings::kMaxSide))));
}

}  // namespace

WindowSettings loadWindowSettings(const std::filesystem::path& file, Log& log) {
  WindowSettings s;
  FileRead in = readRegularFile(file, 64 * 1024);
  if (in.status == FileRead::Status::Missing) return s;
  if (!in.ok()) {
    log.warning(file.string() + " cannot be read (" + in.error +
                "); the window opens at its default size");
    return s;
  }
  try {
    nlohmann::json j = parseJsonText(in.content, "JSON");
    if (!j.is_object()) throw std::runtime_error("expected an object");
    WindowSettings read;
    read.width = side(j, "width", read.width, WindowSettings::kMinWidth);
    read.height = side(j, "height", read.height, WindowSettings::kMinHeight);
    if (j.contains("fullscreen")) read.fullscreen = j.at("fullscreen").get<bool>();
    return read;
  } catch (const std::exception& e) {
    log.warning(file.string() + " is damaged (" + e.what() +
                "); kept as .damaged, the window opens at its default size");
    moveAside(file, log);
    return s;
  }
}

WindowSettings loadWindowSettings(const std::filesystem::path& file,
                                  const std::filesystem::path& oldFile, Log& log) {
  std::error_code ec;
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
  const std::string text =
      nlohmann::json{{"width", s.width}, {"height", s.height}, {"fullscreen", s.fullscreen}}.dump(
          2) +
      "\n";
  if (std::string failure = replaceFile(file, text); !failure.empty()) {
    log.warning("Could not write " + file.string() + " (" + failure +
                "); the window size is not remembered");
    return false;
  }
  return true;
}

}  // namespace engine
