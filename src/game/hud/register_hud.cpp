#include <string>

#include "engine/automation/console.h"
#include "engine/core/reflection.h"
#include "game/hud/level_feedback.h"
#include "game/hud/parking_hud.h"
#include "game/level/fail_reason.h"
#include "game/mechanics/parking_bay.h"
#include "game/register.h"

namespace game {

void registerHudClasses(engine::ClassRegistry& r) {
  r.add<CornerIndicator>("CornerIndicator");
  r.add<BayIndicator>("BayIndicator");
  r.add<AlignmentReadout>("AlignmentReadout");
  r.add<FailureReport>("FailureReport");
  r.add<CountdownWarning>("CountdownWarning");
  r.add<HitFeedback>("HitFeedback");
}

void addHudConsoleCommands(engine::Console& console) {
  // Which of P1..P4 the car has reached: "1 0 1 0".
  console.addQuery("corners", 0, [](engine::Console&, const engine::Console::Args&) {
    std::string out;
    for (bool reached : cornersReached()) {
      if (!out.empty()) out += ' ';
      out += reached ? '1' : '0';
    }
    return out;
  });
  // Why the level failed: time, hits, barrier, or none while it has not.
  console.addQuery("fail-reason", 0, [](engine::Console&, const engine::Console::Args&) {
    return std::string(failReasonName(LevelFailure::current()));
  });
}

}  // namespace game
