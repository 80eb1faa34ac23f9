// Flat geometry on the ground under a car, for its driving aids. Everything is in a car's
// ground frame: metres, x to the car's right, y towards its front (the world's +X and +Z for a
// car facing +Z), origin at the car's origin. Shapes are convex outlines, optionally rounded.
#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct SolidShape;
class NearbySolidShapes;

// A convex outline grown by `radius`: a polygon (points in either winding), a segment (two
// points: a capsule seen from above) or a point (one: a circle).
struct GroundOutline {
  std::vector<Vec2> points;
  float radius = 0;  // metres
};

// A car's ground frame in the world: its origin and its heading, flattened onto the ground.
struct GroundFrame {
  Vec3 origin;         // world, metres
  Vec2 forward{0, 1};  // unit, the world's (x, z) of the car's front
  float height = 0;    // world y of the ground under the car (its origin's)

  static GroundFrame of(Vec3 origin, Vec3 forward);
  Vec2 toGround(Vec3 world) const;
  // The world point on the frame's ground (at its `height`, plus `lift` metres).
  Vec3 toWorld(Vec2 ground, float lift = 0) const {
    return {origin.x + forward.y * ground.x + forward.x * ground.y, height + lift,
            origin.z - forward.x * ground.x + forward.y * ground.y};
  }
  bool operator==(const GroundFrame&) const = default;
};

// The part of `shape` between `bottom` and `top` metres above the frame's ground, as seen from
// above, into `out` (its storage reused); false, leaving `out` unspecified, when the shape lies
// wholly below or above that band. Boxes and capsules are taken as they stand (a tipped box is
// covered by its outline, a little generously); any other shape by its world bounds.
bool outlineOf(const SolidShape& shape, const GroundFrame& frame, float bottom, float top,
               GroundOutline& out);

// The outlines of the solid shapes (triggers never) that lie within the rectangle `lo`..`hi` of
// `frame` and between `bottom` and `top` metres above its ground, leaving out `ignore`'s body.
// `out` is replaced (the storage of its outlines reused, so a frame's call allocates nothing).
// A caller that asks again and again near the same place passes `nearby`, which finds the same
// shapes with less looked up.
void outlinesAround(PhysicsWorld& physics, const Rigidbody* ignore, const GroundFrame& frame,
                    Vec2 lo, Vec2 hi, float bottom, float top, std::vector<GroundOutline>& out,
                    NearbySolidShapes* nearby = nullptr);

// Whether the box round `outline` (its points' box grown by its radius and `slack` metres)
// meets the rectangle `lo`..`hi`: false when the outline lies wholly outside it.
bool boxMeets(const GroundOutline& outline, Vec2 lo, Vec2 hi, float slack);

// The gap between two outlines in metres; 0 when they touch or overlap.
float gapBetween(const GroundOutline& a, const GroundOutline& b);
// The same for the rectangle with corners `lo` and `hi` (its sides along the axes), which
// is what the body is in its own axes; quicker.
float gapToRectangle(Vec2 lo, Vec2 hi, const GroundOutline& outline);
// The same for the outline of the `count` points at `points` grown by `radius`. A gap above
// `within` metres is only known to be above it: the value returned then is some value above
// `within` (the search stops short of what cannot come nearer than that).
float gapToRectangle(Vec2 lo, Vec2 hi, const Vec2* points, size_t count, float radius,
                     float within = std::numeric_limits<float>::infinity());

// The nearest point of `outline` seen from `apex` within the sector of `halfAngle` degrees either
// side of the unit direction `axis`, out to `range` metres: its distance, or nothing when no
// part of the outline lies within the sector and range. `halfAngle` is at most 90.
std::optional<float> nearestInSector(Vec2 apex, Vec2 axis, float halfAngle, float range,
                                     const GroundOutline& outline);

}  // namespace engine
