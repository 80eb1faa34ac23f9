#include "engine/render/car_model.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/material.h"

namespace engine {
namespace {

struct Proportions {
  const char* name;
  float length, width, height, wheelRadius;
  float bodyShare;    // share of the height above the ground clearance taken by the body
  float cabinShare;   // share of the length taken by the cabin
  float cabinOffset;  // cabin centre, as a share of the length (negative: towards the rear)
  float wheelbase;    // share of the length between the axles
};

const Proportions kStyles[] = {
    {"compact", 3.7f, 1.70f, 1.50f, 0.30f, 0.46f, 0.58f, -0.03f, 0.64f},
    {"saloon", 4.5f, 1.80f, 1.42f, 0.33f, 0.47f, 0.48f, -0.04f, 0.60f},
    {"suv", 4.7f, 1.95f, 1.80f, 0.40f, 0.52f, 0.60f, -0.07f, 0.60f},
};

const Proportions& proportionsOf(CarModel::Style style) {
  for (const Proportions& s : kStyles)
    if (std::string(enumName(style)) == s.name) return s;
  return kStyles[1];
}

}  // namespace

void CarModel::reflect(ClassBuilder<CarModel>& c) {
  c.field("style", &CarModel::style)
      .field("paint", &CarModel::paint)
      .field("length", &CarModel::length)
      .field("width", &CarModel::width)
      .field("height", &CarModel::height)
      .field("wheelRadius", &CarModel::wheelRadius);
}

void CarModel::setWheelPose(GameObject& wheel, float steerDegrees, float spinDegrees) {
  wheel.setLocalRotation(Quat::angleAxis(steerDegrees, Vec3::up()) *
                         Quat::angleAxis(spinDegrees, Vec3::right()));
}

void CarModel::awake() {
  const Proportions& s = proportionsOf(style);
  const float L = length > 0 ? length : s.length;
  const float W = width > 0 ? width : s.width;
  const float H = height > 0 ? height : s.height;
  const float r = wheelRadius > 0 ? wheelRadius : s.wheelRadius;
  World& w = world();

  auto add = [&](GameObject& parent, const char* name, const char* mesh, const char* material,
                 Vec3 position, Vec3 size, Quat rotation = Quat::identity()) -> GameObject& {
    GameObject& o = w.createObject(name, &parent);
    o.setLocalPosition(position);
    o.setLocalRotation(rotation);
    o.setLocalScale(size);
    auto& mr = o.addComponent<MeshRenderer>();
    mr.mesh = mesh;
    mr.materialName = material;
    return o;
  };
  auto painted = [&](GameObject& o) { o.component<MeshRenderer>().material().baseColor = paint; };
  GameObject& car = gameObject();

  const float clearance = r * 0.7f;
  const float bodyTop = clearance + (H - clearance) * s.bodyShare;
  const float bodyH = bodyTop - clearance;
  painted(add(car, "Body", "box", "car-paint", {0, clearance + bodyH / 2, 0}, {W, bodyH, L}));
  add(car, "BumperFront", "box", "car-trim", {0, clearance + 0.12f, L / 2},
      {W * 1.02f, 0.2f, 0.14f});
  add(car, "BumperRear", "box", "car-trim", {0, clearance + 0.12f, -L / 2},
      {W * 1.02f, 0.2f, 0.14f});

  const float cabinH = H - bodyTop;
  const float cabinL = L * s.cabinShare;
  const float cabinW = W * 0.84f;
  const float cz = L * s.cabinOffset;
  const float cy = bodyTop + cabinH / 2;
  const float roofL = cabinL * 0.5f, frontL = cabinL * 0.28f, rearL = cabinL * 0.22f;
  painted(add(car, "Cabin", "box", "car-paint", {0, cy, cz}, {cabinW * 0.98f, cabinH, roofL}));
  // The wedge climbs towards +Z; turned about, it leans the windshield back from the bonnet.
  add(car, "Windshield", "wedge", "car-glass", {0, cy, cz + roofL / 2 + frontL / 2},
      {cabinW, cabinH, frontL}, Quat::angleAxis(180, Vec3::up()));
  add(car, "RearWindow", "wedge", "car-glass", {0, cy, cz - roofL / 2 - rearL / 2},
      {cabinW, cabinH, rearL});
  for (float side : {-1.0f, 1.0f})
    add(car, side < 0 ? "SideWindowL" : "SideWindowR", "box", "car-glass",
        {side * (cabinW * 0.49f + 0.012f), bodyTop + cabinH * 0.5f, cz},
        {0.03f, cabinH * 0.62f, roofL * 0.92f});

  const float lampY = bodyTop - std::min(0.14f, bodyH * 0.3f);
  for (float side : {-1.0f, 1.0f}) {
    bool left = side < 0;
    add(car, left ? "HeadlightL" : "HeadlightR", "box", "car-headlight",
        {side * W * 0.33f, lampY, L / 2 + 0.01f}, {W * 0.2f, 0.12f, 0.04f});
    add(car, left ? "TaillightL" : "TaillightR", "box", "car-taillight",
        {side * W * 0.35f, lampY, -L / 2 - 0.01f}, {W * 0.18f, 0.1f, 0.04f});
  }

  const float tyreW = r * 0.72f;
  const float track = W / 2 - tyreW * 0.42f;
  const float axle = L * s.wheelbase / 2;
  const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
  const Vec3 hubs[4] = {{-track, r, axle}, {track, r, axle}, {-track, r, -axle}, {track, r, -axle}};
  // The cylinder stands along Y; a quarter turn about Z lays its axis along the axle.
  const Quat lay = Quat::angleAxis(90, Vec3::forward());
  for (int i = 0; i < 4; ++i) {
    // A wheel node the car already has (a drivable car's, which its controller moves) gets
    // the tyre; otherwise the model makes one at its hub.
    GameObject* given = car.findChild(names[i]);
    GameObject& node = given ? *given : w.createObject(names[i], &car);
    if (!given) node.setLocalPosition(hubs[i]);
    add(node, "Tyre", "cylinder", "car-tyre", {}, {2 * r, tyreW, 2 * r}, lay);
    add(node, "Rim", "cylinder", "car-rim", {}, {1.25f * r, tyreW + 0.02f, 1.25f * r}, lay);
    add(node, "SpokeA", "box", "car-trim", {}, {tyreW + 0.04f, 0.08f, 1.15f * r});
    add(node, "SpokeB", "box", "car-trim", {}, {tyreW + 0.04f, 1.15f * r, 0.08f});
    wheels_[i] = &node;
  }
}

}  // namespace engine
