/*
 * Derives one scale for both axes and sizes the canvas by it.
 */
#include "engine/ui/ui_screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

UiScreen fitScreen(Vec2 pixels, Vec2 reference) {
  UiScreen s;
  // A zero-sized framebuffer would otherwise give scale 0, a divisor below.
  s.pixels = {std::max(pixels.x, 1.0f), std::max(pixels.y, 1.0f)};
  float rx = s.pixels.x / std::max(reference.x, 1.0f);
  float ry = s.pixels.y / std::max(reference.y, 1.0f);
  s.scale = std::sqrt(rx * ry);
  s.canvasSize = {s.pixels.x / s.scale, s.pixels.y / s.scale};
  return s;
}

}  // namespace engine
