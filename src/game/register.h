// The game's table of component classes. Each module lists its own classes in one function
// (level/, mechanics/, screens/, ads/, hud/, progress/, editor_screens/); this file lists the modules. Nothing registers
// itself.
#pragma once

namespace engine {
class ClassRegistry;
class Console;
}  // namespace engine

namespace game {

void registerGameClasses(engine::ClassRegistry& registry);
// Console commands and queries that need the game's own classes.
void addGameConsoleCommands(engine::Console& console);

// The modules' tables.
void registerLevelClasses(engine::ClassRegistry& registry);              // level/
void registerParkingAndFailureClasses(engine::ClassRegistry& registry);  // mechanics/
void registerSceneryClasses(engine::ClassRegistry& registry);            // mechanics/
void registerScreenClasses(engine::ClassRegistry& registry);             // screens/
void registerAdClasses(engine::ClassRegistry& registry);                 // ads/
void registerHudClasses(engine::ClassRegistry& registry);                // hud/
void registerProgressClasses(engine::ClassRegistry& registry);           // progress/
void registerEditorClasses(engine::ClassRegistry& registry);             // editor/
void registerEditorScreenClasses(engine::ClassRegistry& registry);       // editor_screens/

// The modules' console commands and queries.
void addHudConsoleCommands(engine::Console& console);       // hud/
void addLevelConsoleCommands(engine::Console& console);     // level/
void addProgressConsoleCommands(engine::Console& console);  // progress/
void addEditorConsoleCommands(engine::Console& console);    // editor/

}  // namespace game
