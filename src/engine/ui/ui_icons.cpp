/*
 * Draws the named icons out of ImGui primitives, with no image files. drawUiIcon fits a 100 x 100
 * design grid into the given box, then runs the branch for the name; the helpers take grid units
 * and convert them through Grid, so a picture scales as a whole. Later primitives cover earlier
 * ones, which is how details in the shade colour end up on top of the body. uiIconNames and the
 * branches of drawUiIcon must list the same names.
 */
#include "engine/ui/ui_icons.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Icons are designed on a 100 x 100 grid (y down) and mapped onto the square.
struct Grid {
  ImVec2 origin;
  float unit;
  ImVec2 at(float x, float y) const { return {origin.x + x * unit, origin.y + y * unit}; }
  float len(float v) const { return v * unit; }
};

void thickLine(ImDrawList& dl, const Grid& g, std::initializer_list<ImVec2> pts, float width,
               ImU32 col) {
  // Converted to pixels once, since the stroke and the round ends both use the points.
  std::vector<ImVec2> p;
  for (ImVec2 v : pts) p.push_back(g.at(v.x, v.y));
  dl.AddPolyline(p.data(), static_cast<int>(p.size()), col, 0, g.len(width));
  // Round joints and caps.
  for (ImVec2 v : p) dl.AddCircleFilled(v, g.len(width) * 0.5f, col, 12);
}

void roundedRect(ImDrawList& dl, const Grid& g, float x0, float y0, float x1, float y1, float r,
                 ImU32 col) {
  dl.AddRectFilled(g.at(x0, y0), g.at(x1, y1), col, g.len(r));
}

void chevron(ImDrawList& dl, const Grid& g, float angle, ImU32 col) {
  // A chevron pointing right, turned by `angle` about the centre.
  const ImVec2 base[3] = {{38, 20}, {68, 50}, {38, 80}};
  ImVec2 p[3];
  for (int i = 0; i < 3; ++i) {
    float x = base[i].x - 50, y = base[i].y - 50;
    // With y pointing down, a positive angle turns clockwise on screen: kPi / 2 moves the tip from
    // (68, 50) to (50, 68), which points down.
    p[i] = {50 + x * std::cos(angle) - y * std::sin(angle),
            50 + x * std::sin(angle) + y * std::cos(angle)};
  }
  thickLine(dl, g, {p[0], p[1], p[2]}, 15, col);
}

void speaker(ImDrawList& dl, const Grid& g, ImU32 col) {
  roundedRect(dl, g, 14, 38, 34, 62, 3, col);
  // The corners run in order around the outline, as AddConvexPolyFilled needs. The cone starts at
  // x = 30, inside the box that ends at 34, so no seam shows between them.
  ImVec2 cone[4] = {g.at(30, 38), g.at(54, 18), g.at(54, 82), g.at(30, 62)};
  dl.AddConvexPolyFilled(cone, 4, col);
}

}  // namespace

const std::vector<std::string>& uiIconNames() {
  // A new icon needs an entry here as well as a branch in drawUiIcon: isUiIcon answers from this
  // list, and the painter uses it to decide whether a button gets a shadow.
  static const std::vector<std::string> names{
      "lock",    "arrow-left", "arrow-right",    "arrow-up", "arrow-down",  "pause",
      "play",    "gear",       "steering-wheel", "pedal",    "pedal-brake", "home",
      "restart", "star",       "check",          "close",    "sound-on",    "sound-off",
      "rewind",  "replay",     "camera"};
  return names;
}

bool isUiIcon(std::string_view name) {
  const auto& n = uiIconNames();
  return std::find(n.begin(), n.end(), name) != n.end();
}

bool drawUiIcon(ImDrawList& dl, std::string_view name, ImVec2 min, ImVec2 max, ImU32 col,
                ImU32 shade) {
  float side = std::min(max.x - min.x, max.y - min.y);
  // A box without area draws nothing but still tells known names from unknown ones, so a collapsed
  // icon is not reported as a bad name.
  if (side <= 0) return isUiIcon(name);
  // Centres the square on the longer axis: a 200 x 100 box gives side 100, an origin 50 pixels in
  // from the left and one pixel per grid unit.
  Grid g{{(min.x + max.x - side) / 2, (min.y + max.y - side) / 2}, side / 100.0f};

  if (name == "lock") {
    // From kPi to 2 * kPi the arc passes over the top, because y points down.
    dl.PathArcTo(g.at(50, 44), g.len(19), kPi, 2 * kPi, 16);
    dl.PathStroke(col, 0, g.len(10));
    // The shackle's arc ends at y = 44 with its 10-wide stroke centred on x = 31 and 69. These two
    // legs, 26 to 36 and 64 to 74, carry it down into the body.
    roundedRect(dl, g, 26, 42, 36, 52, 0, col);
    roundedRect(dl, g, 64, 42, 74, 52, 0, col);
    roundedRect(dl, g, 18, 46, 82, 92, 8, col);
    dl.AddCircleFilled(g.at(50, 64), g.len(7), shade, 16);
    roundedRect(dl, g, 47, 64, 53, 80, 2, shade);
  } else if (name == "arrow-left") {
    chevron(dl, g, kPi, col);
  } else if (name == "arrow-right") {
    chevron(dl, g, 0, col);
  } else if (name == "arrow-up") {
    chevron(dl, g, -kPi / 2, col);
  } else if (name == "arrow-down") {
    chevron(dl, g, kPi / 2, col);
  } else if (name == "pause") {
    roundedRect(dl, g, 24, 18, 42, 82, 4, col);
    roundedRect(dl, g, 58, 18, 76, 82, 4, col);
  } else if (name == "camera") {
    roundedRect(dl, g, 34, 20, 62, 34, 4, col);
    roundedRect(dl, g, 10, 28, 90, 80, 12, col);
    // A shade disc with a smaller one in the main colour on it leaves a lens ring 8 units wide.
    dl.AddCircleFilled(g.at(50, 54), g.len(19), shade, 24);
    dl.AddCircleFilled(g.at(50, 54), g.len(11), col, 24);
  } else if (name == "play") {
    dl.AddTriangleFilled(g.at(30, 16), g.at(84, 50), g.at(30, 84), col);
  } else if (name == "rewind") {
    dl.AddTriangleFilled(g.at(50, 18), g.at(50, 82), g.at(10, 50), col);
    dl.AddTriangleFilled(g.at(90, 18), g.at(90, 82), g.at(50, 50), col);
  } else if (name == "replay") {
    dl.AddCircle(g.at(50, 50), g.len(34), col, 32, g.len(9));
    dl.AddTriangleFilled(g.at(40, 32), g.at(68, 50), g.at(40, 68), col);
  } else if (name == "gear") {
    // The stroke is centred on radius 24, so the ring covers 16.5 to 31.5. The teeth start at 28,
    // inside it, and leave no gap.
    dl.AddCircle(g.at(50, 50), g.len(24), col, 32, g.len(15));
    for (int i = 0; i < 8; ++i) {
      float a = i * kPi / 4, c = std::cos(a), s = std::sin(a);
      // Maps a point given as distance outwards and sideways from the tooth's axis onto the grid.
      auto p = [&](float along, float across) {
        return g.at(50 + c * along - s * across, 50 + s * along + c * across);
      };
      ImVec2 tooth[4] = {p(28, -8), p(44, -6), p(44, 6), p(28, 8)};
      dl.AddConvexPolyFilled(tooth, 4, col);
    }
  } else if (name == "steering-wheel") {
    dl.AddCircle(g.at(50, 50), g.len(40), col, 48, g.len(10));
    dl.AddCircleFilled(g.at(50, 50), g.len(12), col, 24);
    thickLine(dl, g, {{12, 46}, {50, 50}, {88, 46}}, 9, col);
    thickLine(dl, g, {{50, 50}, {50, 88}}, 9, col);
  } else if (name == "pedal") {
    // A tall pad on a hinge, ribbed.
    roundedRect(dl, g, 40, 80, 60, 94, 3, col);
    roundedRect(dl, g, 28, 6, 72, 84, 10, col);
    for (float y : {20.0f, 34.0f, 48.0f, 62.0f}) roundedRect(dl, g, 36, y, 64, y + 6, 3, shade);
  } else if (name == "pedal-brake") {
    // A wide pad on its arm, ribbed.
    roundedRect(dl, g, 44, 60, 56, 94, 3, col);
    roundedRect(dl, g, 10, 24, 90, 70, 12, col);
    for (float x : {24.0f, 40.0f, 56.0f, 72.0f}) roundedRect(dl, g, x - 3, 34, x + 3, 60, 3, shade);
  } else if (name == "home") {
    dl.AddTriangleFilled(g.at(50, 12), g.at(90, 48), g.at(10, 48), col);
    roundedRect(dl, g, 22, 46, 78, 88, 3, col);
    roundedRect(dl, g, 42, 60, 58, 88, 2, shade);
  } else if (name == "restart") {
    // Runs clockwise from -63 to 261 degrees, which leaves a 36 degree gap at the upper right for
    // the arrow head.
    dl.PathArcTo(g.at(50, 52), g.len(30), -kPi * 0.35f, kPi * 1.45f, 32);
    dl.PathStroke(col, 0, g.len(12));
    // The same angle and radius as the arc's start, so the head sits on that end; change them
    // together.
    ImVec2 tip = g.at(50 + 30 * std::cos(-kPi * 0.35f), 52 + 30 * std::sin(-kPi * 0.35f));
    dl.AddTriangleFilled({tip.x - g.len(16), tip.y - g.len(14)},
                         {tip.x + g.len(14), tip.y - g.len(10)},
                         {tip.x + g.len(2), tip.y + g.len(16)}, col);
  } else if (name == "star") {
    ImVec2 outer[5], inner[5];
    for (int i = 0; i < 5; ++i) {
      // Starts at the top and steps 72 degrees. The inner points are turned a further 36 degrees,
      // so they fall midway between two tips.
      float a = -kPi / 2 + i * 2 * kPi / 5;
      outer[i] = g.at(50 + 44 * std::cos(a), 54 + 44 * std::sin(a));
      inner[i] = g.at(50 + 18 * std::cos(a + kPi / 5), 54 + 18 * std::sin(a + kPi / 5));
    }
    dl.AddConvexPolyFilled(inner, 5, col);
    // A star is not convex, so it is a filled pentagon plus one triangle for each tip. (i + 4) % 5
    // is the previous inner point: tip 0 stands on inner points 0 and 4.
    for (int i = 0; i < 5; ++i) dl.AddTriangleFilled(outer[i], inner[i], inner[(i + 4) % 5], col);
  } else if (name == "check") {
    thickLine(dl, g, {{18, 52}, {40, 74}, {82, 28}}, 14, col);
  } else if (name == "close") {
    thickLine(dl, g, {{22, 22}, {78, 78}}, 14, col);
    thickLine(dl, g, {{78, 22}, {22, 78}}, 14, col);
  } else if (name == "sound-on") {
    speaker(dl, g, col);
    for (float r : {14.0f, 28.0f}) {
      // Both waves share a centre near the cone's mouth and open 56.25 degrees to either side of
      // straight right.
      dl.PathArcTo(g.at(56, 50), g.len(r), -kPi / 3.2f, kPi / 3.2f, 16);
      dl.PathStroke(col, 0, g.len(7));
    }
  } else if (name == "sound-off") {
    speaker(dl, g, col);
    thickLine(dl, g, {{64, 36}, {88, 64}}, 8, col);
    thickLine(dl, g, {{88, 36}, {64, 64}}, 8, col);
  } else {
    // Nothing has been added to the list here, so the caller is free to draw a substitute.
    return false;
  }
  return true;
}

}  // namespace engine
