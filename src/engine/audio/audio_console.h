// The audio module's console queries: `audio-paused` (true or false), the global pause
// switch; `audio-volume master|engine|effects|ui`, the volume the mixer plays that kind of
// sound at, 0..1, master included.
#pragma once

namespace engine {

class Console;

void addAudioConsoleCommands(Console& console);

}  // namespace engine
