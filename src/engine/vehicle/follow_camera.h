// The follow camera of the vehicle package: keeps its object behind and above a target car,
// looking at it. The game only sets the target; how the camera follows is ours.
//
// Each late update (after the frame's physics and updates) it:
//   - eases towards its place `distance` behind the car's heading and `height` above it (a
//     little higher while the car reverses, to see over it), at `smoothing` per second of real
//     time, so the view still settles while the game is frozen behind a panel;
//   - keeps at least `minDistance` from the car across the ground, so a car backing towards it
//     pushes it back and stays in front of it;
//   - keeps `wallMargin` clear of static scenery on the line from the car to itself (a sphere
//     cast), moving in front of a wall rather than behind or inside it;
//   - looks at the point `lookHeight` above the car's origin.
// A new target is taken up at once, without easing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace engine {

class CarController;
class PhysicsWorld;

class FollowCamera : public Component {
 public:
  Ref<GameObject> target;      // the player's car; none leaves the camera where it is
  float distance = 7.5f;       // metres behind the target
  float height = 3.2f;         // metres above the target
  float lookHeight = 0.8f;     // metres above the target's origin that the camera aims at
  float smoothing = 6.0f;      // per second; higher follows more tightly
  float minDistance = 3.5f;    // metres across the ground the car may come at the closest
  float reverseHeight = 1.5f;  // extra metres of height while the car backs up
  float wallMargin = 0.3f;     // metres kept between the camera and static scenery

  void setTarget(GameObject* car) {
    target = car;
    snapNext_ = true;
  }
  static void reflect(ClassBuilder<FollowCamera>& c);

 private:
  void lateUpdate() override;
  bool snapNext_ = true;
  float extraHeight_ = 0;  // metres, eased towards reverseHeight while reversing
  Vec3 lastTargetPosition_;
  ObjectId targetSeen_;              // the target whose car controller is cached
  Ref<CarController> targetCar_;     // none when the target is not a car
  PhysicsWorld* physics_ = nullptr;  // the World's, once there is one (it lives as long)
};

}  // namespace engine
