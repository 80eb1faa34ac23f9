// A sphere swept through the physics world for a caller that sweeps every frame (the follow
// camera keeping clear of the scenery): the same answer as PhysicsWorld::sphereCast, bit for
// bit, with less of the broadphase walked.
//
// Bullet keeps the colliders that have stopped moving (almost all of a level) in a tree of their
// own and walks it from the top for every query, testing the sweep against most of its boxes.
// Here the leaves of that tree near the sweep are listed from its flat list, in the order the
// walk would meet them, and the list is kept for the sweeps of the next frames while they stay
// inside the region it was made for and the tree stands as it was. A cheap box test (with a
// margin, so it never turns away a leaf the walk would visit) leaves only the few the sweep
// comes near for the walk's own test; those go to the same narrow test in the walk's order, so
// ties go the same way. The tree of moving things is walked as Bullet walks it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace engine {

class ScenerySweep {
 public:
  ScenerySweep();
  ~ScenerySweep();
  ScenerySweep(const ScenerySweep&) = delete;
  ScenerySweep& operator=(const ScenerySweep&) = delete;

  // What physics.sphereCast(from, to, radius, layers) gives (world, metres).
  std::optional<PhysicsWorld::Hit> cast(PhysicsWorld& physics, Vec3 from, Vec3 to, float radius,
                                        uint32_t layers = PhysicsWorld::kAllSolid);

 private:
  struct Walk;  // the Bullet side, in scenery_sweep.cpp
  std::unique_ptr<Walk> walk_;
};

}  // namespace engine
