#include "game/mechanics/parking_bay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "game/mechanics/corners.h"

namespace game {

std::array<bool, 4> cornersReached() {
  return {P1::parking1, P2::parking2, P3::parking3, P4::parking4};
}

void ParkingBay::reflect(engine::ClassBuilder<ParkingBay>& c) {
  c.field("width", &ParkingBay::width)
      .field("depth", &ParkingBay::depth)
      .field("fallback", &ParkingBay::fallback)
      .field("cornerLamps", &ParkingBay::cornerLamps)
      .field("marker", &ParkingBay::marker)
      .field("lampOff", &ParkingBay::lampOff)
      .field("lampOn", &ParkingBay::lampOn);
}

engine::Vec3 ParkingBay::centre() const {
  engine::Vec3 c = gameObject().position();
  c.y = 0;
  return c;
}

BayAlignment ParkingBay::alignmentOf(const engine::GameObject& car) const {
  using engine::Vec3;
  Vec3 axis = gameObject().forward();
  axis.y = 0;
  Vec3 heading = car.forward();
  heading.y = 0;
  BayAlignment a;
  if (engine::length(axis) > 1e-4f && engine::length(heading) > 1e-4f) {
    const float cosine =
        std::fabs(engine::dot(engine::normalized(axis), engine::normalized(heading)));
    a.angle = std::acos(std::min(cosine, 1.0f)) * engine::kRadToDeg;
  }
  Vec3 apart = car.position() - gameObject().position();
  apart.y = 0;
  a.offset = engine::length(apart);
  Vec3 side = gameObject().right();
  side.y = 0;
  if (engine::length(side) > 1e-4f) a.across = engine::dot(apart, engine::normalized(side));
  return a;
}

ParkingBay* ParkingBay::shown(engine::World& world) {
  ParkingBay* own = nullptr;
  ParkingBay* shared = nullptr;
  world.forEachObject([&](engine::GameObject& o) {
    if (own || !o.activeInHierarchy()) return;
    auto* bay = o.findComponent<ParkingBay>();
    if (!bay || !bay->enabled() || bay->destroying()) return;
    if (!bay->fallback)
      own = bay;
    else if (!shared)
      shared = bay;
  });
  return own ? own : shared;
}

void ParkingBay::update() {
  auto reached = cornersReached();
  if (shown(world()) != this) reached = {};
  const bool found = reached[0] || reached[1] || reached[2] || reached[3];
  if (engine::GameObject* m = marker.get(); m && m->activeSelf() == found) m->setActive(!found);
  for (size_t i = 0; i < cornerLamps.size() && i < reached.size(); ++i) {
    const int state = reached[i] ? 1 : 0;
    if (lampState_[i] == state) continue;
    engine::GameObject* lamp = cornerLamps[i].get();
    if (!lamp) continue;
    auto* renderer = lamp->findComponent<engine::MeshRenderer>();
    if (!renderer) continue;
    engine::Material& m = renderer->material();
    m.baseColor = reached[i] ? lampOn : lampOff;
    m.emission = reached[i] ? 0.9f : 0.1f;
    lampState_[i] = state;
  }
}

}  // namespace game
