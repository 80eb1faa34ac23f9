// Saving what the window shows as a PNG.
#pragma once

#include <filesystem>

namespace engine {

class Log;

// Reads the back buffer of the current GL context (`width` x `height` pixels) and writes it to
// `file` as an RGB PNG, top row first. Call after drawing and before the buffers are swapped.
// Returns false, with a log line naming the file, when it cannot be written.
bool saveScreenshot(const std::filesystem::path& file, int width, int height, Log& log);

}  // namespace engine
