// Draws the retained UI of a World into an ImGui draw list, in draw order
// (forEachUiObjectInDrawOrder), scaled to the screen:
//   Image   its shape ("" rectangle with cornerRadius, "rounded", "circle", "ring", or an icon
//           of ui_icons.h) in its colour, clipped by its fill (horizontal from the left,
//           radial clockwise from the top);
//   Text    wrapped to its box, aligned left / center / right, centred vertically, in DejaVu
//           Sans (bold when asked), with a soft drop shadow under light text;
//   Button  gives its object's image a drop shadow; held or just tapped, the image darkens
//           and sinks a little; unusable, its whole subtree is drawn faded and grey.
// No GL here: the platform renders the draw list.
#pragma once

#include <imgui.h>

#include <set>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/ui_fonts.h"
#include "engine/ui/ui_screen.h"

namespace engine {

// True when `list` holds a solid, fully opaque, unturned rectangle that covers the whole
// framebuffer of `pixels` unclipped: nothing drawn before the list (the 3D scene) can show.
// Only plain rectangles count (ImGui's solid fill, the font atlas's white pixel); a rounded,
// textured or partly clear one may let something through, so it never does. Needs the ImGui
// context that `list` belongs to be current.
bool hidesWholeScreen(const ImDrawList& list, ImVec2 pixels);

class UiPainter {
 public:
  explicit UiPainter(Log& log) : log_(log) {}
  // Draws every shown canvas. Counts down each button's pressed look by one frame.
  void paint(World& world, ImDrawList& list, const UiScreen& screen, const UiFonts& fonts);
  // The debug view's outline of every shown UiRect.
  void paintOutlines(World& world, ImDrawList& list, const UiScreen& screen);

 private:
  Log& log_;
  std::set<std::string> warned_;
};

}  // namespace engine
