/*
 * Picks the target bay of a world, measures how a car stands in it and lights its corner lamps.
 * Bays join a per-world list when enabled and leave it when disabled or destroyed; shown() filters
 * that list and breaks ties by scene order. Each update() asks shown() again, so a bay that loses
 * the target role darkens its own lamps. The measurements drop height and change nothing.
 */
#include "game/mechanics/parking_bay.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

float ParkingBay::groundDistanceTo(const engine::GameObject& car) const {
  engine::Vec3 apart = car.position() - gameObject().position();
  apart.y = 0;
  return engine::length(apart);
}

BayAlignment ParkingBay::alignmentOf(const engine::GameObject& car) const {
  using engine::Vec3;
  Vec3 axis = gameObject().forward();
  axis.y = 0;
  Vec3 heading = car.forward();
  heading.y = 0;
  BayAlignment a;
  // A nearly vertical direction leaves almost nothing on the ground to normalize; the angle then
  // stays at its default 0.
  if (engine::length(axis) > 1e-4f && engine::length(heading) > 1e-4f) {
    // The absolute value folds opposite headings together: 170 degrees apart gives cosine -0.985,
    // which becomes 0.985 and reads as 10 degrees.
    const float cosine =
        std::fabs(engine::dot(engine::normalized(axis), engine::normalized(heading)));
    // Rounding can push the cosine just above 1, where acos would return NaN.
    a.angle = std::acos(std::min(cosine, 1.0f)) * engine::kRadToDeg;
  }
  a.offset = groundDistanceTo(car);
  Vec3 apart = car.position() - gameObject().position();
  apart.y = 0;
  Vec3 side = gameObject().right();
  side.y = 0;
  // Projects the offset on the bay's right: in a level bay, a car 3 m along and 0.4 m left gives
  // across -0.4 and offset about 3.03.
  if (engine::length(side) > 1e-4f) a.across = engine::dot(apart, engine::normalized(side));
  return a;
}

namespace {

// The bays that are active and enabled. The HUD, the rating and every bay ask for the target
// each frame; a walk over the whole scene for it cost more than the rest of a frame.
struct ActiveBays : engine::WorldService {
  // Held in the order of enabling, not scene order, which is why shown() has to compare positions
  // in the scene.
  std::vector<ParkingBay*> bays;
};

// The objects from the root down to `o`.
std::vector<const engine::GameObject*> lineOf(const engine::GameObject& o) {
  std::vector<const engine::GameObject*> line;
  for (const engine::GameObject* p = &o; p; p = p->parent()) line.push_back(p);
  std::reverse(line.begin(), line.end());
  return line;
}

// Whether `a` comes before `b` in the scene order (depth first, roots in creation order:
// World::forEachObject).
bool comesFirst(const engine::GameObject& a, const engine::GameObject& b,
                const engine::World& world) {
  // Walks both root-to-object paths to the first place they differ, then compares the two siblings
  // found there.
  const auto la = lineOf(a), lb = lineOf(b);
  size_t i = 0;
  while (i < la.size() && i < lb.size() && la[i] == lb[i]) ++i;
  if (i == la.size() || i == lb.size()) return la.size() < lb.size();  // an object above another
  // At i == 0 the objects lie under different roots; otherwise la[i - 1] is their last common
  // ancestor.
  const auto& siblings = i == 0 ? world.roots() : la[i - 1]->children();
  return std::find(siblings.begin(), siblings.end(), la[i]) <
         std::find(siblings.begin(), siblings.end(), lb[i]);
}

}  // namespace

void ParkingBay::onEnable() {
  auto& bays = world().service<ActiveBays>().bays;
  if (std::find(bays.begin(), bays.end(), this) == bays.end()) bays.push_back(this);
}

void ParkingBay::onDisable() {
  std::erase(world().service<ActiveBays>().bays, this);
}

void ParkingBay::onDestroy() {
  std::erase(world().service<ActiveBays>().bays, this);
}

ParkingBay* ParkingBay::shown(engine::World& world) {
  ParkingBay* own = nullptr;
  ParkingBay* shared = nullptr;
  for (ParkingBay* bay : world.service<ActiveBays>().bays) {
    const engine::GameObject& o = bay->gameObject();
    if (!o.activeInHierarchy() || o.destroying() || !bay->enabled() || bay->destroying()) continue;
    // Aliases the best candidate of the bay's own group, so one comparison serves both groups.
    ParkingBay*& first = bay->fallback ? shared : own;
    if (!first || comesFirst(o, first->gameObject(), world)) first = bay;
  }
  return own ? own : shared;
}

void ParkingBay::update() {
  auto reached = cornersReached();
  // The corner flags belong to no particular bay, so every bay but the target must treat them as
  // unset.
  if (shown(world()) != this) reached = {};
  const bool found = reached[0] || reached[1] || reached[2] || reached[3];
  if (engine::GameObject* m = marker.get(); m && m->activeSelf() == found) m->setActive(!found);
  for (size_t i = 0; i < cornerLamps.size() && i < reached.size(); ++i) {
    const int state = reached[i] ? 1 : 0;
    // The initial -1 matches neither state, so the first pass paints the lamp. The state is stored
    // only after painting, so a lamp without an object or renderer is tried again next frame.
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
