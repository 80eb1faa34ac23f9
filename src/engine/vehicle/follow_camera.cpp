#include "engine/vehicle/follow_camera.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/settings/settings.h"
#include "engine/vehicle/car_controller.h"

namespace engine {
namespace {

// Backing up faster than this, in metres per second, turns the view round; driving forward
// faster than kForwardAgain turns it back. Between the two the view stays as it is, so a car
// that stops does not swing the view about.
constexpr float kReversing = 0.5f;
constexpr float kForwardAgain = 0.5f;
// The steepest place the camera climbs to over the car when its way is blocked, degrees.
constexpr float kSteepest = 84.0f;
constexpr int kClimbSteps = 6;

// Yaw 0 looks along +Z; positive yaw turns towards +X (docs/conventions.md).
Vec3 flatDirection(float yawDegrees) {
  const float r = yawDegrees * kDegToRad;
  return {std::sin(r), 0, std::cos(r)};
}

float yawOf(Vec3 flat) {
  return std::atan2(flat.x, flat.z) * kRadToDeg;
}

const std::vector<std::string>& viewNames() {
  static const std::vector<std::string> names{"follow", "high", "bumper"};
  return names;
}

}  // namespace

const char* cameraViewName(CameraView view) {
  switch (view) {
    case CameraView::High:
      return "high";
    case CameraView::Bumper:
      return "bumper";
    case CameraView::Follow:
      break;
  }
  return "follow";
}

bool parseCameraView(const std::string& name, CameraView& view) {
  for (CameraView v : {CameraView::Follow, CameraView::High, CameraView::Bumper}) {
    if (name == cameraViewName(v)) {
      view = v;
      return true;
    }
  }
  return false;
}

void FollowCamera::reflect(ClassBuilder<FollowCamera>& c) {
  c.field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("lookHeight", &FollowCamera::lookHeight)
      .field("smoothing", &FollowCamera::smoothing)
      .field("minDistance", &FollowCamera::minDistance)
      .field("reverseHeight", &FollowCamera::reverseHeight)
      .field("wallMargin", &FollowCamera::wallMargin)
      .field("highDistance", &FollowCamera::highDistance)
      .field("highHeight", &FollowCamera::highHeight)
      .field("bumperHeight", &FollowCamera::bumperHeight)
      .field("bumperAhead", &FollowCamera::bumperAhead)
      .field("roofClearance", &FollowCamera::roofClearance)
      .operation("nextView", &FollowCamera::nextView);
}

void FollowCamera::start() {
  Settings& settings = Settings::of(world());
  settings.defineChoice(kSetting, "follow", viewNames());
  CameraView v;
  if (parseCameraView(settings.get(kSetting), v)) view_ = v;
}

void FollowCamera::setView(CameraView view) {
  view_ = view;
  Settings& settings = Settings::of(world());
  settings.defineChoice(kSetting, "follow", viewNames());
  settings.set(kSetting, cameraViewName(view));
}

void FollowCamera::shake(float seconds, float metres) {
  if (!(seconds > 0) || !(metres > 0)) return;
  const float size = std::min(metres, wallMargin * 0.5f);
  if (shakeLeft_ > 0 && shakeSize_ * shakeLeft_ / shakeLength_ >= size) return;
  shakeLength_ = shakeLeft_ = seconds;
  shakeSize_ = size;
  shakeTime_ = 0;
}

Vec3 FollowCamera::shakeOffset() {
  if (shakeLeft_ <= 0) return Vec3::zero();
  const float dt = world().time().unscaledDeltaTime();
  shakeTime_ += dt;
  shakeLeft_ = std::max(0.0f, shakeLeft_ - dt);
  const float fade = shakeLength_ > 0 ? shakeLeft_ / shakeLength_ : 0;
  // Two unrelated frequencies per axis, so it trembles rather than swings.
  const float t = shakeTime_;
  return Vec3{std::sin(t * 71.0f) + 0.5f * std::sin(t * 113.0f),
              std::sin(t * 89.0f + 1.3f) * 0.6f, std::sin(t * 97.0f + 2.1f)} *
         (shakeSize_ * fade * 0.66f);
}

void FollowCamera::nextView() {
  switch (view_) {
    case CameraView::Follow:
      setView(CameraView::High);
      break;
    case CameraView::High:
      setView(CameraView::Bumper);
      break;
    case CameraView::Bumper:
      setView(CameraView::Follow);
      break;
  }
}

void FollowCamera::measureTarget(GameObject& car) {
  // The car's extent in its own axes, from its solid box colliders (the cars are boxes).
  float halfLength = 0, halfWidth = 0, roof = 0;
  const Mat4& toCar = car.worldToLocal();
  const Vec3 scale = car.lossyScale();
  std::function<void(GameObject&)> visit = [&](GameObject& o) {
    for (const auto& comp : o.components()) {
      const auto* col = comp->as<Collider>();
      if (!col || col->isTrigger || col->shape != Collider::Shape::Box) continue;
      for (int corner = 0; corner < 8; ++corner) {
        const Vec3 local{col->center.x + ((corner & 1) ? 0.5f : -0.5f) * col->size.x,
                         col->center.y + ((corner & 2) ? 0.5f : -0.5f) * col->size.y,
                         col->center.z + ((corner & 4) ? 0.5f : -0.5f) * col->size.z};
        Vec3 p = toCar.transformPoint(o.localToWorld().transformPoint(local));
        p = {p.x * scale.x, p.y * scale.y, p.z * scale.z};  // back to metres
        halfLength = std::max(halfLength, std::fabs(p.z));
        halfWidth = std::max(halfWidth, std::fabs(p.x));
        roof = std::max(roof, p.y);
      }
    }
    for (GameObject* child : o.children()) visit(*child);
  };
  visit(car);
  if (halfLength > 0) {
    halfLength_ = halfLength;
    halfWidth_ = halfWidth;
    roof_ = roof;
  }
}

bool FollowCamera::overCar(Vec3 p, float margin) const {
  // In the car's own axes, in metres: the offset turned back by its rotation (a car is scaled,
  // never sheared), without inverting its whole matrix, which changes at every step.
  const Vec3 local = target->rotation().conjugate() * (p - target->position());
  return std::fabs(local.x) < halfWidth_ + margin && std::fabs(local.z) < halfLength_ + margin &&
         local.y < roof_ + roofClearance;
}

Vec3 FollowCamera::clearOfScenery(Vec3 aim, Vec3 wanted, Vec3 carPos, float carMargin) {
  Vec3 best = wanted;
  if (physics_ && wallMargin > 0) {
    // The car itself is a dynamic body and the cast starts inside it, so only scenery that does
    // not move by physics is cast against; the car is kept clear of below.
    const uint32_t layers = PhysicsWorld::kStatic | PhysicsWorld::kKinematic;
    const Vec3 off = wanted - aim;
    const float reach = length(off);
    auto hit =
        reach > 1e-4f ? sweep_.cast(*physics_, aim, wanted, wallMargin, layers) : std::nullopt;
    if (hit) best = aim + off / reach * hit->distance;
    // In front of the obstacle is good enough unless that is in or on the car: then climb over
    // the car, keeping the distance, to the first place from which the car can be seen.
    if (hit && overCar(best, carMargin)) {
      float bestReach = hit->distance;
      Vec3 flat{off.x, 0, off.z};
      const float flatLen = length(flat);
      flat = flatLen > 1e-4f ? flat / flatLen : Vec3::zero();
      const float from = std::atan2(off.y, flatLen);
      for (int k = 1; k <= kClimbSteps; ++k) {
        const float el = from + (kSteepest * kDegToRad - from) * static_cast<float>(k) / kClimbSteps;
        const Vec3 cand = aim + flat * (std::cos(el) * reach) + Vec3::up() * (std::sin(el) * reach);
        auto h = sweep_.cast(*physics_, aim, cand, wallMargin, layers);
        if (!h && !overCar(cand, carMargin)) {
          best = cand;
          break;
        }
        const float got = h ? h->distance : reach;
        if (got > bestReach + 0.25f) {
          bestReach = got;
          best = aim + normalized(cand - aim) * got;
        }
      }
    }
  }
  // Never inside the car or resting on it: a place over its footprint keeps above its roof.
  if (overCar(best, carMargin)) best.y = std::max(best.y, carPos.y + roof_ + roofClearance);
  return best;
}

void FollowCamera::lateUpdate() {
  if (world().input().action(Action::Camera).pressed) nextView();
  GameObject* car = target.get();
  if (!car) return;
  // The car as it is drawn this frame (between its physics steps), so it holds still in the
  // view instead of shimmering against it.
  Vec3 carPos;
  Quat carRot;
  world().motion().drawnPose(*car, carPos, carRot);
  Vec3 flatForward = carRot * Vec3::forward();
  flatForward.y = 0;
  flatForward = normalized(flatForward);
  if (flatForward == Vec3::zero()) flatForward = Vec3::forward();

  if (targetSeen_ != car->id()) {
    targetSeen_ = car->id();
    targetCar_ = car->findComponent<CarController>();
    measureTarget(*car);
  }
  float speed = 0;
  if (const CarController* cc = targetCar_.get()) {
    speed = cc->forwardSpeed();
  } else if (float dt = world().time().deltaTime(); !snapNext_ && dt > 0) {
    speed = dot(carPos - lastTargetPosition_, flatForward) / dt;
  }
  lastTargetPosition_ = carPos;
  if (snapNext_) backwards_ = false;
  if (speed < -kReversing) backwards_ = true;
  if (speed > kForwardAgain) backwards_ = false;

  // Real time, so the view still settles while the game is frozen behind a panel.
  const float ease = snapNext_ ? 1.0f : clamp01(world().time().unscaledDeltaTime() * smoothing);
  const float wantYaw = yawOf(flatForward) + (backwards_ ? 180.0f : 0.0f);
  yaw_ = snapNext_ ? wantYaw : yaw_ + wrapDegrees(wantYaw - yaw_) * ease;
  const Vec3 along = flatDirection(yaw_);
  extraHeight_ += ((backwards_ ? reverseHeight : 0.0f) - extraHeight_) * ease;
  if (!physics_) physics_ = world().findSystem<PhysicsWorld>();

  const Vec3 aim = carPos + Vec3::up() * lookHeight;
  if (view_ == CameraView::Bumper) {
    // Fixed to the car, so it turns round at once rather than sweeping past the car's side.
    const Vec3 ahead = backwards_ ? -flatForward : flatForward;
    Vec3 pos = carPos + ahead * (halfLength_ + bumperAhead);
    pos.y = carPos.y + bumperHeight;
    pos = clearOfScenery(aim, pos, carPos, 0.1f) + shakeOffset();
    free_ = pos;
    snapNext_ = false;
    gameObject().setPosition(pos);
    const Vec3 look = pos.y > carPos.y + roof_ ? aim + ahead * 6.0f - pos : ahead;
    gameObject().setRotation(Quat::lookRotation(look + Vec3::up() * -0.05f));
    return;
  }

  const float back = view_ == CameraView::High ? highDistance : distance;
  const float up = view_ == CameraView::High ? highHeight : height + extraHeight_;
  const Vec3 wanted = carPos - along * back + Vec3::up() * up;
  free_ = snapNext_ ? wanted : lerp(free_, wanted, ease);
  snapNext_ = false;

  Vec3 across{free_.x - carPos.x, 0, free_.z - carPos.z};
  const float apart = length(across);
  const float closest = view_ == CameraView::High ? std::min(minDistance, highDistance) : minDistance;
  if (apart < closest) {
    const Vec3 away = apart > 1e-4f ? across / apart : -along;
    free_.x = carPos.x + away.x * closest;
    free_.z = carPos.z + away.z * closest;
  }

  const Vec3 pos = clearOfScenery(aim, free_, carPos, wallMargin + 0.2f) + shakeOffset();
  gameObject().setPosition(pos);
  gameObject().setRotation(Quat::lookRotation(aim - pos));
}

}  // namespace engine
