// The audio module's console query: `audio-paused` (true or false), the global pause switch.
#pragma once

namespace engine {

class Console;

void addAudioConsoleCommands(Console& console);

}  // namespace engine
