#include "engine/render/car_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/world.h"
#include "engine/render/car_shapes.h"
#include "engine/render/material.h"

namespace engine {
namespace {

// FNV-1a with a final mix (names that differ in one digit must land far apart): a stable
// hash, the same on every machine and every run.
uint32_t hashOf(const std::string& text, uint32_t h = 2166136261u) {
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

void setMaterial(GameObject* lamp, const char* material) {
  if (!lamp) return;
  if (auto* r = lamp->findComponent<MeshRenderer>()) r->materialName = material;
}

}  // namespace

void CarModel::reflect(ClassBuilder<CarModel>& c) {
  c.field("style", &CarModel::style)
      .field("paint", &CarModel::paint)
      .field("styles", &CarModel::styles)
      .field("paints", &CarModel::paints)
      .field("length", &CarModel::length)
      .field("width", &CarModel::width)
      .field("height", &CarModel::height)
      .field("wheelRadius", &CarModel::wheelRadius)
      .field("lit", &CarModel::lit);
}

void CarModel::setWheelPose(GameObject& wheel, float steerDegrees, float spinDegrees) {
  wheel.setLocalRotation(Quat::angleAxis(steerDegrees, Vec3::up()) *
                         Quat::angleAxis(spinDegrees, Vec3::right()));
}

void CarModel::setLamps(bool braking, bool reversing) {
  if (braking == braking_ && reversing == reversing_) return;
  braking_ = braking;
  reversing_ = reversing;
  showLamps();
}

void CarModel::showLamps() {
  for (int i = 0; i < 2; ++i) {
    setMaterial(headlights_[i].get(), lit ? "car-headlight" : "car-headlight-off");
    setMaterial(taillights_[i].get(), braking_ ? "car-brakelight"
                                      : lit    ? "car-taillight"
                                               : "car-taillight-off");
    setMaterial(reverseLights_[i].get(), reversing_ ? "car-reverse-light-on" : "car-reverse-light");
  }
}

void CarModel::pickVariant() {
  drawnStyle_ = style;
  drawnPaint_ = paint;
  if (style != Style::Any) return;
  // The same car park every time: the pick depends on where the car is and what it is called,
  // never on the order cars are made in.
  const Vec3 p = gameObject().position();
  const std::string where = gameObject().path() + "@" + std::to_string(std::lround(p.x * 10)) +
                            "," + std::to_string(std::lround(p.z * 10));
  const uint32_t h = hashOf(where);
  std::vector<Style> from = styles;
  from.erase(std::remove(from.begin(), from.end(), Style::Any), from.end());
  if (from.empty()) from = {Style::Compact, Style::Saloon, Style::Suv, Style::Estate};
  drawnStyle_ = from[h % from.size()];
  if (!paints.empty()) drawnPaint_ = paints[hashOf(where, h) % paints.size()];
}

void CarModel::awake() {
  pickVariant();
  const CarDesign& d = *findCarDesign(enumName(drawnStyle_), length);
  const CarLayout layout = carLayout(d);
  const float L = length > 0 ? length : d.length;
  const float W = width > 0 ? width : d.width;
  const float H = height > 0 ? height : d.height;
  const float r = wheelRadius > 0 ? wheelRadius : d.wheelRadius;
  // The layout is in the design's metres; a car of another size stretches it.
  const Vec3 stretch{W / d.width, H / d.height, L / d.length};
  auto fitted = [&](Vec3 v) { return Vec3{v.x * stretch.x, v.y * stretch.y, v.z * stretch.z}; };
  World& w = world();

  auto add = [&](GameObject& parent, const char* name, const std::string& mesh,
                 const char* material, Vec3 position, Vec3 size,
                 Quat rotation = Quat::identity()) -> GameObject& {
    GameObject& o = w.createObject(name, &parent);
    o.setLocalPosition(position);
    o.setLocalRotation(rotation);
    o.setLocalScale(size);
    auto& mr = o.addComponent<MeshRenderer>();
    mr.mesh = mesh;
    mr.materialName = material;
    return o;
  };
  GameObject& car = gameObject();

  const Vec3 centre{0, H / 2, 0}, size{W, H, L};
  add(car, "Body", carMeshName(d, CarSurface::Paint), "car-paint", centre, size)
      .component<MeshRenderer>()
      .material()
      .baseColor = drawnPaint_;
  add(car, "Glass", carMeshName(d, CarSurface::Glass), "car-glass", centre, size);
  add(car, "Trim", carMeshName(d, CarSurface::Trim), "car-trim", centre, size);
  add(car, "PlateFront", "box", "car-plate", fitted(layout.plateFront.centre),
      fitted(layout.plateFront.size));
  add(car, "PlateRear", "box", "car-plate", fitted(layout.plateRear.centre),
      fitted(layout.plateRear.size));

  auto pair = [&](const CarPart& part, const char* left, const char* right, Ref<GameObject>* out) {
    for (int i = 0; i < 2; ++i) {
      Vec3 at = fitted(part.centre);
      if (i == 1) at.x = -at.x;
      out[i] = &add(car, i == 0 ? left : right, "box", "car-headlight", at, fitted(part.size));
    }
  };
  pair(layout.headlight, "HeadlightL", "HeadlightR", headlights_);
  pair(layout.taillight, "TaillightL", "TaillightR", taillights_);
  pair(layout.reverseLight, "ReverseLightL", "ReverseLightR", reverseLights_);
  showLamps();

  const float tyreW = layout.tyreWidth * r / d.wheelRadius;
  const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
  // The cylinder stands along Y; a quarter turn about Z lays its axis along the axle.
  const Quat lay = Quat::angleAxis(90, Vec3::forward());
  for (int i = 0; i < 4; ++i) {
    // A wheel node the car already has (a drivable car's, which its controller moves) gets
    // the tyre; otherwise the model makes one at its hub.
    GameObject* given = car.findChild(names[i]);
    GameObject& node = given ? *given : w.createObject(names[i], &car);
    if (!given)
      node.setLocalPosition({layout.hubs[i].x * stretch.x, r, layout.hubs[i].z * stretch.z});
    add(node, "Tyre", "cylinder", "car-tyre", {}, {2 * r, tyreW, 2 * r}, lay);
    add(node, "Rim", kWheelRimMesh, "car-rim", {}, {tyreW + 0.02f, 1.3f * r, 1.3f * r});
    add(node, "SpokeA", "box", "car-trim", {}, {tyreW + 0.04f, 0.08f, 1.15f * r});
    add(node, "SpokeB", "box", "car-trim", {}, {tyreW + 0.04f, 1.15f * r, 0.08f});
    wheels_[i] = &node;
  }
}

}  // namespace engine
