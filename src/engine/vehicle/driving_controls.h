// The player's driving input: the panel of on-screen driving controls, and the touch controls
// inside it.
//
// DrivingControls sits on the panel object. While the panel is shown it gathers, for the car
// that names it (CarController::controls):
//   - the keyboard and game controller (World::input().drive(), or a script's `drive`), always;
//   - the steering of the run-wide mode (VehicleSwitches::of): the on-screen wheel, the
//     device's tilt, or the on-screen left and right buttons; the keyboard's steering wins
//     while it steers;
//   - the on-screen pedals and handbrake, in every mode.
// A hidden panel (after the level ends) gives no input at all. The panel shows the steering
// controls of the current mode and hides the others, at its start and whenever the mode
// changes. Its touch controls are the ones under it when it is shown.
//
// Tilt: rolling the device clockwise (its right edge down) steers right; `maxTiltAngle` of roll
// is full lock. The roll is read from World::input().acceleration (gravity along -y when the
// device is upright in landscape) when the device has an accelerometer. Without one (a
// desktop), the tilt mode is steered with the keyboard or controller, which work in every
// mode.
// The wheel's and the tilt's steering are shaped by the player's sensitivity and dead zone
// (steering_feel.h), read from the settings every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/input.h"
#include "engine/core/reflection.h"
#include "engine/vehicle/steering_feel.h"
#include "engine/vehicle/vehicle_switches.h"

namespace engine {

class DriveButton;
class Image;
class SteeringWheel;

class DrivingControls : public Component {
 public:
  float maxTiltAngle = 30;  // degrees of device roll for full lock
  float tiltDeadZone = 2;   // degrees of roll that steer nothing

  // This frame's input for the car; all zero while the panel is hidden or disabled.
  DriveCommand command() const;
  // Steering from the device's roll alone, -1..1 (0 without an accelerometer).
  float tiltSteer() const;

  static void reflect(ClassBuilder<DrivingControls>& c);

 private:
  void onEnable() override;
  void start() override { showModeControls(); }
  void update() override {
    followFeel();
    showModeControls();
  }
  void showModeControls();
  void followFeel();
  // The run-wide switches, owned by the World, which outlives every component.
  const VehicleSwitches& switches() const;

  std::vector<Ref<DriveButton>> buttons_;
  std::vector<Ref<SteeringWheel>> wheels_;
  int shownMode_ = -1;  // the mode whose controls are shown, -1 before the first
  mutable const VehicleSwitches* switches_ = nullptr;
  SteeringFeel feel_;
  // The settings' change count feel_ was read at (Settings::changes).
  bool feelRead_ = false;
  uint64_t feelChanges_ = 0;
};

// An on-screen steering wheel: press on it and drag round to turn it (clockwise steers right),
// up to `maxAngle` either way; let go and it springs back to the centre. It reads the
// pointers in its update, so the car sees a turn from the next frame. The Images on its object
// and under it (the wheel's picture) are turned to match (Image::rotation); while no finger
// turns it, the picture follows the keys' or a controller's steering instead (the car takes
// that steering straight from the input, not from the wheel).
class SteeringWheel : public Component {
 public:
  float maxAngle = 180;     // degrees of wheel turn for full lock
  float returnSpeed = 540;  // degrees per second back to the centre once let go (real time)

  // -1 (full left) .. 1 (full right).
  float steer() const { return maxAngle > 0 ? angle_ / maxAngle : 0; }
  // Degrees the wheel is turned, clockwise positive (for drawing it).
  float angle() const { return angle_; }
  bool held() const { return pointer_ >= 0; }

  static void reflect(ClassBuilder<SteeringWheel>& c);

 private:
  void update() override;
  void onDisable() override;
  void showAngle();

  int pointer_ = -1;        // the pointer turning it, -1 when let go
  float pointerAngle_ = 0;  // degrees, its last direction from the centre
  float angle_ = 0;
  float keyAngle_ = 0;  // degrees the picture shows for the keys' or a controller's steering
  // The pictures under it that showAngle turns, found again whenever the World's structure
  // has changed since (World::structureVersion).
  std::vector<Image*> pictures_;
  uint64_t picturesAt_ = ~uint64_t{0};
};

// An on-screen button held to drive. Actions: "throttle", "brake", "handbrake", and "left" and
// "right" (steering in the buttons mode; shown only in that mode).
class DriveButton : public Component {
 public:
  enum class Kind { Throttle, Brake, Handbrake, Left, Right };
  Kind action = Kind::Throttle;  // "throttle", "brake", "handbrake", "left", "right" in a file

  // A pointer is down on the button this frame (and the button is shown).
  bool held() const;

  static void reflect(ClassBuilder<DriveButton>& c);
};

template <>
struct EnumNames<DriveButton::Kind> {
  static constexpr EnumName<DriveButton::Kind> values[] = {
      {DriveButton::Kind::Throttle, "throttle"},
      {DriveButton::Kind::Brake, "brake"},
      {DriveButton::Kind::Handbrake, "handbrake"},
      {DriveButton::Kind::Left, "left"},
      {DriveButton::Kind::Right, "right"}};
};

}  // namespace engine
