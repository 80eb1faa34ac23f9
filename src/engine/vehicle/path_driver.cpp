#include "engine/vehicle/path_driver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/vehicle/car_controller.h"

namespace engine {
namespace {

// Below this many metres per second the car counts as standing (as CarController counts it):
// a brake held there backs it up instead, so the driver lets go of the pedals.
constexpr float kStandstill = 0.3f;
// Look-ahead: metres at a standstill, plus this many seconds of travel.
constexpr float kLookAhead = 2.2f;
constexpr float kLookAheadPerSpeed = 0.45f;
// Sideways grip the driver allows itself in a turn, metres per second squared.
constexpr float kTurnGrip = 2.5f;
// How hard it plans to slow for the last point, and how hard the brakes really stop the car
// (every car brakes at 8 m/s^2 or more on full brake), metres per second squared.
constexpr float kPlannedSlowing = 2.0f;
constexpr float kFullBraking = 6.0f;
// The least speed it drives at while short of the last point, so it never stalls on the way.
constexpr float kCreep = 0.7f;
// Metres closer to the end that count as getting on.
constexpr float kProgress = 0.2f;
// Points closer together than this are one point.
constexpr float kSamePoint = 0.05f;

float dot2(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}
float length2(Vec2 v) {
  return std::sqrt(dot2(v, v));
}

}  // namespace

CarGeometry CarGeometry::of(const CarController& car) {
  CarGeometry g;
  g.frontAxle = car.frontAxle;
  g.rearAxle = car.rearAxle;
  g.maxSteerAngle = car.maxSteerAngle;
  g.steerAngleAtTopSpeed = car.steerAngleAtTopSpeed;
  g.topSpeed = car.topSpeed;
  g.reverseTopSpeed = car.reverseTopSpeed;
  return g;
}

PathDriver::PathDriver(Vec2 start, std::vector<Vec2> points, DriveDirection direction,
                       CarGeometry car, DriverSettings settings)
    : direction_(direction), car_(car), settings_(settings) {
  path_.push_back(start);
  for (Vec2 p : points)
    if (length2(p - path_.back()) > kSamePoint) path_.push_back(p);
  // Already there: nothing to drive, only to stand still.
  if (path_.size() < 2) {
    path_.push_back(start);
    state_ = settings_.stopAtEnd ? State::Stopping : State::Arrived;
  }
  remaining_ = remainingFrom(start);
  best_ = remaining_;
}

float PathDriver::remainingFrom(Vec2 centre) const {
  const Vec2 a = path_[segment_], b = path_[segment_ + 1];
  const float len = length2(b - a);
  if (!(len > 0)) return 0;
  // Unclamped: behind the leg's start counts as farther, past the last point as negative.
  const float t = dot2(centre - a, b - a) / (len * len);
  float left = (1 - t) * len;
  for (size_t i = segment_ + 1; i + 1 < path_.size(); ++i) left += length2(path_[i + 1] - path_[i]);
  return left;
}

Vec2 PathDriver::pointAhead(Vec2 from, float distance) const {
  size_t leg = segment_;
  Vec2 a = path_[leg], b = path_[leg + 1];
  float len = length2(b - a);
  float s = len > 0 ? dot2(from - a, b - a) / len + distance : distance;
  while (leg + 2 < path_.size() && s > len) {
    s -= len;
    ++leg;
    a = path_[leg];
    b = path_[leg + 1];
    len = length2(b - a);
  }
  return len > 0 ? a + (b - a) * (s / len) : b;
}

float PathDriver::speedWanted(float curvature) const {
  const float top = direction_ == DriveDirection::Forward ? car_.topSpeed - 0.5f
                                                          : car_.reverseTopSpeed - 0.3f;
  float want = std::min(settings_.cruiseSpeed, top);
  if (std::fabs(curvature) > 1e-4f) want = std::min(want, std::sqrt(kTurnGrip / std::fabs(curvature)));
  if (settings_.stopAtEnd)
    want = std::min(want, std::sqrt(2 * kPlannedSlowing * std::max(0.0f, remaining_)));
  return std::max(want, std::min(kCreep, top));
}

DriveCommand PathDriver::pedals(float wanted, float speed) const {
  DriveCommand d;
  const bool ahead = direction_ == DriveDirection::Forward;
  // Rolling the wrong way: the opposite pedal brakes it (throttle brakes a car rolling back,
  // the brake one rolling forwards), and once it stands the same pedal drives it the right way.
  if (speed < -kStandstill) {
    if (ahead)
      d.throttle = 1;
    else
      d.brake = 1;
    return d;
  }
  const float error = wanted - speed;
  if (error >= 0) {
    const float pedal = std::clamp(0.05f + 0.6f * error, 0.0f, 1.0f);
    d.throttle = ahead ? pedal : -pedal;
  } else if (error < -0.4f && speed > kStandstill) {
    const float pedal = std::clamp(-0.3f * error, 0.0f, 1.0f);
    if (ahead)
      d.brake = pedal;
    else
      d.throttle = pedal;
  }
  // Otherwise no pedal: the car's rolling resistance takes off the little that is too much.
  return d;
}

DriveCommand PathDriver::brakeToStop(float forwardSpeed) const {
  DriveCommand d;
  if (forwardSpeed > kStandstill) d.brake = 1;
  if (forwardSpeed < -kStandstill) d.throttle = 1;
  return d;
}

DriveCommand PathDriver::step(const CarState& car, float dt) {
  if (finished()) return {};
  const Vec2 centre{car.position.x, car.position.z};
  Vec2 heading{car.forward.x, car.forward.z};
  const float hl = length2(heading);
  heading = hl > 0 ? heading * (1 / hl) : Vec2{0, 1};
  const Vec2 right{heading.y, -heading.x};
  const float sign = direction_ == DriveDirection::Forward ? 1.0f : -1.0f;
  const float speed = car.forwardSpeed * sign;  // positive: the way it should go

  if (state_ == State::Stopping) {
    DriveCommand d = brakeToStop(car.forwardSpeed);
    d.steer = lastSteer_;
    if (std::fabs(car.forwardSpeed) < 0.05f) state_ = State::Arrived;
    return d;
  }

  // Pass the points on the way once the car's centre is level with them.
  while (segment_ + 2 < path_.size()) {
    const Vec2 a = path_[segment_], b = path_[segment_ + 1];
    if (dot2(centre - b, b - a) < 0) break;
    ++segment_;
  }
  remaining_ = remainingFrom(centre);
  if (remaining_ < best_ - kProgress) {
    best_ = remaining_;
    sinceBest_ = 0;
  } else {
    sinceBest_ += dt;
    if (sinceBest_ > settings_.stuckSeconds) {
      state_ = State::Stuck;
      return {};
    }
  }

  const bool lastLeg = segment_ + 2 == path_.size();
  if (lastLeg && settings_.stopAtEnd &&
      remaining_ <= std::max(0.0f, speed) * std::max(0.0f, speed) / (2 * kFullBraking) + 0.05f) {
    state_ = State::Stopping;
    DriveCommand d = brakeToStop(car.forwardSpeed);
    d.steer = lastSteer_;
    return d;
  }
  if (lastLeg && !settings_.stopAtEnd && remaining_ <= 0) state_ = State::Arrived;

  // Pure pursuit from the rear axle, which goes where the car heads whichever way it rolls.
  const Vec2 axle = centre + heading * car_.rearAxle;
  const float lookAhead = kLookAhead + kLookAheadPerSpeed * std::fabs(car.forwardSpeed);
  const Vec2 aim = pointAhead(axle, lookAhead) - axle;
  const float aimSq = dot2(aim, aim);
  const float curvature = aimSq > 1e-6f ? 2 * dot2(aim, right) / aimSq : 0.0f;
  const float wheelbase = car_.frontAxle - car_.rearAxle;
  const float wheelAngle = std::atan(curvature * wheelbase) * kRadToDeg;
  const float atSpeed =
      car_.topSpeed > 0 ? std::clamp(std::fabs(car.forwardSpeed) / car_.topSpeed, 0.0f, 1.0f) : 0;
  const float lock = car_.maxSteerAngle + (car_.steerAngleAtTopSpeed - car_.maxSteerAngle) * atSpeed;
  const float steer = lock > 0 ? std::clamp(wheelAngle / lock, -1.0f, 1.0f) : 0.0f;

  DriveCommand d = pedals(speedWanted(curvature), speed);
  d.steer = steer;
  lastSteer_ = steer;
  return d;
}

}  // namespace engine
