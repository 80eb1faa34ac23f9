// A flat test ground with one of the car prefabs on it and a driving controls panel, for the
// vehicle tests. One physics step per frame.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/driving_controls.h"
#include "support/test_world.h"

namespace vehicle_testing {

constexpr float kStep = 0.02f;

// Where the touch controls sit, in reference pixels of the 1280x720 canvas.
constexpr engine::Vec2 kWheelCentre{200, 200};  // the steering wheel, 240 across
constexpr engine::Vec2 kLeftButton{100, 500};
constexpr engine::Vec2 kRightButton{300, 500};
constexpr engine::Vec2 kThrottlePedal{1180, 150};
constexpr engine::Vec2 kBrakePedal{1020, 150};
constexpr engine::Vec2 kHandbrakeButton{1180, 330};

// The scene's objects: "Ground", "Car" (from `prefab`), "Canvas/Controls" with "Wheel",
// "Left", "Right", "Gas", "Brake", "Handbrake", and `extra` objects (JSON, with a leading
// comma).
std::string drivingScene(const std::string& prefab, const std::string& extra = "");

struct DrivingWorld {
  testing_support::TestWorld t;
  explicit DrivingWorld(const std::string& prefab = "car_compact", const std::string& extra = "");

  engine::GameObject& car() { return t.object("Car"); }
  engine::CarController& controller() { return *car().findComponent<engine::CarController>(); }
  engine::GameObject& panel() { return t.object("Canvas/Controls"); }
  engine::InputState& input() { return t.world().input(); }
  // A script's driving input from now on.
  void drive(float throttle, float steer, float brake, bool handbrake = false);
  // One finger down at `where` (pressed this frame when `fresh`), or none.
  void touch(engine::Vec2 where, bool fresh);
  void lift() { input().pointers.clear(); }
  void steps(int n) { t.frames(n, kStep); }
  void seconds(float s) { steps(static_cast<int>(s / kStep + 0.5f)); }
  // Heading in degrees about +Y: 0 along +Z, positive towards +X (right).
  float heading();
  float uprightness() { return car().up().y; }
};

}  // namespace vehicle_testing
