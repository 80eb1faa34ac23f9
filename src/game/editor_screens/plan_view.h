// The editor's top-down view of the yard: how yard metres map to the screen's reference pixels,
// and the pan and zoom the player applies to it. Pure arithmetic, no UI objects, so tests check
// it directly.
//
// The view looks straight down with +Z (a piece's forward) up the screen and +X to the right,
// as docs/conventions.md has it seen from above. A yaw in degrees is clockwise on the screen,
// as the UI's Image::rotation is, so a piece's angle is drawn as it is.
#pragma once

#include "engine/core/math.h"

namespace game {

struct PlanView {
  engine::Vec2 viewportCentre{640, 360};  // reference pixels: where `centre` is drawn
  engine::Vec2 centre{0, 0};              // yard metres (x, z) at the viewport's centre
  float pixelsPerMetre = 12;              // zoom

  static constexpr float kMinPixelsPerMetre = 2;
  static constexpr float kMaxPixelsPerMetre = 80;

  engine::Vec2 toScreen(engine::Vec2 yard) const {
    return viewportCentre + (yard - centre) * pixelsPerMetre;
  }
  engine::Vec2 toYard(engine::Vec2 screen) const {
    return centre + (screen - viewportCentre) * (1.0f / pixelsPerMetre);
  }
  // Moves the picture by `screenDelta` reference pixels (a drag of the background).
  void pan(engine::Vec2 screenDelta) { centre = centre - screenDelta * (1.0f / pixelsPerMetre); }
  // Zooms by `factor` (2 = twice as close), keeping the yard point under `screenPoint` where
  // it is; the zoom stays within kMin..kMaxPixelsPerMetre.
  void zoomAbout(engine::Vec2 screenPoint, float factor);
  // Centres the yard of `size` metres (x, z) in a viewport of `viewportSize` pixels, leaving
  // a small margin round it.
  void fit(engine::Vec2 yardSize, engine::Vec2 viewportSize);
};

// What two fingers did between two frames: how far their midpoint moved (reference pixels),
// by what factor their spread changed, and by how many degrees (clockwise on the screen) the
// line between them turned, within -180..180.
struct TwoFingerChange {
  engine::Vec2 midpointMoved;
  float spreadFactor = 1;
  float turnedDegrees = 0;
};
TwoFingerChange twoFingerChange(engine::Vec2 firstBefore, engine::Vec2 secondBefore,
                                engine::Vec2 firstNow, engine::Vec2 secondNow);

// Gathers a gesture's turn into whole steps: `add` the degrees turned and take the number of
// `step`-degree steps reached so far; the rest waits for more turn, so a slow twist still
// turns the piece.
class TurnSteps {
 public:
  explicit TurnSteps(float step) : step_(step) {}
  // Returns the whole steps (signed) the accumulated turn has reached since the last call.
  int add(float degrees);
  void reset() { pending_ = 0; }

 private:
  float step_;
  float pending_ = 0;
};

// The yard-metre box spanned by two screen points (a drag box), as min and max corners.
struct YardBox {
  engine::Vec2 min, max;
  bool contains(engine::Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
};
YardBox yardBoxBetween(const PlanView& view, engine::Vec2 screenA, engine::Vec2 screenB);

}  // namespace game
