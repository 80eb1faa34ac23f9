// The follow camera of the vehicle package: keeps its object near a target car, looking at it
// or, in the bumper view, along it. The game only sets the target; how the camera follows is
// ours.
//
// Three views, cycled by the camera key (InputState action Camera), by an on-screen button
// (operation "nextView") and by the console; the chosen view is the setting "camera.default"
// (follow, high, bumper), read at start-up and written on every change, so it carries over to
// later levels, restarts and runs:
//   follow  `distance` behind and `height` above the car, looking at the point `lookHeight`
//           above its origin;
//   high    `highDistance` behind and `highHeight` above, looking down over the car and what
//           is around it;
//   bumper  low, just beyond the car's front bumper, looking ahead.
// While the car backs up (faster than 0.5 m/s) every view turns round to face the way it is
// going, so the player sees where the car is backing to; it turns back once the car drives
// forward again. The turn and the following ease at `smoothing` per second of real time, so the
// view still settles while the game is frozen behind a panel.
//
// Where it ends, every late update (after the frame's physics and updates): never inside a
// solid collider, its own car's included, and never closer than `wallMargin` to static or
// kinematic scenery. When the line from the car to the wanted place is blocked (a wall, a
// parked car), the camera climbs to a steeper place over the car that is clear; when none is,
// it stops in front of the obstacle and at least `roofClearance` above the car's roof.
// A new target is taken up at once, without easing.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/vehicle/scenery_sweep.h"

namespace engine {

class CarController;
class PhysicsWorld;

enum class CameraView { Follow, High, Bumper };
// "follow", "high", "bumper".
const char* cameraViewName(CameraView view);
// False when `name` is none of them.
bool parseCameraView(const std::string& name, CameraView& view);

class FollowCamera : public Component {
 public:
  Ref<GameObject> target;        // the player's car; none leaves the camera where it is
  float distance = 7.5f;         // metres behind the target (follow)
  float height = 3.2f;           // metres above the target (follow)
  float lookHeight = 0.8f;       // metres above the target's origin that the camera aims at
  float smoothing = 6.0f;        // per second; higher follows more tightly
  float minDistance = 3.5f;      // metres across the ground the car may come at the closest
  float reverseHeight = 1.5f;    // extra metres of height while the car backs up (follow)
  float wallMargin = 0.3f;       // metres kept between the camera and scenery
  float highDistance = 6.0f;     // metres behind the target (high)
  float highHeight = 12.0f;      // metres above the target (high)
  float bumperHeight = 0.95f;    // metres above the ground (bumper)
  float bumperAhead = 0.3f;      // metres beyond the car's bumper (bumper)
  float roofClearance = 1.0f;    // metres kept above the car's roof when pulled in over it

  static constexpr const char* kSetting = "camera.default";

  void setTarget(GameObject* car) {
    target = car;
    snapNext_ = true;
  }
  CameraView view() const { return view_; }
  // Changes the view and remembers it in the setting "camera.default".
  void setView(CameraView view);
  void nextView();  // follow -> high -> bumper -> follow
  // A brief shake (a hit): the view trembles by up to `metres` (kept under half of wallMargin,
  // so it never reaches into scenery), dying away over `seconds` of real time. A new shake
  // replaces one still running if it is stronger.
  void shake(float seconds, float metres);
  bool shaking() const { return shakeLeft_ > 0; }
  // True while the view faces the way a reversing car goes.
  bool facingBackwards() const { return backwards_; }

  static void reflect(ClassBuilder<FollowCamera>& c);

 private:
  void start() override;
  void lateUpdate() override;
  void measureTarget(GameObject& car);
  // Where the camera goes instead of `wanted` so that nothing is in its way from `aim`;
  // `carMargin` is metres kept around the car's sides and bumpers.
  Vec3 clearOfScenery(Vec3 aim, Vec3 wanted, Vec3 carPos, float carMargin);
  // Whether `p` is within `margin` of the target car's box, lower than roofClearance over it.
  bool overCar(Vec3 p, float margin) const;
  Vec3 shakeOffset();  // this frame's tremble, metres; advances the shake

  CameraView view_ = CameraView::Follow;
  bool snapNext_ = true;
  bool backwards_ = false;
  float yaw_ = 0;          // degrees, the heading the view looks along (eased)
  float extraHeight_ = 0;  // metres, eased towards reverseHeight while reversing
  Vec3 free_;              // where the camera would be with nothing in the way (eased)
  float shakeLeft_ = 0, shakeLength_ = 0, shakeSize_ = 0, shakeTime_ = 0;  // seconds, metres
  Vec3 lastTargetPosition_;
  ObjectId targetSeen_;              // the target whose car controller and size are cached
  Ref<CarController> targetCar_;     // none when the target is not a car
  float halfLength_ = 2.25f;         // metres from the car's origin to its bumpers
  float halfWidth_ = 0.9f;           // metres from its origin to its sides
  float roof_ = 1.5f;                // metres from its origin up to its roof
  PhysicsWorld* physics_ = nullptr;  // the World's, once there is one (it lives as long)
  ScenerySweep sweep_;               // the casts clear of the scenery, every frame
};

}  // namespace engine
