// Sound cues a scene places on its objects, so a designer decides what is heard where:
// a panel that plays a jingle when it is shown, a fill bar that ticks as it grows.
#pragma once

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

// Plays `sound` each time its object is shown after the scene has been created (objects shown
// in the scene file as it loads stay quiet).
class SoundOnShow : public Component {
 public:
  Sound sound = Sound::Click;  // "Click", "ParkingTick", "LevelComplete" or "LevelFailed"
  static void reflect(ClassBuilder<SoundOnShow>& c);

 private:
  void onEnable() override;
};

// Ticks each time the fill image on its object grows past another multiple of `step`.
class FillTickSound : public Component {
 public:
  float step = 0.1f;  // fraction of the bar between ticks
  static void reflect(ClassBuilder<FillTickSound>& c);

 private:
  void start() override;
  void lateUpdate() override;
  int lastStep_ = 0;
};

// The sound named `name` ("Click", ...), or false when there is none of that name.

}  // namespace engine
