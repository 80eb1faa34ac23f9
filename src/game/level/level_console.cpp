// The driving screen's part of the script console:
//   wait-parked [SECONDS]   let go of the pedals and run frames until the level is complete
//                           (its complete panel shows), at most SECONDS (default 6) of
//                           unscaled time; fails naming the corners the car has reached and
//                           how it stands in the bay, or why the level failed.
#include <cmath>
#include <string>

#include "engine/automation/console.h"
#include "engine/core/reflection.h"
#include "game/level/fail_reason.h"
#include "game/level/gamemanag.h"
#include "game/mechanics/parking_bay.h"
#include "game/register.h"

namespace game {
namespace {

constexpr float kDefaultWait = 6;

gamemanag* shownController(engine::World& world) {
  gamemanag* found = nullptr;
  world.forEachObject([&](engine::GameObject& o) {
    if (found) return;
    if (auto* g = o.findComponent<gamemanag>(); g && g->isActiveAndEnabled()) found = g;
  });
  return found;
}

bool shown(const engine::Ref<engine::GameObject>& ref) {
  const engine::GameObject* o = ref.get();
  return o && o->activeInHierarchy();
}

// "corners 1 1 0 1 reached; the car's centre is 0.8 m from the bay's, 12 degrees off its axis"
std::string howItStands(engine::World& world, const engine::GameObject* car) {
  std::string s = "corners";
  for (bool reached : cornersReached()) s += reached ? " 1" : " 0";
  s += " reached";
  const ParkingBay* bay = ParkingBay::shown(world);
  if (bay && car) {
    const BayAlignment a = bay->alignmentOf(*car);
    s += "; the car's centre is " + engine::detail::formatNumber(std::round(a.offset * 100) / 100) +
         " m from the bay's, " + engine::detail::formatNumber(std::round(a.angle)) +
         " degrees off its axis";
  }
  return s;
}

}  // namespace

void addLevelConsoleCommands(engine::Console& console) {
  console.addCommand("wait-parked", 0, 1, [](engine::Console& c, const engine::Console::Args& a) {
    const float most = a.empty() ? kDefaultWait : engine::Console::parseFloat(a[0], "the time");
    if (!(most > 0) || most > 600)
      throw engine::ConsoleError("wait-parked takes more than 0 and at most 600 seconds, got " +
                                 a[0]);
    gamemanag* level = shownController(c.world());
    if (!level) throw engine::ConsoleError("wait-parked: no driving screen is shown");
    engine::InputState& in = c.world().input();
    in.scripted = true;
    in.script = {};
    float waited = 0;
    while (!shown(level->levelcompletePanel)) {
      if (shown(level->LevelfailedPanel))
        throw engine::ExpectationFailed(
            std::string("wait-parked: the level to be completed, but it failed (") +
            failReasonName(LevelFailure::current()) + "); " +
            howItStands(c.world(), level->Car.get()));
      if (waited >= most)
        throw engine::ExpectationFailed("wait-parked: the level to be completed within " +
                                        engine::detail::formatNumber(most) + " s, but it is not; " +
                                        howItStands(c.world(), level->Car.get()));
      c.runFrames(1);
      waited += c.frameLength();
    }
  });
}

}  // namespace game
