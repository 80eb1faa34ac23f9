// The follow camera of the vehicle package: keeps its object behind and above a target car,
// smoothly, looking at it. The game only sets the target; how the camera follows is ours.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace engine {

class FollowCamera : public Component {
 public:
  Ref<GameObject> target;   // the player's car; none leaves the camera where it is
  float distance = 7.5f;    // metres behind the target
  float height = 3.2f;      // metres above the target
  float lookHeight = 0.8f;  // metres above the target's origin that the camera aims at
  float smoothing = 6.0f;   // per second; higher follows more tightly

  void setTarget(GameObject* car) {
    target = car;
    snapNext_ = true;
  }
  static void reflect(ClassBuilder<FollowCamera>& c);

 private:
  void lateUpdate() override;
  bool snapNext_ = true;
};

}  // namespace engine
