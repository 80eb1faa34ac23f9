// The renderer's console queries: `texture-offset OBJECT`, the main texture offset of the
// material its MeshRenderer draws (read without making an own copy).
#pragma once

namespace engine {

class Console;

void addRenderConsoleCommands(Console& console);

}  // namespace engine
