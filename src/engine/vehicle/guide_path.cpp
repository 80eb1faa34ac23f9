#include "engine/vehicle/guide_path.h"

#include <algorithm>
#include <array>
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

// An obstacle with what bounds it: its circle, and the lines of its sides (a polygon's, up to
// a tipped box's eight), each as an outward unit normal and its offset along it.
struct Bounded {
  static constexpr size_t kMaxSides = 8;
  const GroundOutline* outline = nullptr;
  Vec2 centre;
  float radius = 0;
  size_t sides = 0;  // 0: a point or a segment, bounded by its circle and box alone
  std::array<Vec2, kMaxSides> normals{};
  std::array<float, kMaxSides> offsets{};
};

Bounded boundOf(const GroundOutline& o) {
  Vec2 c{0, 0};
  for (Vec2 p : o.points) c = c + p;
  c = c * (1.0f / static_cast<float>(o.points.size()));
  float r = 0;
  for (Vec2 p : o.points) r = std::max(r, length2d(p - c));
  Bounded b;
  b.outline = &o;
  b.centre = c;
  b.radius = r + o.radius;
  const size_t n = o.points.size();
  if (n < 3 || n > Bounded::kMaxSides) return b;
  // The outline is convex, in either winding: counter-clockwise, each side's outside is on its
  // right. One with no area is left to its circle and box.
  float area2 = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 p = o.points[i] - c, q = o.points[i + 1 == n ? 0 : i + 1] - c;
    area2 += p.x * q.y - p.y * q.x;
  }
  if (!(std::fabs(area2) > 1e-6f)) return b;
  const float outwards = area2 > 0 ? 1.0f : -1.0f;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = o.points[i], d = o.points[i + 1 == n ? 0 : i + 1] - a;
    const float len = length2d(d);
    if (!(len > 1e-6f)) return b;  // a degenerate side: the circle and box bound it
    const Vec2 normal{outwards * d.y / len, -outwards * d.x / len};
    b.normals[i] = normal;
    b.offsets[i] = normal.x * a.x + normal.y * a.y;
  }
  b.sides = n;
  return b;
}

// Passes over each part of the body at a pose (the rectangles x0s[h]..x1s[h] across,
// back..front along) that lies wholly outside the line of one of the obstacle's sides by more
// than `beyond[h]` metres: it cannot come nearer the polygon than that.
void passOverPartsBeyondSides(const Bounded& b, Vec2 position, Vec2 right, Vec2 forward,
                              const float (&x0s)[2], const float (&x1s)[2], float back, float front,
                              const float (&beyond)[2], bool (&wanted)[2]) {
  for (size_t i = 0; i < b.sides && (wanted[0] || wanted[1]); ++i) {
    const Vec2 n = b.normals[i];
    const float along = n.x * right.x + n.y * right.y, ahead = n.x * forward.x + n.y * forward.y;
    const float base =
        n.x * position.x + n.y * position.y + std::min(back * ahead, front * ahead) - b.offsets[i];
    for (int h = 0; h < 2; ++h)
      if (wanted[h] && base + std::min(x0s[h] * along, x1s[h] * along) > beyond[h])
        wanted[h] = false;
  }
}

// A square bound that is a little generous, so that a test against it never passes over
// what the exact test, with its own rounding, would have counted.
float generousSquare(float d) {
  const float g = d * 1.0001f + 1e-4f;
  return g * g;
}

// The clearances of the left part of the body (x from `left` to `middle`) and of the right part
// (to `right`), from its back to its front, at a sample's pose; each kept only when within
// kClearanceReach. `local` is scratch for an obstacle's outline in the car's axes at that pose.
void clearancesAt(const GuidePath::Sample& s, const CarFootprint& car, float middle,
                  const std::vector<Bounded>& obstacles, std::vector<Vec2>& local, float& leftBest,
                  float& rightBest) {
  leftBest = rightBest = std::numeric_limits<float>::infinity();
  const Vec2 right = rightOf(s.forward);
  const float x0s[2] = {car.left, middle}, x1s[2] = {middle, car.right};
  float* bests[2] = {&leftBest, &rightBest};
  for (const Bounded& b : obstacles) {
    // Nothing comes nearer than touching.
    if (leftBest <= 0 && rightBest <= 0) return;
    // The obstacle's circle against each part's rectangle, in the car's axes at this pose:
    // most obstacles are nowhere near most of the path.
    const Vec2 d = b.centre - s.position;
    const float x = d.x * right.x + d.y * right.y, z = d.x * s.forward.x + d.y * s.forward.y;
    const float dz = std::max({car.back - z, 0.0f, z - car.front});
    bool wanted[2] = {false, false};
    for (int h = 0; h < 2; ++h) {
      const float limit = std::min(kClearanceReach, *bests[h]);
      if (limit <= 0) continue;
      const float dx = std::max({x0s[h] - x, 0.0f, x - x1s[h]});
      wanted[h] = dx * dx + dz * dz <= generousSquare(limit + b.radius);
    }
    if (!wanted[0] && !wanted[1]) continue;
    // A part wholly beyond one of the obstacle's sides by more than could matter. The bound is
    // worked in the path's frame, the exact gap in the car's axes at the pose, so it is taken
    // with room for both roundings.
    if (b.sides) {
      float beyond[2];
      for (int h = 0; h < 2; ++h)
        beyond[h] = (std::min(kClearanceReach, *bests[h]) + b.outline->radius) * 1.0001f + 1e-3f;
      passOverPartsBeyondSides(b, s.position, right, s.forward, x0s, x1s, car.back, car.front,
                               beyond, wanted);
      if (!wanted[0] && !wanted[1]) continue;
    }
    const std::vector<Vec2>& points = b.outline->points;
    local.resize(points.size());
    float minX = std::numeric_limits<float>::infinity(), maxX = -minX, minZ = minX, maxZ = -minX;
    for (size_t i = 0; i < points.size(); ++i) {
      const Vec2 q = points[i] - s.position;
      const Vec2 l{q.x * right.x + q.y * right.y, q.x * s.forward.x + q.y * s.forward.y};
      local[i] = l;
      minX = std::min(minX, l.x), maxX = std::max(maxX, l.x);
      minZ = std::min(minZ, l.y), maxZ = std::max(maxZ, l.y);
    }
    // The outline's own box is a nearer bound than its circle, as cheap once it is in place.
    const float gz = std::max({car.back - maxZ, 0.0f, minZ - car.front});
    for (int h = 0; h < 2; ++h) {
      if (!wanted[h]) continue;
      const float limit = std::min(kClearanceReach, *bests[h]);
      const float gx = std::max({x0s[h] - maxX, 0.0f, minX - x1s[h]});
      if (gx * gx + gz * gz > generousSquare(limit + b.outline->radius)) continue;
      const float gap = gapToRectangle({x0s[h], car.back}, {x1s[h], car.front}, local.data(),
                                       local.size(), b.outline->radius, limit);
      if (gap <= kClearanceReach) *bests[h] = std::min(*bests[h], gap);
    }
  }
}

}  // namespace

CarFootprint footprintOf(const CarController& car) {
  CarFootprint f;
  f.frontAxle = car.frontAxle;
  f.rearAxle = car.rearAxle;
  const Collider* body = nullptr;
  for (const auto& c : car.gameObject().components())
    if (auto* col = c->as<Collider>();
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
  return bandOf(leftSide ? s.leftClearance : s.rightClearance);
}

GuidePath predictGuidePath(const CarFootprint& car, float steerAngle, bool reversing) {
  GuidePath path;
  predictGuidePath(car, steerAngle, reversing, path);
  return path;
}

void predictGuidePath(const CarFootprint& car, float steerAngle, bool reversing, GuidePath& path) {
  path.firstTouch = -1;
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
  path.samples.assign(static_cast<size_t>(count), GuidePath::Sample{});
  // Each sample turns the car on by the same angle about the centre (counter-clockwise in these
  // axes, which is a left turn; going forwards in a right turn turns it the other way), so the
  // turn so far is the last one turned once more, in double so that it stays true to the float.
  const double stepAngle =
      straight ? 0.0 : -direction * (turnRadius > 0 ? 1.0 : -1.0) * kGuideStep / bumperRadius;
  const double stepCos = std::cos(stepAngle), stepSin = std::sin(stepAngle);
  double turnCos = 1, turnSin = 0;
  for (int i = 0; i < count; ++i) {
    GuidePath::Sample& s = path.samples[static_cast<size_t>(i)];
    s.travel = static_cast<float>(i) * kGuideStep;
    if (straight) {
      s.position = {0, direction * s.travel};
    } else {
      const auto c = static_cast<float>(turnCos), sn = static_cast<float>(turnSin);
      const Vec2 fromCentre = Vec2{0, 0} - centre;
      s.position =
          centre + Vec2{fromCentre.x * c - fromCentre.y * sn, fromCentre.x * sn + fromCentre.y * c};
      s.forward = {-sn, c};
      const double nextCos = turnCos * stepCos - turnSin * stepSin;
      turnSin = turnSin * stepCos + turnCos * stepSin;
      turnCos = nextCos;
    }
    s.left = place(s, car.left, lead);
    s.right = place(s, car.right, lead);
  }
  for (size_t t = 0; t < kGuideTicks.size(); ++t)
    path.ticks[t] = static_cast<int>(std::lround(kGuideTicks[t] / kGuideStep));
}

void sweptBounds(const GuidePath& path, const CarFootprint& car, Vec2& lo, Vec2& hi) {
  lo = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  hi = lo * -1;
  // Each corner is place(s, x, z), (position + right * x) + forward * z, rounded step by step;
  // rounding never turns a sum's order round, so the least and greatest corner, coordinate by
  // coordinate, come from the least and greatest terms.
  for (const GuidePath::Sample& s : path.samples) {
    const Vec2 right = rightOf(s.forward);
    const float across[2][2] = {{right.x * car.left, right.x * car.right},
                                {right.y * car.left, right.y * car.right}};
    const float along[2][2] = {{s.forward.x * car.back, s.forward.x * car.front},
                               {s.forward.y * car.back, s.forward.y * car.front}};
    const float at[2] = {s.position.x, s.position.y};
    float least[2], most[2];
    for (int k = 0; k < 2; ++k) {
      least[k] =
          (at[k] + std::min(across[k][0], across[k][1])) + std::min(along[k][0], along[k][1]);
      most[k] = (at[k] + std::max(across[k][0], across[k][1])) + std::max(along[k][0], along[k][1]);
    }
    lo = {std::min(lo.x, least[0]), std::min(lo.y, least[1])};
    hi = {std::max(hi.x, most[0]), std::max(hi.y, most[1])};
  }
  lo = lo - Vec2{kClearanceReach, kClearanceReach};
  hi = hi + Vec2{kClearanceReach, kClearanceReach};
}

void measureClearances(GuidePath& path, const CarFootprint& car,
                       const std::vector<GroundOutline>& obstacles) {
  const float inf = std::numeric_limits<float>::infinity();
  measureClearances(path, car, obstacles, {-inf, -inf}, {inf, inf});
}

void measureClearances(GuidePath& path, const CarFootprint& car,
                       const std::vector<GroundOutline>& obstacles, Vec2 lo, Vec2 hi) {
  thread_local std::vector<Bounded> bounded;
  thread_local std::vector<Vec2> local;
  bounded.clear();
  // A little generous, so that rounding never passes over an obstacle at the box's edge.
  constexpr float kSure = 1e-3f;
  for (const GroundOutline& o : obstacles)
    if (!o.points.empty() && boxMeets(o, lo, hi, kSure)) bounded.push_back(boundOf(o));
  const float middle = (car.left + car.right) / 2;
  path.firstTouch = -1;
  for (size_t i = 0; i < path.samples.size(); ++i) {
    GuidePath::Sample& s = path.samples[i];
    if (path.firstTouch >= 0) {
      s.leftClearance = s.rightClearance = 0;
      continue;
    }
    clearancesAt(s, car, middle, bounded, local, s.leftClearance, s.rightClearance);
    if (s.leftClearance <= 0 || s.rightClearance <= 0) path.firstTouch = static_cast<int>(i);
  }
}

}  // namespace engine
