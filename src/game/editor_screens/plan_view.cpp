#include "game/editor_screens/plan_view.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

float length(engine::Vec2 v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}

}  // namespace

void PlanView::zoomAbout(engine::Vec2 screenPoint, float factor) {
  if (!(factor > 0) || !std::isfinite(factor)) return;
  const engine::Vec2 fixed = toYard(screenPoint);
  pixelsPerMetre = std::clamp(pixelsPerMetre * factor, kMinPixelsPerMetre, kMaxPixelsPerMetre);
  // Put the fixed yard point back under the screen point.
  centre = fixed - (screenPoint - viewportCentre) * (1.0f / pixelsPerMetre);
}

void PlanView::fit(engine::Vec2 yardSize, engine::Vec2 viewportSize) {
  const float margin = 0.9f;
  const float sx = yardSize.x > 0 ? viewportSize.x * margin / yardSize.x : kMaxPixelsPerMetre;
  const float sz = yardSize.y > 0 ? viewportSize.y * margin / yardSize.y : kMaxPixelsPerMetre;
  pixelsPerMetre = std::clamp(std::min(sx, sz), kMinPixelsPerMetre, kMaxPixelsPerMetre);
  centre = {0, 0};
}

TwoFingerChange twoFingerChange(engine::Vec2 a0, engine::Vec2 b0, engine::Vec2 a1,
                                engine::Vec2 b1) {
  TwoFingerChange c;
  c.midpointMoved = (a1 + b1) * 0.5f - (a0 + b0) * 0.5f;
  const engine::Vec2 before = b0 - a0, now = b1 - a1;
  const float lb = length(before), ln = length(now);
  // Fingers on top of each other give no direction and no spread to compare.
  if (lb < 1e-3f || ln < 1e-3f) return c;
  c.spreadFactor = ln / lb;
  // Screen y is up, so an anticlockwise turn has a positive atan2 difference; clockwise wins.
  float turned = std::atan2(before.y, before.x) - std::atan2(now.y, now.x);
  turned *= 180.0f / 3.14159265f;
  while (turned > 180) turned -= 360;
  while (turned < -180) turned += 360;
  c.turnedDegrees = turned;
  return c;
}

int TurnSteps::add(float degrees) {
  if (!std::isfinite(degrees)) return 0;
  pending_ += degrees;
  const int steps = static_cast<int>(std::trunc(pending_ / step_));
  pending_ -= static_cast<float>(steps) * step_;
  return steps;
}

YardBox yardBoxBetween(const PlanView& view, engine::Vec2 a, engine::Vec2 b) {
  const engine::Vec2 ya = view.toYard(a), yb = view.toYard(b);
  return {{std::min(ya.x, yb.x), std::min(ya.y, yb.y)}, {std::max(ya.x, yb.x), std::max(ya.y, yb.y)}};
}

}  // namespace game
