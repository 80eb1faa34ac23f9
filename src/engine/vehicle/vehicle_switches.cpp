#include "engine/vehicle/vehicle_switches.h"

#include <memory>

#include "engine/core/world.h"

namespace engine {
namespace {

// Rides on the World as a system, so the switches live as long as the World and no longer,
// and the core needs no knowledge of them.
class VehicleSwitchesSystem : public WorldSystem {
 public:
  VehicleSwitches switches;
};

}  // namespace

VehicleSwitches& VehicleSwitches::of(World& world) {
  if (auto* s = world.findSystem<VehicleSwitchesSystem>()) return s->switches;
  return world.addSystem(std::make_unique<VehicleSwitchesSystem>()).switches;
}

const char* VehicleSwitches::modeName() const {
  if (wheelSteering) return "wheel";
  if (tiltSteering) return "tilt";
  return "buttons";
}

}  // namespace engine
