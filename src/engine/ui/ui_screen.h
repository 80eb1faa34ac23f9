// How the UI's reference pixels meet the window's pixels.
//
// The canvas keeps its reference resolution's scale on average: the scale is the geometric
// mean of the width and height ratios, so a wider screen gets a wider canvas (in reference
// pixels) rather than squashed panels, and anchors spread the layout over it. At the
// reference resolution itself one reference pixel is one window pixel.
#pragma once

#include "engine/core/math.h"

namespace engine {

struct UiScreen {
  Vec2 pixels{1280, 720};      // framebuffer size
  float scale = 1;             // framebuffer pixels per reference pixel
  Vec2 canvasSize{1280, 720};  // the whole window, in reference pixels

  // A framebuffer pixel position (y down from the top-left) in reference pixels (y up from
  // the bottom-left), and back.
  Vec2 toReference(Vec2 pixel) const { return {pixel.x / scale, (pixels.y - pixel.y) / scale}; }
  Vec2 toPixels(Vec2 reference) const {
    return {reference.x * scale, pixels.y - reference.y * scale};
  }
};

// The fit of a canvas of `reference` pixels to a framebuffer of `pixels`.
UiScreen fitScreen(Vec2 pixels, Vec2 reference = {1280, 720});

}  // namespace engine
