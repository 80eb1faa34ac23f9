// A simple animation controller: while enabled, it moves and turns its object from the pose it
// had when first enabled by `moveBy` (metres, local) and `rotateBy` (Euler degrees, own axes)
// over `duration` seconds of scaled game time, eased in and out, then holds the end pose.
// Scenes place it disabled ("enabled": false) on a door; enabling it plays the opening.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace engine {

class Animator : public Component {
 public:
  Vec3 moveBy;            // metres, in the parent's space
  Vec3 rotateBy;          // Euler degrees about the object's own axes
  float duration = 1.0f;  // seconds of scaled game time

  // 0 before the first frame of play, 1 once the end pose is reached.
  float progress() const { return duration > 0 ? clamp01(elapsed_ / duration) : 1.0f; }
  void play() { setEnabled(true); }
  // Seconds of play so far; setting it (a rewind) puts the object at that point at once when
  // the animator is enabled.
  float elapsed() const { return elapsed_; }
  void setElapsed(float seconds);
  static void reflect(ClassBuilder<Animator>& c);

 private:
  void onEnable() override;
  void update() override;
  void applyPose();
  bool captured_ = false;
  Vec3 startPosition_;
  Quat startRotation_;
  float elapsed_ = 0;
};

}  // namespace engine
