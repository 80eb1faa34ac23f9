#include "game/settings/game_settings.h"

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/platform/key_bindings.h"
#include "engine/settings/settings.h"
#include "engine/vehicle/steering_feel.h"
#include "engine/vehicle/vehicle_switches.h"

namespace game {
namespace {

struct Switch {
  const char* name;
  bool on;
};

// The view and control switches other parts of the game read.
constexpr Switch kSwitches[] = {
    {"controls.rumble", true},      {"view.guide-lines", true}, {"view.parking-sensors", true},
    {"view.ghost", true},           {"view.reduced-motion", false},
    {"view.show-fps", false},
};

void setSwitches(engine::VehicleSwitches& s, const std::string& mode) {
  s.wheelSteering = mode == "wheel";
  s.tiltSteering = mode == "tilt";
}

// Each frame: a mode the gear button chose is written to the setting.
class SteeringSettingSync : public engine::WorldSystem {
 public:
  explicit SteeringSettingSync(engine::World& world) : seen_(engine::VehicleSwitches::of(world).modeName()) {}
  void lateFrame(engine::World& world) override {
    const std::string now = engine::VehicleSwitches::of(world).modeName();
    if (now == seen_) return;
    seen_ = now;
    engine::Settings::of(world).set("controls.steering", now);
  }
  void saw(const std::string& mode) { seen_ = mode; }

 private:
  std::string seen_;
};

}  // namespace

void defineGameSettings(engine::World& world) {
  engine::Settings& s = engine::Settings::of(world);
  engine::defineVolumeSettings(s);
  engine::SteeringFeel::define(s);
  engine::KeySettings::of(world);  // the key.* settings, and a key taken from its old action
  s.defineChoice("controls.steering", "wheel", {"wheel", "buttons", "tilt"});
  s.defineChoice("camera.default", "follow", {"follow", "high", "bumper"});
  s.defineChoice("quality", "auto", {"auto", "light", "medium", "full"});
  for (const Switch& sw : kSwitches) s.defineBool(sw.name, sw.on);
}

void followSteeringSetting(engine::World& world) {
  if (world.findSystem<SteeringSettingSync>()) return;
  engine::Settings& s = engine::Settings::of(world);
  s.defineChoice("controls.steering", "wheel", {"wheel", "buttons", "tilt"});
  auto& sync = world.addSystem(std::make_unique<SteeringSettingSync>(world));
  setSwitches(engine::VehicleSwitches::of(world), s.get("controls.steering"));
  sync.saw(engine::VehicleSwitches::of(world).modeName());
  s.addListener([&world, &sync](const std::string& name) {
    if (name != "controls.steering") return;
    const std::string mode = engine::Settings::of(world).get(name);
    setSwitches(engine::VehicleSwitches::of(world), mode);
    sync.saw(mode);
  });
}

}  // namespace game
