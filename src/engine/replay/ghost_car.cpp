#include "engine/replay/ghost_car.h"

#include <algorithm>
#include <functional>

#include "engine/core/world.h"
#include "engine/render/car_model.h"
#include "engine/render/material.h"
#include "engine/replay/replay_system.h"
#include "engine/settings/settings.h"

namespace engine {
namespace {

void forEachRenderer(GameObject& root, const std::function<void(MeshRenderer&)>& fn) {
  if (auto* r = root.findComponent<MeshRenderer>()) fn(*r);
  for (GameObject* child : root.children()) forEachRenderer(*child, fn);
}

}  // namespace

void GhostCar::reflect(ClassBuilder<GhostCar>& c) {
  c.field("tint", &GhostCar::tint);
}

GhostCar& GhostCar::spawn(World& world, const Recording& recording, const CarModel* like) {
  GameObject& o = world.createObject("Ghost");
  // Hidden while its fields are set: the model builds its parts when it wakes.
  o.setActive(false);
  {
    auto& model = o.addComponent<CarModel>();
    if (like) {
      model.style = like->style;
      model.length = like->length;
      model.width = like->width;
      model.height = like->height;
      model.wheelRadius = like->wheelRadius;
    }
  }
  auto& ghost = o.addComponent<GhostCar>();
  ghost.recording_ = recording;
  if (auto st = sampleBody(recording, 0, 0)) {
    o.setPosition(st->position);
    o.setRotation(st->rotation);
  }
  o.setActive(true);
  return ghost;
}

void GhostCar::lateUpdate() {
  // The car model builds its parts when it is created; they are tinted on the first frame.
  if (!tinted_) {
    tinted_ = true;
    forEachRenderer(gameObject(), [&](MeshRenderer& r) {
      Material& m = r.material();
      m.baseColor = {tint.r, tint.g, tint.b, tint.a};
      m.texture.clear();
      m.emission = 0.25f;
      m.specular = 0;
      r.castShadows = false;
    });
  }
  Settings& settings = Settings::of(world());
  settings.defineBool(kGhostSetting, true);
  const ReplaySystem& replay = ReplaySystem::of(world());
  const bool shown = settings.getBool(kGhostSetting) && replay.recording();
  forEachRenderer(gameObject(), [&](MeshRenderer& r) { r.visible = shown; });
  if (!shown) return;
  // The real car is drawn one physics step behind the clock (between its last two steps), so
  // the ghost is too: side by side at the same pace they are drawn side by side.
  const float drawnAt = std::max(0.0f, replay.attemptSeconds() - GameTime::kFixedStep);
  if (auto st = sampleBody(recording_, 0, drawnAt)) {
    gameObject().setPosition(st->position);
    gameObject().setRotation(st->rotation);
  }
}

}  // namespace engine
