// window.json: any content gives a window size within the allowed range.
#include "engine/core/log.h"
#include "engine/platform/window_settings.h"
#include "fuzz_support.h"

// Writes the input to a scratch file, loads it as window settings and requires both sides of the
// size to be within the limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = fuzz::scratch() / engine::WindowSettings::kFileName;
  std::error_code ec;
  // The += extends a temporary path, so `file` keeps its name; with `ec`, a failed removal doesn't
  // throw.
  std::filesystem::remove(std::filesystem::path(file) += ".damaged", ec);
  fuzz::writeInput(file, data, size);
  engine::Log log;
  engine::WindowSettings s = engine::loadWindowSettings(file, log);
  using W = engine::WindowSettings;
  fuzz::require(s.width >= W::kMinWidth && s.width <= W::kMaxSide, "width in range");
  fuzz::require(s.height >= W::kMinHeight && s.height <= W::kMaxSide, "height in range");
  return 0;
}
