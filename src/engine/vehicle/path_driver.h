// A closed-loop driver: it takes a car along a list of points on the ground by giving, each
// frame, the pedals and steering a player would (a DriveCommand), from where the car is and how
// fast it goes. The console's drive-to and drive-path run it, and the command reaches the car
// through its driving controls like the keyboard's, so the car drives with its own handling.
//
// Steering is pure pursuit from the rear axle: the path is the polyline from where the car
// started through the points, and the driver aims at the point of that path a look-ahead
// distance beyond the axle's nearest point, past the last point along the last leg, so the car
// ends lined up with it. Forwards the car's nose leads, in reverse its tail does; either way a
// point to the car's right is reached with the wheels turned right.
//
// Speed: up to the cruise speed, less in tight turns, and, when the path ends with a stop, no
// faster than lets the brakes stop the car's centre on the last point. A point on the way is
// passed once the car's centre is level with it (across the leg's end); the last point is
// reached when the centre is there, within the stopping distance, and the car then brakes to a
// standstill, or hands on at speed when told not to stop.
//
// Stuck: when the car gets no nearer the end of the path for `stuckSeconds` of game time (a
// wall, a kerb, a full-lock circle round a point it cannot reach), the driver gives up.
//
// Units: metres, metres per second, seconds of game time; ground points are world (x, z).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/math.h"

namespace engine {

class CarController;

enum class DriveDirection { Forward, Reverse };

// The car's build, as far as the driver needs it (CarController's fields).
struct CarGeometry {
  float frontAxle = 1.3f;  // metres ahead of the origin
  float rearAxle = -1.25f;  // metres, behind the origin: negative
  float maxSteerAngle = 35;  // degrees at the front wheels, at a standstill
  float steerAngleAtTopSpeed = 14;  // degrees, at top speed
  float topSpeed = 9;  // metres per second forwards
  float reverseTopSpeed = 4;  // metres per second backwards

  static CarGeometry of(const CarController& car);
};

// The car as it is this frame.
struct CarState {
  Vec3 position;  // the car's origin, world
  Vec3 forward;  // its forward axis, world
  float forwardSpeed = 0;  // metres per second along it, negative backwards
};

struct DriverSettings {
  float cruiseSpeed = 4;  // metres per second at most (and below the car's top speeds)
  bool stopAtEnd = true;  // brake to a standstill on the last point; else hand on at speed
  float stuckSeconds = 3;  // seconds without getting nearer before giving up
};

class PathDriver {
 public:
  enum class State { Driving, Stopping, Arrived, Stuck };

  // `start`: where the car's centre is now; `points`: where it goes, in order (at least one).
  PathDriver(Vec2 start, std::vector<Vec2> points, DriveDirection direction, CarGeometry car,
             DriverSettings settings);

  // The command for this frame; `dt` is the game time since the last call (0 while frozen).
  DriveCommand step(const CarState& car, float dt);

  State state() const { return state_; }
  bool finished() const { return state_ == State::Arrived || state_ == State::Stuck; }
  // The point being driven to: an index into `points`.
  size_t target() const { return segment_; }
  Vec2 targetPoint() const { return path_[segment_ + 1]; }
  // Metres along the path from the car's centre to the last point, as of the last step.
  float remaining() const { return remaining_; }

 private:
  float speedWanted(float curvature) const;
  DriveCommand pedals(float wanted, float speed) const;
  DriveCommand brakeToStop(float speed) const;
  Vec2 pointAhead(Vec2 from, float distance) const;
  float remainingFrom(Vec2 centre) const;

  std::vector<Vec2> path_;  // start, then the points
  DriveDirection direction_;
  CarGeometry car_;
  DriverSettings settings_;
  State state_ = State::Driving;
  size_t segment_ = 0;  // the leg being driven: path_[segment_] to path_[segment_ + 1]
  float remaining_ = 0;
  float best_ = 0;  // the least `remaining_` so far
  float sinceBest_ = 0;  // seconds since `best_` last fell noticeably
  float lastSteer_ = 0;  // held while braking to the stop
};

}  // namespace engine
