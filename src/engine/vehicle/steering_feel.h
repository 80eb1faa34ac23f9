// How the player's steering input becomes the car's steering: the "steering.sensitivity" and
// "steering.deadzone" settings (0..100 each).
//
// Analog steering (the on-screen wheel, tilt, a controller's stick), -1..1:
//   - the dead zone is the share of the travel around the centre that steers nothing
//     (deadzone / 100, at most 0.9); beyond it the rest of the travel is spread over 0..1, so
//     full travel is still full lock;
//   - sensitivity bends the response: 50 is straight, higher steers more for a small
//     movement (response = travel ^ 2^((50 - sensitivity) / 25), from ^4 at 0 to ^0.25 at 100).
// Keys (on or off) have no travel to bend: sensitivity sets how quickly a held key builds up
// to full lock instead (keyRate, lock per second: 1.4 at 0, about 9 at 50, instant at 100).
#pragma once

namespace engine {

class Settings;

struct SteeringFeel {
  int sensitivity = 50;  // 0..100
  int deadzone = 5;      // 0..100

  // `raw` -1..1 to the steering asked of the car, -1..1.
  float shape(float raw) const;
  // Full lock per second for a held key.
  float keyRate() const;

  // Defines the two settings (with the defaults above).
  static void define(Settings& settings);
  static SteeringFeel from(const Settings& settings);
};

}  // namespace engine
