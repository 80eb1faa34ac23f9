#include "engine/audio/audio_console.h"

#include "engine/automation/console.h"

namespace engine {

void addAudioConsoleCommands(Console& console) {
  console.addQuery("audio-paused", 0, [](Console& c, const Console::Args&) {
    return std::string(c.world().audio().paused() ? "true" : "false");
  });
}

}  // namespace engine
