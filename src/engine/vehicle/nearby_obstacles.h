// The solid outlines around a car for its driving aids, asked for by the guide lines and the
// parking sensors in the same frame: one physics query serves them both. Reached with
// NearbyObstacles::of(world); it costs nothing in a frame where no aid asks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/shape_query.h"
#include "engine/vehicle/ground_outline.h"

namespace engine {

class World;

class NearbyObstacles {
 public:
  // The outlines (outlinesAround) of the solid shapes in the rectangle `lo`..`hi` of `frame`,
  // between `bottom` and `top` metres above its ground, leaving out `ignore`'s body; there may
  // be more, lying outside the rectangle, which every aid passes over as out of its reach.
  // Valid until the next call. An ask with the same car, frame, band, physics step and world
  // frame as the last one, inside the rectangle it queried, reuses its outlines; a new step
  // queries the rectangles asked for under the last one together with this one, with room to
  // spare, so the aids that ask in turn share it.
  const std::vector<GroundOutline>& around(World& world, const Rigidbody* ignore,
                                           const GroundFrame& frame, Vec2 lo, Vec2 hi, float bottom,
                                           float top);

  static NearbyObstacles& of(World& world);

  // How many physics queries have been made (for tests of the sharing).
  uint64_t queries() const { return queries_; }

 private:
  struct Key {
    const Rigidbody* body = nullptr;
    uint64_t worldFrame = ~uint64_t{0}, step = ~uint64_t{0};
    GroundFrame frame;
    float bottom = 0, top = 0;
    bool operator==(const Key&) const = default;
  };
  Key key_;
  Vec2 queriedLo_, queriedHi_;  // the rectangle `outlines_` covers
  Vec2 askedLo_, askedHi_;      // every rectangle asked for under key_
  std::vector<GroundOutline> outlines_;
  // What it keeps of the scenery holds Bullet's own records, so it is let go whenever the
  // world's structure changes (a scene's end takes its physics world with it).
  NearbySolidShapes shapes_;
  uint64_t shapesOfStructure_ = ~uint64_t{0};
  uint64_t queries_ = 0;
};

}  // namespace engine
