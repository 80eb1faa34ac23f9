// The look of a car, built from the car bodies' meshes (car_shapes.h) and primitives as child
// objects of the car's object, so a car is one component in a scene file and the vehicle code
// can turn its wheels and light its lamps.
//
// The car's object is the model's origin: on the ground, at the middle of its footprint,
// facing +Z. At creation (awake) the component adds these children, each with a MeshRenderer:
//   "Body"                       the painted body, roof, pillars and mirrors (its own material)
//   "Glass", "Trim"              windscreen, side and rear windows; bumpers, grille, underbody
//   "PlateFront", "PlateRear"    number plates
//   "HeadlightL", "HeadlightR", "TaillightL", "TaillightR", "ReverseLightL", "ReverseLightR"
//   "WheelFL", "WheelFR", "WheelRL", "WheelRR"   wheel nodes at the hubs (y = wheel radius),
//                                                each holding a tyre, a rim and spokes
// A wheel node's local rotation is the wheel's pose: setWheelPose() writes it. A child of that
// name that the car already has (the empty wheel nodes of a drivable car, which its
// CarController places and turns) is used as it is, where it is, and gets the tyre. Look the
// wheels up in start() or later (wheel()), never in another component's awake: creation order
// between components is not fixed.
//
// Lamps: the materials named in data/materials.json, switched by name. A `lit` car (engine
// running) shows "car-headlight" and "car-taillight"; an unlit one (parked) "car-headlight-off"
// and "car-taillight-off". setLamps() lights the brake lights ("car-brakelight") and the
// reversing lamps ("car-reverse-light-on"; else "car-reverse-light").
#pragma once

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace engine {

struct CarDesign;

class CarModel : public Component {
 public:
  // The body: "compact" (a hatchback), "saloon", "suv", "estate", or "any": one of `styles`
  // picked by the object's path and position, in one of `paints`, the same one every time.
  enum class Style { Compact, Saloon, Suv, Estate, Any };
  Style style = Style::Saloon;
  Color paint{0.80f, 0.14f, 0.12f, 1};
  std::vector<Style> styles;  // what "any" picks from; empty: every style
  std::vector<Color> paints;  // what "any" paints with; empty: `paint`
  // Overall size in metres; 0 takes the body's own. Each style has bodies of a few sizes (the
  // drivable car's, the parked car's): the one nearest `length` is drawn, scaled to the size.
  float length = 0;
  float width = 0;
  float height = 0;
  float wheelRadius = 0;  // metres; 0 takes the body's own
  bool lit = true;        // head and tail lamps on (a car with its engine running)

  enum Wheel { FrontLeft = 0, FrontRight = 1, RearLeft = 2, RearRight = 3 };
  // The wheel node, or nullptr before creation or once destroyed.
  GameObject* wheel(Wheel which) const { return wheels_[which].get(); }
  // Steer turns the wheel about the car's up axis (positive: towards the car's right); spin
  // turns it about its axle (positive: rolling forward). Degrees.
  static void setWheelPose(GameObject& wheel, float steerDegrees, float spinDegrees);

  // The brake lights and the reversing lamps, from what the car does (its CarController calls
  // this every frame). Both start off.
  void setLamps(bool braking, bool reversing);
  bool braking() const { return braking_; }
  bool reversing() const { return reversing_; }
  // The style and paint drawn: `style` and `paint`, or what "any" picked. Valid from creation.
  Style drawnStyle() const { return drawnStyle_; }
  Color drawnPaint() const { return drawnPaint_; }

  static void reflect(ClassBuilder<CarModel>& c);

 private:
  void awake() override;
  void pickVariant();
  void showLamps();
  Ref<GameObject> wheels_[4];
  Ref<GameObject> headlights_[2], taillights_[2], reverseLights_[2];
  bool braking_ = false, reversing_ = false;
  Style drawnStyle_ = Style::Saloon;
  Color drawnPaint_;
};

template <>
struct EnumNames<CarModel::Style> {
  static constexpr EnumName<CarModel::Style> values[] = {{CarModel::Style::Compact, "compact"},
                                                         {CarModel::Style::Saloon, "saloon"},
                                                         {CarModel::Style::Suv, "suv"},
                                                         {CarModel::Style::Estate, "estate"},
                                                         {CarModel::Style::Any, "any"}};
};

}  // namespace engine
