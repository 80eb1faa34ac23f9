/*
 * Registers read-only queries that look up the world's audio each time they run, so they follow a
 * replaced audio system.
 */
#include "engine/audio/audio_console.h"

#include "engine/audio/audio.h"
#include "engine/automation/console.h"

namespace engine {

void addAudioConsoleCommands(Console& console) {
  console.addQuery("audio-paused", 0, [](Console& c, const Console::Args&) {
    return std::string(c.world().audio().paused() ? "true" : "false");
  });
  console.addQuery("audio-volume", 1, [](Console& c, const Console::Args& a) -> std::string {
    Audio audio = Audio::of(c.world());
    // This comes before the argument check, so without an AudioSystem even an unknown name answers
    // "none".
    if (!audio.available()) return "none";
    const Volumes& v = audio.volumes();
    float level = 0;
    // The pause switch is not counted: a paused game still reports its set level.
    if (a[0] == "master")
      level = v.master;
    else if (a[0] == "engine")
      level = v.master * v.car;
    else if (a[0] == "effects")
      level = v.master * v.effects;
    else if (a[0] == "ui")
      level = v.master * v.interface;
    else
      throw ConsoleError("audio-volume takes master, engine, effects or ui, not '" + a[0] + "'");
    return detail::formatNumber(level);
  });
}

}  // namespace engine
