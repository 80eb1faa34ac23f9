#include "engine/vehicle/guide_path.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/vehicle/car_controller.h"

namespace engine {
namespace {

float length2d(Vec2 v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}

Vec2 rightOf(Vec2 forward) {
  return {forward.y, -forward.x};
}

Vec2 place(const GuidePath::Sample& s, float x, float z) {
  return s.position + rightOf(s.forward) * x + s.forward * z;
}

struct Bounded {
  const GroundOutline* outline;
  Vec2 centre;
  float radius;
};

Bounded boundOf(const GroundOutline& o) {
  Vec2 c{0, 0};
  for (Vec2 p : o.points) c = c + p;
  c = c * (1.0f / static_cast<float>(o.points.size()));
  float r = 0;
  for (Vec2 p : o.points) r = std::max(r, length2d(p - c));
  return {&o, c, r + o.radius};
}

// The clearance of the part of the body between x0 and x1 (and its ends) at a sample's pose.
// `local` is scratch for an obstacle's outline in the car's axes at that pose.
float clearanceOf(const GuidePath::Sample& s, float x0, float x1, float back, float front,
                  const std::vector<Bounded>& obstacles, GroundOutline& local) {
  float best = std::numeric_limits<float>::infinity();
  const Vec2 right = rightOf(s.forward);
  for (const Bounded& b : obstacles) {
    // The obstacle's circle against the part's rectangle, in the car's axes at this pose: most
    // obstacles are nowhere near most of the path.
    const Vec2 d = b.centre - s.position;
    const float x = d.x * right.x + d.y * right.y, z = d.x * s.forward.x + d.y * s.forward.y;
    const float dx = std::max({x0 - x, 0.0f, x - x1}), dz = std::max({back - z, 0.0f, z - front});
    const float atLeast = std::hypot(dx, dz) - b.radius;
    if (atLeast > kClearanceReach || atLeast >= best) continue;
    local.points.clear();
    for (Vec2 p : b.outline->points) {
      const Vec2 q = p - s.position;
      local.points.push_back(
          {q.x * right.x + q.y * right.y, q.x * s.forward.x + q.y * s.forward.y});
    }
    local.radius = b.outline->radius;
    const float gap = gapToRectangle({x0, back}, {x1, front}, local);
    if (gap <= kClearanceReach) best = std::min(best, gap);
  }
  return best;
}

}  // namespace

CarFootprint footprintOf(const CarController& car) {
  CarFootprint f;
  f.frontAxle = car.frontAxle;
  f.rearAxle = car.rearAxle;
  const Collider* body = nullptr;
  for (const auto& c : car.gameObject().components())
    if (auto* col = dynamic_cast<const Collider*>(c.get());
        col && !col->isTrigger && col->shape == Collider::Shape::Box) {
      body = col;
      break;
    }
  if (body) {
    f.left = body->center.x - body->size.x / 2;
    f.right = body->center.x + body->size.x / 2;
    f.back = body->center.z - body->size.z / 2;
    f.front = body->center.z + body->size.z / 2;
    f.bottom = body->center.y - body->size.y / 2;
    f.top = body->center.y + body->size.y / 2;
  } else {
    f.left = -car.track / 2 - car.wheelRadius;
    f.right = car.track / 2 + car.wheelRadius;
    f.back = car.rearAxle - car.wheelRadius;
    f.front = car.frontAxle + car.wheelRadius;
    f.bottom = 0;
    f.top = 2 * car.wheelRadius;
  }
  return f;
}

GuideBand GuidePath::band(size_t sample, bool leftSide) const {
  if (firstTouch >= 0 && sample >= static_cast<size_t>(firstTouch)) return GuideBand::Touching;
  const Sample& s = samples.at(sample);
  const float c = leftSide ? s.leftClearance : s.rightClearance;
  if (c <= 0) return GuideBand::Touching;
  return c < kCloseClearance ? GuideBand::Close : GuideBand::Clear;
}

GuidePath predictGuidePath(const CarFootprint& car, float steerAngle, bool reversing) {
  GuidePath path;
  path.reversing = reversing;
  path.steerAngle = steerAngle;
  const float direction = reversing ? -1.0f : 1.0f;
  const float lead = reversing ? car.back : car.front;
  const float wheelbase = car.frontAxle - car.rearAxle;
  const float tangent = std::tan(std::clamp(steerAngle, -80.0f, 80.0f) * kDegToRad);
  const bool straight = std::fabs(tangent) < 1e-4f || !(wheelbase > 0);
  // The turn's centre, on the rear axle's line; positive to the right.
  const float turnRadius = straight ? 0.0f : wheelbase / tangent;
  const Vec2 centre{turnRadius, car.rearAxle};
  const float bumperRadius = length2d(Vec2{0, lead} - centre);

  const int count = static_cast<int>(std::lround(kGuideLength / kGuideStep)) + 1;
  path.samples.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    GuidePath::Sample s;
    s.travel = static_cast<float>(i) * kGuideStep;
    if (straight) {
      s.position = {0, direction * s.travel};
    } else {
      // Turning the car by `angle` about the centre (counter-clockwise in these axes, which
      // is a left turn); going forwards in a right turn turns it the other way.
      const float angle = -direction * (turnRadius > 0 ? 1.0f : -1.0f) * s.travel / bumperRadius;
      const float c = std::cos(angle), sn = std::sin(angle);
      const Vec2 fromCentre = Vec2{0, 0} - centre;
      s.position =
          centre + Vec2{fromCentre.x * c - fromCentre.y * sn, fromCentre.x * sn + fromCentre.y * c};
      s.forward = {-sn, c};
    }
    s.left = place(s, car.left, lead);
    s.right = place(s, car.right, lead);
    path.samples.push_back(s);
  }
  for (size_t t = 0; t < kGuideTicks.size(); ++t)
    path.ticks[t] = static_cast<int>(std::lround(kGuideTicks[t] / kGuideStep));
  return path;
}

void sweptBounds(const GuidePath& path, const CarFootprint& car, Vec2& lo, Vec2& hi) {
  lo = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  hi = lo * -1;
  for (const GuidePath::Sample& s : path.samples)
    for (Vec2 p : {place(s, car.left, car.back), place(s, car.right, car.back),
                   place(s, car.left, car.front), place(s, car.right, car.front)}) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
  lo = lo - Vec2{kClearanceReach, kClearanceReach};
  hi = hi + Vec2{kClearanceReach, kClearanceReach};
}

void measureClearances(GuidePath& path, const CarFootprint& car,
                       const std::vector<GroundOutline>& obstacles) {
  thread_local std::vector<Bounded> bounded;
  bounded.clear();
  for (const GroundOutline& o : obstacles)
    if (!o.points.empty()) bounded.push_back(boundOf(o));
  const float middle = (car.left + car.right) / 2;
  path.firstTouch = -1;
  GroundOutline local;
  local.points.reserve(8);
  for (size_t i = 0; i < path.samples.size(); ++i) {
    GuidePath::Sample& s = path.samples[i];
    s.leftClearance = clearanceOf(s, car.left, middle, car.back, car.front, bounded, local);
    s.rightClearance = clearanceOf(s, middle, car.right, car.back, car.front, bounded, local);
    if (path.firstTouch < 0 && (s.leftClearance <= 0 || s.rightClearance <= 0))
      path.firstTouch = static_cast<int>(i);
  }
}

}  // namespace engine
