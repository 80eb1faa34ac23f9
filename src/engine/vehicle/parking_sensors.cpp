#include "engine/vehicle/parking_sensors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/settings/settings.h"
#include "engine/vehicle/aids_cadence.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/driving_controls.h"
#include "engine/vehicle/nearby_obstacles.h"

namespace engine {
namespace {

constexpr float kCornerTurn = 40;     // degrees outwards
constexpr float kFarInterval = 0.9f;  // seconds between beeps at the edge of the range
constexpr float kNearInterval = 0.12f;

Vec2 heading(float degreesRight, float forwards) {
  const float a = degreesRight * kDegToRad;
  return {std::sin(a), forwards * std::cos(a)};
}

}  // namespace

int sensorIndex(std::string_view name) {
  for (int i = 0; i < kSensorCount; ++i)
    if (name == kSensorNames[static_cast<size_t>(i)]) return i;
  return -1;
}

std::array<SensorMount, kSensorCount> sensorMounts(const CarFootprint& car) {
  const float middle = (car.left + car.right) / 2;
  const float halfWidth = (car.right - car.left) / 2;
  std::array<SensorMount, kSensorCount> m;
  // Left to right across each bumper: corner, centre, centre, corner.
  const float across[4] = {-0.8f, -0.3f, 0.3f, 0.8f};
  // Where they look is the same for every car: worked out once.
  static const std::array<Vec2, kSensorCount> axes = [] {
    const float turn[4] = {-kCornerTurn, 0, 0, kCornerTurn};
    std::array<Vec2, kSensorCount> a;
    for (size_t i = 0; i < 4; ++i) {
      a[i] = heading(turn[i], 1);
      a[i + 4] = heading(turn[i], -1);
    }
    return a;
  }();
  for (size_t i = 0; i < 4; ++i) {
    const float x = middle + across[i] * halfWidth;
    m[i] = {{x, car.front}, axes[i]};
    m[i + 4] = {{x, car.back}, axes[i + 4]};
  }
  return m;
}

SensorReadings readSensors(const CarFootprint& car, const std::vector<GroundOutline>& obstacles) {
  SensorReadings out{};
  const auto mounts = sensorMounts(car);
  // What lies wholly outside the rectangle the sensors see into is out of every one's range
  // (a little generous, so that rounding never passes over a reading at its edge).
  Vec2 lo, hi;
  sensorBounds(car, lo, hi);
  // Each cone's two edges as lines through its sensor, by the normals that point out of the
  // cone: an obstacle wholly beyond either line is out of its sight.
  static const float kOutCos = std::cos((kSensorHalfAngle + 90) * kDegToRad),
                     kOutSin = std::sin((kSensorHalfAngle + 90) * kDegToRad);
  std::array<std::array<Vec2, 2>, kSensorCount> outOfCone;
  for (size_t i = 0; i < mounts.size(); ++i) {
    const Vec2 a = mounts[i].axis;
    outOfCone[i] = {Vec2{a.x * kOutCos - a.y * kOutSin, a.x * kOutSin + a.y * kOutCos},
                    Vec2{a.x * kOutCos + a.y * kOutSin, -a.x * kOutSin + a.y * kOutCos}};
  }
  for (const GroundOutline& o : obstacles) {
    if (!boxMeets(o, lo, hi, 1e-3f)) continue;
    // The circle round the obstacle, to pass over the sensors it cannot reach.
    Vec2 centre{0, 0};
    for (Vec2 p : o.points) centre = centre + p;
    centre = centre * (1.0f / static_cast<float>(o.points.size()));
    float radius2 = 0;
    for (Vec2 p : o.points) {
      const Vec2 d = p - centre;
      radius2 = std::max(radius2, d.x * d.x + d.y * d.y);
    }
    const float radius = std::sqrt(radius2) + o.radius;
    const float beyond = radius * 1.0001f + 1e-4f;  // generous, as below
    for (size_t i = 0; i < mounts.size(); ++i) {
      const Vec2 d = centre - mounts[i].position;
      const float ahead = d.x * mounts[i].axis.x + d.y * mounts[i].axis.y;
      // Wholly behind the sensor, or too far: squared distances, and bounds a little generous
      // so that rounding never passes over a reading.
      if (ahead < -(radius * 1.0001f + 1e-4f)) continue;
      const float reach = std::min(kSensorRange, out[i] ? *out[i] : kSensorRange) + radius;
      const float sure = reach * 1.0001f + 1e-4f;
      if (d.x * d.x + d.y * d.y > sure * sure) continue;
      if (d.x * outOfCone[i][0].x + d.y * outOfCone[i][0].y > beyond ||
          d.x * outOfCone[i][1].x + d.y * outOfCone[i][1].y > beyond)
        continue;
      if (auto dist = nearestInSector(mounts[i].position, mounts[i].axis, kSensorHalfAngle,
                                      kSensorRange, o);
          dist && (!out[i] || *dist < *out[i]))
        out[i] = dist;
    }
  }
  return out;
}

void sensorBounds(const CarFootprint& car, Vec2& lo, Vec2& hi) {
  lo = {car.left - kSensorRange, car.back - kSensorRange};
  hi = {car.right + kSensorRange, car.front + kSensorRange};
}

std::optional<float> beepInterval(std::optional<float> nearest) {
  if (!nearest || *nearest > kSensorRange) return std::nullopt;
  if (*nearest < kSteadyToneBelow) return 0.0f;
  const float share = (*nearest - kSteadyToneBelow) / (kSensorRange - kSteadyToneBelow);
  return kNearInterval + (kFarInterval - kNearInterval) * share;
}

void ParkingSensors::start() {
  Settings::of(world()).defineBool(kSetting, true);
}

void ParkingSensors::lateUpdate() {
  const bool wasActive = active_;
  active_ = false;
  beeping_.reset();
  if (!setting_.on(Settings::of(world()))) return readings_.fill(std::nullopt);
  const CarController* car = gameObject().findComponent<CarController>();
  const DrivingControls* controls = car ? car->controls.get() : nullptr;
  if (!car || !car->driving() || !controls || !controls->isActiveAndEnabled())
    return readings_.fill(std::nullopt);

  // The readings are taken again on the aids' beat, with the guide lines'.
  const uint64_t step = PhysicsWorld::of(world()).stepsTaken();
  if (!wasActive || aidsBeatOf(step) != aidsBeatOf(readAtStep_)) {
    readAtStep_ = step;
    const CarFootprint footprint = footprintOf(*car);
    const GroundFrame frame = GroundFrame::of(gameObject().position(), gameObject().forward());
    Vec2 lo, hi;
    sensorBounds(footprint, lo, hi);
    readings_ = readSensors(footprint, NearbyObstacles::of(world()).around(
                                           world(), gameObject().findComponent<Rigidbody>(), frame,
                                           lo, hi, footprint.bottom, footprint.top));
  }
  active_ = true;

  if (!(world().time().timeScale() > 0)) return;
  const bool rear = car->reversing();
  if (!rear && std::fabs(car->forwardSpeed()) >= kCreepSpeed) return;
  std::optional<float> nearest;
  for (int i = 0; i < kSensorCount; ++i)
    if (isFrontSensor(i) != rear && readings_[static_cast<size_t>(i)] &&
        (!nearest || *readings_[static_cast<size_t>(i)] < *nearest))
      nearest = readings_[static_cast<size_t>(i)];
  beeping_ = beepInterval(nearest);
  if (beeping_) Audio::of(world()).parkingBeep(*beeping_);
}

}  // namespace engine
