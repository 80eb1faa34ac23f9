// What the driving screen makes the player feel: a hit flashes the screen's edge, shakes the
// camera, rumbles a controller and pulses the hit counter; the countdown turns amber and red
// and ticks as time runs low; the failed panel says why the level failed. Each is a component
// of the driving scene that only reads game state and decides no outcome.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/cached_lookup.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace engine {
class Image;
class UiRect;
}  // namespace engine

namespace game {

class HitCheck;
class gamemanag;

// Fills the failed panel's lines when it shows: why the level failed and the hits taken. The
// reason is LevelFailure's, which this component clears when the screen starts.
class FailureReport : public engine::Component {
 public:
  engine::Ref<engine::GameObject> gameManager;  // carries gamemanag (its Car, its panel)
  engine::Ref<engine::GameObject> reason;       // a Text: "TIME RAN OUT", ...
  engine::Ref<engine::GameObject> hits;         // a Text: "HITS TAKEN: 2"
  static void reflect(engine::ClassBuilder<FailureReport>& c);

  // The panel's line for a reason ("TIME RAN OUT"); empty for none.
  static const char* reasonLine(int32_t reason);

 private:
  void start() override;
  void update() override;  // also while frozen
  bool shown_ = false;
};

// Colours the countdown's label by the time left and ticks each second while it is low. The
// label's text stays the countdown's own.
class CountdownWarning : public engine::Component {
 public:
  engine::Ref<engine::GameObject> timer;  // carries TimeControl
  engine::Ref<engine::GameObject> label;  // the countdown's Text
  float amberBelow = 10;                  // seconds left
  float redBelow = 5;                     // seconds left
  engine::Color amber{1.0f, 0.7f, 0.0f, 1};
  engine::Color red{1.0f, 0.24f, 0.24f, 1};
  static void reflect(engine::ClassBuilder<CountdownWarning>& c);

  int32_t ticks() const { return ticks_; }  // ticks played since start-up

 private:
  void start() override;
  void update() override;
  engine::Color normal_{1, 1, 1, 1};
  int32_t lastWhole_ = -1;  // the whole seconds left last frame, rounded up
  int32_t ticks_ = 0;
};

// Reacts to each hit the car takes (its HitCheck count going up) and to touching a barrier.
// The shake is left out while the setting "view.reduced-motion" is on, the rumble while
// "controls.rumble" is off.
class HitFeedback : public engine::Component {
 public:
  engine::Ref<engine::GameObject> gameManager;  // carries gamemanag (its Car)
  engine::Ref<engine::GameObject> camera;       // carries the FollowCamera
  engine::Ref<engine::GameObject> flash;        // shown while flashing; its Images fade out
  engine::Ref<engine::GameObject> counter;      // the hit counter, its UiRect pulses
  float flashSeconds = 0.45f;                   // real time
  float pulseSeconds = 0.35f;                   // real time
  float pulseScale = 1.3f;                      // the counter's size at the start of a pulse
  float shakeSeconds = 0.35f;                   // real time
  float shakeMetres = 0.15f;
  float rumbleStrength = 0.6f;  // 0..1
  float rumbleSeconds = 0.25f;
  static void reflect(engine::ClassBuilder<HitFeedback>& c);

  int32_t reactions() const { return reactions_; }  // hits and barrier touches reacted to

 private:
  void start() override;
  void update() override;  // also while frozen: a third hit freezes the game
  void react();
  int32_t hitsSeen_ = 0;
  bool barrierSeen_ = false;
  int32_t reactions_ = 0;
  float flashLeft_ = 0, pulseLeft_ = 0;
  engine::Vec2 counterSize_{0, 0};
  std::vector<float> flashAlpha_;  // each flash Image's alpha as the scene gives it
  engine::CachedLookup<gamemanag> manager_;
  engine::CachedLookup<HitCheck> hitCheck_;
  engine::CachedLookup<engine::UiRect> counterRect_;
  std::vector<engine::Image*> flashImages_;  // at or under `flash`, depth first
  engine::ObjectId flashImagesOf_;
  uint64_t flashImagesAt_ = ~uint64_t{0};  // the World's structureVersion() they are from
};

}  // namespace game
