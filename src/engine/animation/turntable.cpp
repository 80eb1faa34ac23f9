/*
 * Adds a small turn to the object's current local rotation each frame: at 18 degrees per second, a
 * 0.5 s frame adds 9.
 */
#include "engine/animation/turntable.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

void Turntable::reflect(ClassBuilder<Turntable>& c) {
  c.field("degreesPerSecond", &Turntable::degreesPerSecond);
}

void Turntable::update() {
  const float turn = degreesPerSecond * world().time().unscaledDeltaTime();
  GameObject& o = gameObject();
  o.setLocalRotation(o.localRotation() * Quat::angleAxis(turn, Vec3::up()));
}

}  // namespace engine
