#include "engine/vehicle/nearby_obstacles.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

// Metres the rectangle of a step's first query reaches past what was asked for, so that the
// lines' box, which shifts a little as the steering moves, stays inside it for the next ask.
constexpr float kSlack = 0.5f;

struct NearbyObstaclesService : WorldService {
  NearbyObstacles obstacles;
};

Vec2 lower(Vec2 a, Vec2 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y)};
}
Vec2 upper(Vec2 a, Vec2 b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

NearbyObstacles& NearbyObstacles::of(World& world) {
  return world.service<NearbyObstaclesService>().obstacles;
}

const std::vector<GroundOutline>& NearbyObstacles::around(World& world, const Rigidbody* ignore,
                                                          const GroundFrame& frame, Vec2 lo,
                                                          Vec2 hi, float bottom, float top) {
  PhysicsWorld& physics = PhysicsWorld::of(world);
  const Key key{ignore, world.time().frameCount(), physics.stepsTaken(), frame, bottom, top};
  const bool same = key == key_;
  Vec2 qlo = lo, qhi = hi;
  if (same) {
    askedLo_ = lower(askedLo_, lo), askedHi_ = upper(askedHi_, hi);
    if (lo.x >= queriedLo_.x && lo.y >= queriedLo_.y && hi.x <= queriedHi_.x &&
        hi.y <= queriedHi_.y)
      return outlines_;
    qlo = lower(qlo, queriedLo_), qhi = upper(qhi, queriedHi_);
  } else {
    if (key.body == key_.body && key.bottom == key_.bottom && key.top == key_.top) {
      // The same car a step on: its aids will ask for much what they asked for last time.
      qlo = lower(qlo, askedLo_) - Vec2{kSlack, kSlack};
      qhi = upper(qhi, askedHi_) + Vec2{kSlack, kSlack};
    }
    askedLo_ = lo, askedHi_ = hi;
  }
  key_ = key;
  if (world.structureVersion() != shapesOfStructure_) {
    shapes_.forget();
    shapesOfStructure_ = world.structureVersion();
  }
  outlinesAround(physics, ignore, frame, qlo, qhi, bottom, top, outlines_, &shapes_);
  queriedLo_ = qlo, queriedHi_ = qhi;
  ++queries_;
  return outlines_;
}

}  // namespace engine
