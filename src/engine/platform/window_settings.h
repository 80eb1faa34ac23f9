// The window's remembered size, kept as window.json in the user's config folder
// (user_dirs.h) so the game opens as the player last left it:
//   { "width": 1280, "height": 720, "fullscreen": false }
// No SDL here.
#pragma once

#include <filesystem>

namespace engine {

class Log;

struct WindowSettings {
  static constexpr const char* kFileName = "window.json";
  static constexpr int kMinWidth = 320, kMinHeight = 240, kMaxSide = 16384;

  int width = 1280;  // window points, not counting fullscreen
  int height = 720;
  bool fullscreen = false;
};

// The settings in `file`; the defaults when it is missing. A damaged file (not JSON, wrong
// types) is reported with its path and what was wrong, moved aside as "<file>.damaged", and
// the defaults are used; sizes out of range are brought into range.
WindowSettings loadWindowSettings(const std::filesystem::path& file, Log& log);
// As above, but when `file` is missing and `oldFile` (where an earlier version kept it: the
// data folder) exists, the settings are read from there, written to `file`, and `oldFile` is
// removed, so the size carries over once. When `file` cannot be written, `oldFile` stays.
WindowSettings loadWindowSettings(const std::filesystem::path& file,
                                  const std::filesystem::path& oldFile, Log& log);
// Writes atomically (a temporary file renamed over the old one); false, logged, on failure.
bool saveWindowSettings(const std::filesystem::path& file, const WindowSettings& settings,
                        Log& log);

}  // namespace engine
