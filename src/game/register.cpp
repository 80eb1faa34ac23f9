#include "game/register.h"

#include "engine/automation/console.h"
#include "engine/core/reflection.h"

namespace game {

void registerGameClasses(engine::ClassRegistry& r) {
  registerLevelClasses(r);
  registerParkingAndFailureClasses(r);
  registerSceneryClasses(r);
  registerScreenClasses(r);
  registerAdClasses(r);
  registerHudClasses(r);
  registerProgressClasses(r);
}

void addGameConsoleCommands(engine::Console& console) {
  addHudConsoleCommands(console);
  addProgressConsoleCommands(console);
}

}  // namespace game
