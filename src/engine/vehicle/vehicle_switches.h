// The vehicle package's run-wide steering switches: wheel steering, tilt steering; both off
// means the on-screen buttons steer. One set per World (VehicleSwitches::of), held across
// every scene load until changed; wheel steering is on when the app starts.
#pragma once

namespace engine {

class World;

struct VehicleSwitches {
  bool wheelSteering = true;
  bool tiltSteering = false;

  // The World's switches (created with the defaults on first use).
  static VehicleSwitches& of(World& world);
  // "wheel", "tilt" or "buttons" (wheel wins when a caller sets both).
  const char* modeName() const;
};

}  // namespace engine
