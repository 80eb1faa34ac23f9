#include "game/register.h"

#include "engine/automation/console.h"
#include "engine/core/reflection.h"

namespace game {

void registerGameClasses(engine::ClassRegistry&) {}

void addGameConsoleCommands(engine::Console&) {}

}  // namespace game
