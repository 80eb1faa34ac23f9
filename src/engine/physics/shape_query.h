// Which solid shapes occupy a region of the world, described in the engine's own terms, for
// code that reasons about the space around something (a car's driving aids) rather than
// about one ray. Triggers are never listed: they occupy no space a car can touch.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

struct SolidShape {
  enum class Kind {
    Box,      // `halfExtents` along the axes of `rotation`, about `centre`
    Sphere,   // `radius` about `centre`
    Capsule,  // `radius` about the segment `centre` +- `rotation`'s y axis * `halfHeight`
    Bounds,   // any other shape (a triangle mesh): only its world bounds are given
  };
  Kind kind = Kind::Bounds;
  Vec3 centre;  // world, metres
  Quat rotation;
  Vec3 halfExtents;           // metres (Box)
  float radius = 0;           // metres (Sphere, Capsule)
  float halfHeight = 0;       // metres between the capsule's centre and each end sphere's centre
  Vec3 boundsMin, boundsMax;  // world bounds, metres, every kind
};

// Every solid collider shape (static, dynamic or kinematic; one entry per collider of a body)
// whose world bounds meet the box `lo`..`hi` (world, metres), leaving out the colliders of
// `ignore`'s body (may be null). What was added since the last step is built first, as for
// the other queries. `out` is cleared first.
void solidShapesIn(PhysicsWorld& physics, Vec3 lo, Vec3 hi, const Rigidbody* ignore,
                   std::vector<SolidShape>& out);

class NearbySolids;

// solidShapesIn for a caller that asks of nearby regions again and again (a car's driving
// aids): the same shapes in the same order, with the scenery that has settled looked up once
// for a region a little larger and kept while the asks stay inside it and nothing settles,
// wakes or is reshaped.
class NearbySolidShapes {
 public:
  NearbySolidShapes();
  ~NearbySolidShapes();
  NearbySolidShapes(const NearbySolidShapes&) = delete;
  NearbySolidShapes& operator=(const NearbySolidShapes&) = delete;

  void find(PhysicsWorld& physics, Vec3 lo, Vec3 hi, const Rigidbody* ignore,
            std::vector<SolidShape>& out);
  // Keeps nothing from before: for a caller that outlives the physics world it asked of (the
  // next find looks everything up).
  void forget();

 private:
  std::unique_ptr<NearbySolids> kept_;
};

}  // namespace engine
