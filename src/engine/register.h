// The engine's table of component classes and console extensions. The app and the tests call
// these once per ClassRegistry / Console; nothing registers itself.
#pragma once

namespace engine {

class ClassRegistry;
class Console;

void registerEngineClasses(ClassRegistry& registry);
// Adds the engine modules' console commands and queries (camera, physics, ads, ...).
void addEngineConsoleCommands(Console& console);

}  // namespace engine
