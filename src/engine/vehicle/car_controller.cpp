#include "engine/vehicle/car_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/same_bits.h"
#include "engine/core/world.h"
#include "engine/physics/physics_internal.h"
#include "engine/render/car_model.h"
#include "engine/vehicle/driving_controls.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;
// Below this many metres per second the car counts as standing: a held brake backs it up.
constexpr float kStandstill = 0.3f;
// The engine's pull fades over this many metres per second below the top speed, so the car
// settles at it instead of overshooting.
constexpr float kSpeedTaper = 1.0f;
constexpr int kWheels = 4;  // front left, front right, rear left, rear right
// Tyres sliding slower than this, in metres per second, are quiet (a car cornering briskly on
// grip drifts a little); the squeal is full from the second.
constexpr float kQuietSlide = 1.2f;
constexpr float kFullSquealSlide = 3.5f;

bool isFront(int wheel) {
  return wheel < 2;
}

// Casts the wheels' rays past the car's own body and through triggers. The rays of one physics
// step share one broadphase query of the region the four of them span, which keeps what it
// found of the settled scenery while the car stays near it (NearbySolids).
class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(const PhysicsWorld& physics, const btCollisionWorld& world,
                 const btDbvtBroadphase& broadphase, const btCollisionObject& chassis)
      : physics_(physics), world_(world), broadphase_(broadphase), chassis_(chassis) {}
  void setVehicle(const btRaycastVehicle* vehicle) { vehicle_ = vehicle; }

  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override {
    const int mask = queryMaskOf(PhysicsWorld::kAllSolid);
    if (vehicle_ && regionStep_ != physics_.stepsTaken() + 1) findCandidates(mask);
    RayHit hit;
    const bool found = vehicle_ && inRegion(from) && inRegion(to)
                           ? candidates_.closestHit(from, to, hit)
                           : closestRayHit(world_, from, to, mask, &chassis_, hit);
    if (!found) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(hit.object);
    if (!body || !body->hasContactResponse()) return nullptr;
    result.m_hitPointInWorld = from.lerp(to, hit.fraction);
    result.m_hitNormalInWorld = hit.normal;
    result.m_distFraction = hit.fraction;
    return const_cast<btRigidBody*>(body);
  }

 private:
  // The vehicle has placed every wheel for this step before it casts the first ray.
  void findCandidates(int mask) {
    regionStep_ = physics_.stepsTaken() + 1;
    lo_.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    hi_ = -lo_;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
      const btWheelInfo& w = vehicle_->getWheelInfo(i);
      const btVector3& top = w.m_raycastInfo.m_hardPointWS;
      const btVector3 bottom = top + w.m_raycastInfo.m_wheelDirectionWS *
                                         (w.getSuspensionRestLength() + w.m_wheelsRadius);
      lo_.setMin(top);
      lo_.setMin(bottom);
      hi_.setMax(top);
      hi_.setMax(bottom);
    }
    const btVector3 slack(0.01f, 0.01f, 0.01f);
    lo_ -= slack;
    hi_ += slack;
    nearby_.find(broadphase_, lo_, hi_, mask, &chassis_, found_);
    candidates_.prepare(found_, lo_, hi_);
  }
  bool inRegion(const btVector3& p) const {
    return p.x() >= lo_.x() && p.y() >= lo_.y() && p.z() >= lo_.z() && p.x() <= hi_.x() &&
           p.y() <= hi_.y() && p.z() <= hi_.z();
  }

  const PhysicsWorld& physics_;
  const btCollisionWorld& world_;
  const btDbvtBroadphase& broadphase_;
  const btCollisionObject& chassis_;
  const btRaycastVehicle* vehicle_ = nullptr;
  uint64_t regionStep_ = 0;  // 1 + the step the candidates were found for; 0 before any
  btVector3 lo_, hi_;
  NearbySolids nearby_;
  std::vector<const btCollisionObject*> found_;
  RegionSolids candidates_;
};

}  // namespace

struct CarController::Vehicle {
  PhysicsWorld* physics = nullptr;
  btRigidBody* body = nullptr;
  std::unique_ptr<WheelRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
};

CarController::CarController() = default;
CarController::~CarController() = default;

void CarController::reflect(ClassBuilder<CarController>& c) {
  c.field("controls", &CarController::controls)
      .field("engineForce", &CarController::engineForce)
      .field("topSpeed", &CarController::topSpeed)
      .field("reverseForce", &CarController::reverseForce)
      .field("reverseTopSpeed", &CarController::reverseTopSpeed)
      .field("brakeForce", &CarController::brakeForce)
      .field("handbrakeForce", &CarController::handbrakeForce)
      .field("coastForce", &CarController::coastForce)
      .field("driveWheels", &CarController::driveWheels)
      .field("maxSteerAngle", &CarController::maxSteerAngle)
      .field("steerAngleAtTopSpeed", &CarController::steerAngleAtTopSpeed)
      .field("steerRate", &CarController::steerRate)
      .field("wheelRadius", &CarController::wheelRadius)
      .field("track", &CarController::track)
      .field("frontAxle", &CarController::frontAxle)
      .field("rearAxle", &CarController::rearAxle)
      .field("suspensionRestLength", &CarController::suspensionRestLength)
      .field("suspensionTravel", &CarController::suspensionTravel)
      .field("suspensionStiffness", &CarController::suspensionStiffness)
      .field("compressionDamping", &CarController::compressionDamping)
      .field("reboundDamping", &CarController::reboundDamping)
      .field("tyreGrip", &CarController::tyreGrip)
      .field("rollInfluence", &CarController::rollInfluence)
      .field("wheelFrontLeft", &CarController::wheelFrontLeft)
      .field("wheelFrontRight", &CarController::wheelFrontRight)
      .field("wheelRearLeft", &CarController::wheelRearLeft)
      .field("wheelRearRight", &CarController::wheelRearRight);
}

Rigidbody* CarController::body() const {
  if (Rigidbody* rb = body_.get(); rb && !rb->destroying()) return rb;
  body_ = gameObject().findComponent<Rigidbody>();
  return body_.get();
}

float CarController::forwardSpeed() const {
  const Rigidbody* rb = body();
  return rb ? dot(rb->velocity(), gameObject().forward()) : 0.0f;
}

float CarController::speed() const {
  const Rigidbody* rb = body();
  if (!rb) return 0.0f;
  // Along the road only: after each step the suspension has just pushed the body up by the
  // next step's worth of gravity, so the vertical part says nothing about the car's motion.
  Vec3 v = rb->velocity();
  float ahead = dot(v, gameObject().forward()), across = dot(v, gameObject().right());
  return std::sqrt(ahead * ahead + across * across);
}

bool CarController::driving() const {
  return vehicle_ != nullptr;
}

int CarController::wheelsOnGround() const {
  if (!vehicle_) return 0;
  int n = 0;
  for (int i = 0; i < kWheels; ++i)
    n += vehicle_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
  return n;
}

Vec3 CarController::mountPoint(int wheel) const {
  // Mounted so that, with each wheel carrying a quarter of the car, the suspension settles
  // with the wheels' bottoms at the origin's height.
  const float sag = suspensionStiffness > 0 ? kGravity / (4 * suspensionStiffness) : 0;
  const float y = wheelRadius + std::max(0.0f, suspensionRestLength - sag);
  const float x = (wheel % 2 == 0 ? -0.5f : 0.5f) * track;
  return {x, y, isFront(wheel) ? frontAxle : rearAxle};
}

void CarController::start() {
  const Quat inv = gameObject().rotation().conjugate();
  Ref<GameObject>* wheels[kWheels] = {&wheelFrontLeft, &wheelFrontRight, &wheelRearLeft,
                                      &wheelRearRight};
  for (int i = 0; i < kWheels; ++i)
    if (GameObject* w = wheels[i]->get()) wheelRest_[i] = inv * w->rotation();
  frontDriven_ = driveWheels != DriveWheels::Rear;
  rearDriven_ = driveWheels != DriveWheels::Front;
  if (!controls.id() && !warnedNoControls_) {
    warnedNoControls_ = true;
    world().log().warning("CarController on '" + gameObject().path() +
                          "': no controls are set, so the car takes no input");
  }
}

void CarController::onDisable() {
  dropVehicle();
  steerAngle_ = 0;
  reversing_ = false;
  braking_ = false;
  if (!gameObject().destroying()) showLamps();
  command_ = {};
  engineLoad_ = 0;
  tyreSlide_ = 0;
}

void CarController::dropVehicle() {
  if (!vehicle_) return;
  detachAction(*vehicle_->physics, vehicle_->vehicle.get());
  vehicle_.reset();
}

bool CarController::ensureVehicle() {
  Rigidbody* rb = body();
  if (!rb || !rb->isActiveAndEnabled() || rb->isKinematic) {
    if (!warnedNoBody_) {
      warnedNoBody_ = true;
      world().log().error("CarController on '" + gameObject().path() +
                          "' needs a dynamic Rigidbody on the same object");
    }
    dropVehicle();
    return false;
  }
  PhysicsWorld& physics = vehicle_ ? *vehicle_->physics : PhysicsWorld::of(world());
  physics.flushPending();
  btRigidBody* body = bulletBodyOf(*rb);
  if (vehicle_ && (vehicle_->body != body || !actionAttached(physics, vehicle_->vehicle.get())))
    dropVehicle();
  if (!body) return false;
  if (!vehicle_) {
    auto v = std::make_unique<Vehicle>();
    v->physics = &physics;
    v->body = body;
    PhysicsState& state = physicsStateOf(physics);
    v->raycaster =
        std::make_unique<WheelRaycaster>(physics, state.dynamics, state.broadphase, *body);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = suspensionStiffness;
    tuning.m_suspensionCompression = compressionDamping;
    tuning.m_suspensionDamping = reboundDamping;
    tuning.m_maxSuspensionTravelCm = suspensionTravel * 100;
    tuning.m_frictionSlip = tyreGrip;
    // Per wheel; generous, so a hard landing is caught rather than bottoming out.
    tuning.m_maxSuspensionForce = rb->mass * kGravity * 4;
    v->vehicle = std::make_unique<btRaycastVehicle>(tuning, body, v->raycaster.get());
    v->vehicle->setCoordinateSystem(0, 1, 2);
    for (int i = 0; i < kWheels; ++i) {
      btWheelInfo& w = v->vehicle->addWheel(toBullet(mountPoint(i) - rb->centerOfMass),
                                            btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                            suspensionRestLength, wheelRadius, tuning, isFront(i));
      w.m_rollInfluence = rollInfluence;
    }
    v->raycaster->setVehicle(v->vehicle.get());
    attachAction(physics, *rb, v->vehicle.get());
    vehicle_ = std::move(v);
  }
  // A car under control never falls asleep, whatever its body says.
  if (body->getActivationState() != DISABLE_DEACTIVATION)
    body->forceActivationState(DISABLE_DEACTIVATION);
  return true;
}

void CarController::fixedUpdate() {
  if (!ensureVehicle()) return;
  const DrivingControls* panel = controls.get();
  command_ = panel ? panel->command() : DriveCommand{};
  if (commandFilter) command_ = commandFilter(command_);
  const float dt = GameTime::kFixedStep;
  const float v = forwardSpeed();
  const float ahead = std::clamp(command_.throttle, 0.0f, 1.0f);
  const float back = std::clamp(std::max(command_.brake, -command_.throttle), 0.0f, 1.0f);
  if (v < -kStandstill || (v <= kStandstill && back > 0 && !(ahead > 0)))
    reversing_ = true;
  else if (v > kStandstill || ahead > 0)
    reversing_ = false;

  float engine = 0;  // newtons over the driven wheels; negative backs up
  float brakes = 0;  // newtons over all wheels
  braking_ = (back > 0 && v > kStandstill) || (ahead > 0 && v < -kStandstill);
  if (back > 0) {
    if (v > kStandstill)
      brakes = brakeForce * back;
    else
      engine = -reverseForce * back * clamp01((reverseTopSpeed + v) / kSpeedTaper);
  } else if (ahead > 0) {
    if (v < -kStandstill)
      brakes = brakeForce * ahead;
    else
      engine = engineForce * ahead * clamp01((topSpeed - v) / kSpeedTaper);
  } else {
    brakes = coastForce;
  }
  const float fullForce = engine > 0 ? engineForce : reverseForce;
  engineLoad_ = fullForce > 0 ? clamp01(std::fabs(engine) / fullForce) : 0.0f;

  const int driven = (frontDriven_ ? 2 : 0) + (rearDriven_ ? 2 : 0);
  btRaycastVehicle& car = *vehicle_->vehicle;
  for (int i = 0; i < kWheels; ++i) {
    const bool isDriven = isFront(i) ? frontDriven_ : rearDriven_;
    float force = isDriven ? engine / static_cast<float>(driven) : 0.0f;
    // Bullet's brake is the most impulse a wheel's rolling friction may apply in one step.
    float brake = brakes / kWheels * dt;
    if (command_.handbrake && !isFront(i)) {
      force = 0;
      brake += handbrakeForce / 2 * dt;
    }
    car.applyEngineForce(force, i);
    car.setBrake(brake, i);
  }

  const float atSpeed = topSpeed > 0 ? clamp01(std::fabs(v) / topSpeed) : 0.0f;
  const float lock = maxSteerAngle + (steerAngleAtTopSpeed - maxSteerAngle) * atSpeed;
  const float wanted = std::clamp(command_.steer, -1.0f, 1.0f) * lock;
  const float turn = steerRate * dt;
  steerAngle_ += std::clamp(wanted - steerAngle_, -turn, turn);
  for (int i = 0; i < 2; ++i) car.setSteeringValue(steerAngle_ * kDegToRad, i);
}

// How fast the tyres slide across the road, m/s: the worst wheel on the ground, sideways
// (its contact patch moving along its axle) or, for a wheel the handbrake holds, along the road.
float CarController::slideOfWheels() const {
  const btRigidBody& body = *vehicle_->body;
  float worst = 0;
  for (int i = 0; i < kWheels; ++i) {
    const btWheelInfo& w = vehicle_->vehicle->getWheelInfo(i);
    if (!w.m_raycastInfo.m_isInContact) continue;
    const btVector3 v = body.getVelocityInLocalPoint(w.m_raycastInfo.m_contactPointWS -
                                                     body.getCenterOfMassPosition());
    // The wheel's own axle, turned with the steering (the car's x axis in the wheel's pose).
    const btVector3 axle = w.m_worldTransform.getBasis().getColumn(0);
    float slide = std::fabs(v.dot(axle));
    if (command_.handbrake && !isFront(i)) slide = std::max(slide, v.length());
    worst = std::max(worst, slide);
  }
  return worst;
}

void CarController::update() {
  if (!vehicle_ || !controls.id()) return;
  tyreSlide_ = slideOfWheels();
  // Frozen behind a panel, the car stands and its engine idles.
  const bool frozen = !(world().time().timeScale() > 0);
  const float squeal = clamp01((tyreSlide_ - kQuietSlide) / (kFullSquealSlide - kQuietSlide));
  const Audio audio = Audio::of(world());
  audio.engineNote(frozen ? 0.0f : speed(), frozen ? 0.0f : engineLoad_);
  audio.squeal(frozen ? 0.0f : squeal);
}

void CarController::onCollisionEnter(const Collision& collision) {
  if (controls.id()) Audio::of(world()).thump(collision.impactSpeed);
}

void CarController::showLamps() {
  if (auto* model = gameObject().findComponent<CarModel>()) model->setLamps(braking_, reversing_);
}

void CarController::lateUpdate() {
  if (!vehicle_) return;
  showLamps();
  GameObject* wheels[kWheels] = {wheelFrontLeft.get(), wheelFrontRight.get(), wheelRearLeft.get(),
                                 wheelRearRight.get()};
  const GameObject& car = gameObject();
  for (int i = 0; i < kWheels; ++i) {
    if (!wheels[i]) continue;
    const btWheelInfo& info = vehicle_->vehicle->getWheelInfo(i);
    Vec3 centre = mountPoint(i) - Vec3::up() * info.m_raycastInfo.m_suspensionLength;
    // Spun about the axle, then steered about the car's up axis; each turn is worked out
    // again only when its angle has changed (compared bit for bit).
    WheelTurn& turn = wheelTurn_[i];
    static_assert(std::is_same_v<btScalar, float>, "the turns keep the vehicle's angles as floats");
    const float steering = info.m_steering, rotation = info.m_rotation;
    if (!turn.known || !sameBits(steering, turn.steering)) {
      turn.steering = steering;
      turn.steer = Quat::angleAxis(steering * kRadToDeg, Vec3::up());
    }
    if (!turn.known || !sameBits(rotation, turn.rotation)) {
      turn.rotation = rotation;
      const float spin = fmodOf(rotation, 2 * 3.14159265f) * kRadToDeg;
      turn.spin = Quat::angleAxis(spin, Vec3::right());
    }
    turn.known = true;
    Quat pose = turn.steer * turn.spin;
    if (wheels[i]->parent() == &car && car.localScale() == Vec3::one()) {
      // A wheel model on the car itself (the usual case) is placed in the car's own axes.
      wheels[i]->setLocalPosition(centre);
      wheels[i]->setLocalRotation(pose * wheelRest_[i]);
    } else {
      const Quat turn = car.rotation();
      wheels[i]->setPosition(car.position() + turn * centre);
      wheels[i]->setRotation(turn * pose * wheelRest_[i]);
    }
  }
}

}  // namespace engine
