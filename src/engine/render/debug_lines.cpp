/*
 * Looks in the world first, so repeated calls share one list.
 */
#include "engine/render/debug_lines.h"

namespace engine {

DebugLines& DebugLines::of(World& world) {
  if (auto* d = world.findSystem<DebugLines>()) return *d;
  return world.addSystem(std::make_unique<DebugLines>());
}

}  // namespace engine
