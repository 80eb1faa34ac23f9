#include "engine/render/screenshot.h"

#include <epoxy/gl.h>

#include <vector>

#include "engine/core/log.h"
#include "stb_image_write.h"

namespace engine {

bool saveScreenshot(const std::filesystem::path& file, int width, int height, Log& log) {
  if (width <= 0 || height <= 0) {
    log.error("Screenshot " + file.string() + ": the window has no pixels");
    return false;
  }
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // The window shows no transparency: keep red, green and blue (a quarter smaller a file).
  size_t out = 0;
  for (size_t i = 0; i < pixels.size(); i += 4)
    for (size_t c = 0; c < 3; ++c) pixels[out++] = pixels[i + c];
  // GL's rows start at the bottom.
  stbi_flip_vertically_on_write(1);
  int ok = stbi_write_png(file.c_str(), width, height, 3, pixels.data(), width * 3);
  stbi_flip_vertically_on_write(0);
  if (!ok) {
    log.error("Screenshot " + file.string() + " could not be written");
    return false;
  }
  return true;
}

}  // namespace engine
