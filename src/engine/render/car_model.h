// The look of a car, built from primitives as child objects of the car's object, so a car is
// one component in a scene file and the vehicle code can turn its wheels.
//
// The car's object is the model's origin: on the ground, at the middle of its footprint,
// facing +Z. At creation (awake) the component adds these children, each with a MeshRenderer:
//   "Body", "BumperFront", "BumperRear"            paint (the body's own material copies) and trim
//   "Cabin", "Windshield", "RearWindow",
//   "SideWindowL", "SideWindowR"                    roof in paint, windows in "car-glass"
//   "HeadlightL", "HeadlightR", "TaillightL", "TaillightR"   lit ("car-headlight", "car-taillight")
//   "WheelFL", "WheelFR", "WheelRL", "WheelRR"     wheel nodes at the hubs (y = wheel radius),
//                                                   each holding a tyre, a rim and spokes
// A wheel node's local rotation is the wheel's pose: setWheelPose() writes it. A child of that
// name that the car already has (the empty wheel nodes of a drivable car, which its
// CarController places and turns) is used as it is, where it is, and gets the tyre. Look the
// wheels up in start() or later (wheel()), never in another component's awake: creation order
// between components is not fixed.
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace engine {

class CarModel : public Component {
 public:
  // Proportions: "compact" (short, tall cabin), "saloon" or "suv" (tall, big wheels).
  enum class Style { Compact, Saloon, Suv };
  Style style = Style::Saloon;  // "compact", "saloon" or "suv" in a scene file
  Color paint{0.80f, 0.14f, 0.12f, 1};
  // Overall size in metres; 0 takes the style's own.
  float length = 0;
  float width = 0;
  float height = 0;
  float wheelRadius = 0;  // metres; 0 takes the style's own

  enum Wheel { FrontLeft = 0, FrontRight = 1, RearLeft = 2, RearRight = 3 };
  // The wheel node, or nullptr before creation or once destroyed.
  GameObject* wheel(Wheel which) const { return wheels_[which].get(); }
  // Steer turns the wheel about the car's up axis (positive: towards the car's right); spin
  // turns it about its axle (positive: rolling forward). Degrees.
  static void setWheelPose(GameObject& wheel, float steerDegrees, float spinDegrees);
  static void reflect(ClassBuilder<CarModel>& c);

 private:
  void awake() override;
  Ref<GameObject> wheels_[4];
};

template <>
struct EnumNames<CarModel::Style> {
  static constexpr EnumName<CarModel::Style> values[] = {{CarModel::Style::Compact, "compact"},
                                                         {CarModel::Style::Saloon, "saloon"},
                                                         {CarModel::Style::Suv, "suv"}};
};

}  // namespace engine
