#include "engine/render/ground_markings.h"

namespace engine {

GroundMarkings& GroundMarkings::of(World& world) {
  if (auto* m = world.findSystem<GroundMarkings>()) return *m;
  return world.addSystem(std::make_unique<GroundMarkings>());
}

}  // namespace engine
