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
  Sound sound = Sound::Click;  // by name in a scene file: "Click", "LevelComplete", ...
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

// Plays `sound` when a body whose object is tagged `withTag` starts touching its object (an
// obstacle's own knock), at most once per `minInterval` seconds of real time, so a car
// scraping along a wall is not a machine gun.
class SoundOnContact : public Component {
 public:
  Sound sound = Sound::HitCar;  // by name in a scene file: "HitCone", "HitCar", ...
  std::string withTag = "Player";
  float minInterval = 0.3f;  // seconds, real time
  static void reflect(ClassBuilder<SoundOnContact>& c);

 private:
  void onCollisionEnter(const Collision& collision) override;
  double lastPlayed_ = -1e9;  // real seconds since the app started
};

}  // namespace engine
