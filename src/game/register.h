// The game's table of component classes: every class of state/, level/, mechanics/,
// screens/ and ads/ is listed here once.
#pragma once

namespace engine {
class ClassRegistry;
class Console;
}  // namespace engine

namespace game {

void registerGameClasses(engine::ClassRegistry& registry);
// Console commands and queries that need the game's own classes.
void addGameConsoleCommands(engine::Console& console);

}  // namespace game
