#include "game/level/attempt_replay.h"

#include <charconv>
#include <string>

#include "engine/core/world.h"
#include "engine/replay/replay_system.h"
#include "game/level/gamemanag.h"
#include "game/mechanics/waypoint_path.h"
#include "game/screens/gerragecontrol.h"
#include "game/state/keys.h"

namespace game {
namespace {

bool parseInt(const std::string& s, int32_t& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

void AttemptReplay::reflect(engine::ClassBuilder<AttemptReplay>& c) {
  c.field("controller", &AttemptReplay::controller).guarded();
}

void AttemptReplay::start() {
  engine::ReplaySystem& replay = engine::ReplaySystem::of(world());
  replay.addRewindable<BezierMover>(
      [](BezierMover& m) { return std::vector<float>{m.pathParameter()}; },
      [](BezierMover& m, const std::vector<float>& v) {
        if (!v.empty()) m.setPathParameter(v[0]);
      });
  gamemanag& level = controller->component<gamemanag>();
  const int32_t car = gerragecontrol::carselection;
  if (car < 0 || static_cast<size_t>(car) >= level.Cars.size()) return;
  engine::GameObject& carObject = *level.Cars[static_cast<size_t>(car)];
  replay.beginAttempt(carObject,
                      {{kSetupLevel, std::to_string(world().prefs().getInt(keys::kLevel))},
                       {kSetupCar, std::to_string(car)}});
}

void AttemptReplay::update() {
  engine::ReplaySystem& replay = engine::ReplaySystem::of(world());
  if (!replay.recording()) return;
  gamemanag& level = controller->component<gamemanag>();
  if (level.levelcompletePanel->activeSelf())
    replay.finishAttempt("complete");
  else if (level.LevelfailedPanel->activeSelf())
    replay.finishAttempt("failed");
}

bool applyAttemptSetup(engine::World& world, const engine::Recording& recording) {
  const std::string* level = recording.setupValue(kSetupLevel);
  const std::string* car = recording.setupValue(kSetupCar);
  int32_t l = 0, c = 0;
  if (!level || !car || !parseInt(*level, l) || !parseInt(*car, c)) return false;
  world.prefs().setInt(keys::kLevel, l);
  gerragecontrol::carselection = c;
  return true;
}

}  // namespace game
