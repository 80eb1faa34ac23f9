#include "engine/vehicle/follow_camera.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/vehicle/car_controller.h"

namespace engine {
namespace {

// Backing up faster than this, in metres per second, raises the camera.
constexpr float kReversing = 0.5f;

}  // namespace

void FollowCamera::reflect(ClassBuilder<FollowCamera>& c) {
  c.field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("lookHeight", &FollowCamera::lookHeight)
      .field("smoothing", &FollowCamera::smoothing)
      .field("minDistance", &FollowCamera::minDistance)
      .field("reverseHeight", &FollowCamera::reverseHeight)
      .field("wallMargin", &FollowCamera::wallMargin);
}

void FollowCamera::lateUpdate() {
  GameObject* car = target.get();
  if (!car) return;
  const Vec3 carPos = car->position();
  Vec3 flatForward = car->forward();
  flatForward.y = 0;
  flatForward = normalized(flatForward);
  if (flatForward == Vec3::zero()) flatForward = Vec3::forward();

  if (targetSeen_ != car->id()) {
    targetSeen_ = car->id();
    targetCar_ = car->findComponent<CarController>();
  }
  bool reversing = false;
  if (const CarController* cc = targetCar_.get()) {
    reversing = cc->forwardSpeed() < -kReversing;
  } else if (float dt = world().time().deltaTime(); !snapNext_ && dt > 0) {
    reversing = dot(carPos - lastTargetPosition_, flatForward) / dt < -kReversing;
  }
  lastTargetPosition_ = carPos;

  // Real time, so the view still settles while the game is frozen behind a panel.
  const float ease = snapNext_ ? 1.0f : clamp01(world().time().unscaledDeltaTime() * smoothing);
  extraHeight_ += ((reversing ? reverseHeight : 0.0f) - extraHeight_) * ease;
  const Vec3 wanted = carPos - flatForward * distance + Vec3::up() * (height + extraHeight_);
  Vec3 pos = lerp(gameObject().position(), wanted, ease);
  snapNext_ = false;

  Vec3 across{pos.x - carPos.x, 0, pos.z - carPos.z};
  const float apart = length(across);
  if (apart < minDistance) {
    Vec3 away = apart > 1e-4f ? across / apart : -flatForward;
    pos.x = carPos.x + away.x * minDistance;
    pos.z = carPos.z + away.z * minDistance;
  }

  const Vec3 aim = carPos + Vec3::up() * lookHeight;
  if (!physics_) physics_ = world().findSystem<PhysicsWorld>();
  if (physics_ && wallMargin > 0) {
    if (auto hit = physics_->sphereCast(aim, pos, wallMargin, PhysicsWorld::kStatic))
      pos = aim + normalized(pos - aim) * hit->distance;
  }
  gameObject().setPosition(pos);
  gameObject().setRotation(Quat::lookRotation(aim - pos));
}

}  // namespace engine
