// A drivable car: Bullet's raycast vehicle on the Rigidbody of the same object. Each physics
// step (fixedUpdate) it reads the driving controls it is given and turns them into engine
// force, brakes and steering, arcade style, for parking:
//   - throttle drives forwards up to `topSpeed`; held while rolling backwards it brakes first;
//   - brake (or negative throttle) brakes while rolling forwards and, held at a standstill,
//     backs the car up to `reverseTopSpeed`;
//   - with no pedal the car coasts to a stop and stays there;
//   - the handbrake locks the rear wheels;
//   - the front wheels turn towards the asked angle at `steerRate`, less at speed.
//
// The car's own axes: +Z forward, +X right, +Y up; its origin is the point between the wheels
// that rests on the ground (the suspension is mounted so that it settles there). Fields are
// read when the car enters the physics world (shown, or its body rebuilt).
//
// Wheel models are optional child objects: each is placed at its physics wheel, turned with
// the steering and spun with the road, keeping the rotation it had relative to the car when
// the car started (so a cylinder model may be laid on its side).
//
// Sound: a car with controls (the player's) gives the world's audio its engine note and tyre
// squeal every frame it is in the physics world (update, so they idle on while the game is
// frozen), and a thump for every collision its body hears, as loud as the impact. A car that is
// hidden or leaves the physics world stops calling, and its note fades out by itself.
//
// Lamps: a CarModel on the same object gets the brake lights and reversing lamps every frame
// the car drives (lateUpdate), and has them put out when the car leaves the physics world.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/reflection.h"

namespace engine {

class DrivingControls;
class Rigidbody;

class CarController : public Component {
 public:
  // Input: the driving controls panel; the car takes no input while it is unset or hidden.
  Ref<DrivingControls> controls;

  // Drive.
  float engineForce = 5000;     // newtons at the driven wheels, full throttle
  float topSpeed = 9;           // metres per second forwards
  float reverseForce = 3500;    // newtons, full brake at a standstill
  float reverseTopSpeed = 4;    // metres per second backwards
  float brakeForce = 9000;      // newtons over all four wheels, full brake
  float handbrakeForce = 8000;  // newtons over the rear wheels
  float coastForce = 1200;      // newtons of rolling resistance with no pedal held
  enum class DriveWheels { Front, Rear, All };
  DriveWheels driveWheels = DriveWheels::Rear;  // "front", "rear" or "all" in a scene file

  // Steering.
  float maxSteerAngle = 35;         // degrees at the front wheels, at a standstill
  float steerAngleAtTopSpeed = 14;  // degrees at the front wheels, at top speed
  float steerRate = 160;            // degrees per second the wheels turn

  // Wheels and suspension, in the car's own axes.
  float wheelRadius = 0.32f;           // metres
  float track = 1.5f;                  // metres between left and right wheel centres
  float frontAxle = 1.3f;              // metres ahead of the origin
  float rearAxle = -1.25f;             // metres (behind the origin: negative)
  float suspensionRestLength = 0.25f;  // metres
  float suspensionTravel = 0.15f;      // metres of compression at most
  float suspensionStiffness = 40;      // newtons per metre per kilogram of car
  float compressionDamping = 3.0f;     // newton-seconds per metre per kilogram
  float reboundDamping = 4.0f;         // newton-seconds per metre per kilogram
  float tyreGrip = 3.0f;               // friction coefficient of the tyres
  float rollInfluence = 0.08f;         // 0..1: how far cornering forces roll the body

  // Wheel models, optional.
  Ref<GameObject> wheelFrontLeft, wheelFrontRight, wheelRearLeft, wheelRearRight;

  CarController();
  ~CarController() override;

  // Metres per second along the car's forward axis; negative while it moves backwards.
  float forwardSpeed() const;
  // Metres per second along the road (the car's own forward and right axes), whatever the
  // direction; bouncing on the suspension is left out.
  float speed() const;
  // Degrees the front wheels are turned now; positive is right.
  float steerAngle() const { return steerAngle_; }
  // True while the car is in the physics world with its wheels.
  bool driving() const;
  // Wheels in contact with the ground now (0..4).
  int wheelsOnGround() const;
  // Whether the car is in reverse: rolling backwards, or standing with the controls asking to
  // back up. Standing with no pedal keeps the last direction; a car starts out going forwards.
  bool reversing() const { return reversing_; }
  // Whether the pedals brake the car (the brake while it rolls forwards, the throttle while it
  // rolls backwards) as of the last physics step: what lights its brake lights.
  bool braking() const { return braking_; }

  // Sits between the controls and the car, once per physics step in which the car drives: it
  // gets what the controls ask and returns what the car does. A recording notes the commands
  // here, and a replay or a rewind gives its own. Unset: the controls' command is used.
  std::function<DriveCommand(const DriveCommand&)> commandFilter;
  // What the car did in the last physics step (after the filter).
  const DriveCommand& lastCommand() const { return command_; }
  // The share of the engine's (or the reverse gear's) full force it gave in the last physics
  // step, 0..1: what the engine note hears as the throttle.
  float engineLoad() const { return engineLoad_; }
  // How fast the tyres slide across the road, metres per second, as of the last frame's physics
  // (the worst wheel: sideways, or along the road where the handbrake holds it): the squeal.
  float tyreSlide() const { return tyreSlide_; }

  static void reflect(ClassBuilder<CarController>& c);

 private:
  void start() override;
  void onDisable() override;
  void fixedUpdate() override;
  void update() override;
  void lateUpdate() override;
  void showLamps();
  void onCollisionEnter(const Collision& collision) override;
  float slideOfWheels() const;
  bool ensureVehicle();
  void dropVehicle();
  Vec3 mountPoint(int wheel) const;  // the suspension's top, car axes
  Rigidbody* body() const;           // the Rigidbody on this object, or nullptr

  struct Vehicle;
  std::unique_ptr<Vehicle> vehicle_;
  mutable Ref<Rigidbody> body_;
  bool frontDriven_ = false, rearDriven_ = true;
  DriveCommand command_;
  float steerAngle_ = 0;  // degrees
  bool reversing_ = false;
  bool braking_ = false;
  float engineLoad_ = 0;  // 0..1
  float tyreSlide_ = 0;   // m/s
  bool warnedNoBody_ = false;
  bool warnedNoControls_ = false;
  Quat wheelRest_[4];  // each wheel model's rotation relative to the car at start
  // Each wheel's turns as last worked out, with the angles they came from (radians, as the
  // vehicle gives them): a wheel that has neither spun nor steered since keeps them.
  struct WheelTurn {
    float steering = 0, rotation = 0;
    Quat steer, spin;
    bool known = false;
  };
  WheelTurn wheelTurn_[4];
};

template <>
struct EnumNames<CarController::DriveWheels> {
  static constexpr EnumName<CarController::DriveWheels> values[] = {
      {CarController::DriveWheels::Front, "front"},
      {CarController::DriveWheels::Rear, "rear"},
      {CarController::DriveWheels::All, "all"}};
};

}  // namespace engine
