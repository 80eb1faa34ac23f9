#include "engine/vehicle/vehicle_switches.h"

#include <memory>

#include "engine/core/world.h"

namespace engine {
namespace {

// Rides on the World as a service, so the switches live as long as the World and no longer,
// and the core needs no knowledge of them.
struct VehicleSwitchesService : WorldService {
  VehicleSwitches switches;
};

}  // namespace

VehicleSwitches& VehicleSwitches::of(World& world) {
  return world.service<VehicleSwitchesService>().switches;
}

const char* VehicleSwitches::modeName() const {
  if (wheelSteering) return "wheel";
  if (tiltSteering) return "tilt";
  return "buttons";
}

}  // namespace engine
