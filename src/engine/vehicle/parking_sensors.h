// Parking sensors: four in each bumper, each reporting how far the nearest solid thing is in
// its cone, out to 2.5 m, and the beeps they make. Triggers are never seen. They read on the
// aids' beat (aids_cadence.h), as a car's own sensors ping.
//
// The sensors sit on the bumper line at 30% and 80% of the way from the middle to each side;
// the middle ones look straight out, the corner ones 40 degrees outwards, and each sees 30
// degrees either side of where it looks, across the height of the car's body (so a kerb the
// body clears is not reported and a wall is). The cones are swept exactly against the solid
// shapes' outlines, not sampled by rays (ground_outline.h).
//
// Sound: the rear sensors beep while the car is in reverse, the front ones while it creeps
// forwards (under 8 km/h); the nearest reading of those sets the rate: a beep every 0.9 s at
// 2.5 m, quicker and quicker closer in, and a steady tone under 0.3 m. No beeps while the game
// is frozen; the audio's pause switch silences them like every sound.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/vehicle/guide_path.h"
#include "engine/vehicle/setting_switch.h"

namespace engine {

constexpr int kSensorCount = 8;
// In the order of the readings; the console names them so.
constexpr std::array<const char*, kSensorCount> kSensorNames = {
    "front-left", "front-centre-left", "front-centre-right", "front-right",
    "rear-left",  "rear-centre-left",  "rear-centre-right",  "rear-right"};
// The index of a sensor's name, or -1.
int sensorIndex(std::string_view name);
inline bool isFrontSensor(int index) {
  return index < kSensorCount / 2;
}

constexpr float kSensorRange = 2.5f;      // metres
constexpr float kSensorHalfAngle = 30;    // degrees either side of a sensor's axis
constexpr float kSteadyToneBelow = 0.3f;  // metres
constexpr float kCreepSpeed = 8 / 3.6f;   // metres per second: the front sensors beep below it

struct SensorMount {
  Vec2 position;  // car's ground frame, metres
  Vec2 axis;      // unit
};
std::array<SensorMount, kSensorCount> sensorMounts(const CarFootprint& car);

// Metres to the nearest obstacle each sensor sees, or nothing.
using SensorReadings = std::array<std::optional<float>, kSensorCount>;
// What the sensors of a car with `car`'s footprint read among `obstacles` (ground frame of the
// car, cut to its body's height).
SensorReadings readSensors(const CarFootprint& car, const std::vector<GroundOutline>& obstacles);
// The rectangle of the car's ground frame the sensors can see into.
void sensorBounds(const CarFootprint& car, Vec2& lo, Vec2& hi);

// Seconds from one beep's start to the next for the nearest reading: 0 is a steady tone;
// nothing (no reading) is silence.
std::optional<float> beepInterval(std::optional<float> nearest);

// The sensors of the player's car. Goes on the car's object, beside its CarController; a car
// without controls (parked, traffic) has none working. Off while the setting
// "view.parking-sensors" is off.
class ParkingSensors : public Component {
 public:
  static constexpr const char* kSetting = "view.parking-sensors";

  // Whether the sensors worked this frame (after the late pass): setting on, car driving, its
  // controls shown.
  bool active() const { return active_; }
  const SensorReadings& readings() const { return readings_; }
  // The physics step (PhysicsWorld::stepsTaken) the readings were taken at: while the car
  // moves, on the aids' beat (aids_cadence.h).
  uint64_t measuredAtStep() const { return readAtStep_; }
  // The beep interval asked of the audio this frame (beepInterval), or nothing for silence.
  std::optional<float> beeping() const { return beeping_; }

  static void reflect(ClassBuilder<ParkingSensors>&) {}

 private:
  void start() override;
  void lateUpdate() override;

  SettingSwitch setting_{kSetting};
  bool active_ = false;
  uint64_t readAtStep_ = ~uint64_t{0};
  SensorReadings readings_{};
  std::optional<float> beeping_;
};

}  // namespace engine
