/*
 * Adds the driving screen's four level classes to the registry, each under a string spelled
 * exactly like its C++ type.
 */
#include "engine/core/reflection.h"
#include "game/level/TimeControl.h"
#include "game/level/attempt_replay.h"
#include "game/level/focus_pause.h"
#include "game/level/gamemanag.h"
#include "game/register.h"

namespace game {

void registerLevelClasses(engine::ClassRegistry& r) {
  r.add<TimeControl>("TimeControl");
  r.add<gamemanag>("gamemanag");
  r.add<AttemptReplay>("AttemptReplay");
  r.add<FocusPause>("FocusPause");
}

}  // namespace game
