#include "engine/vehicle/follow_camera.h"

#include <cmath>

#include "engine/core/world.h"

namespace engine {

void FollowCamera::reflect(ClassBuilder<FollowCamera>& c) {
  c.field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("lookHeight", &FollowCamera::lookHeight)
      .field("smoothing", &FollowCamera::smoothing);
}

void FollowCamera::lateUpdate() {
  GameObject* car = target.get();
  if (!car) return;
  Vec3 flatForward = car->forward();
  flatForward.y = 0;
  flatForward = normalized(flatForward);
  if (flatForward == Vec3::zero()) flatForward = Vec3::forward();
  Vec3 wanted = car->position() - flatForward * distance + Vec3::up() * height;
  // Real time, so the view still settles while the game is frozen behind a panel.
  float t = snapNext_ ? 1.0f : clamp01(world().time().unscaledDeltaTime() * smoothing);
  snapNext_ = false;
  Vec3 pos = lerp(gameObject().position(), wanted, t);
  gameObject().setPosition(pos);
  Vec3 aim = car->position() + Vec3::up() * lookHeight;
  gameObject().setRotation(Quat::lookRotation(aim - pos));
}

}  // namespace engine
