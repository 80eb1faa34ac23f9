// The ghost: a see-through car that drives a recorded attempt alongside the player, at the
// attempt's own clock (ReplaySystem::attemptSeconds), colliding with nothing (it has no
// collider and no body).
//
// spawn() makes it as a new root object with a CarModel like the player's (style and size),
// all of its parts drawn see-through in `tint` and casting no shadow. While the world's
// recording runs it follows the recorded car; it stops where the recording ends, and hides
// when the attempt is over or the "view.ghost" setting is turned off.
#pragma once

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/replay/recording.h"

namespace engine {

class CarModel;

class GhostCar : public Component {
 public:
  Color tint{0.55f, 0.8f, 1.0f, 0.38f};

  // Makes the ghost of `recording` in the current scene, shaped like `like` (the player's car
  // model; the default look without one).
  static GhostCar& spawn(World& world, const Recording& recording, const CarModel* like);
  const Recording& recording() const { return recording_; }

  static void reflect(ClassBuilder<GhostCar>& c);

 private:
  void lateUpdate() override;
  Recording recording_;
  bool tinted_ = false;
};

// The setting that shows the ghost.
constexpr const char* kGhostSetting = "view.ghost";

}  // namespace engine
