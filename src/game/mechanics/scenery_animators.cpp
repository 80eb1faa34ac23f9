#include "game/mechanics/scenery_animators.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace game {

void imagemover::reflect(engine::ClassBuilder<imagemover>& c) {
  c.field("scrollSpeed", &imagemover::scrollSpeed).field("rend1", &imagemover::rend1);
}

void imagemover::start() {
  rend1 = nullptr;
  rend1 = gameObject().component<engine::MeshRenderer>();  // throws, naming the object
}

void imagemover::update() {
  // Without a renderer the start has already said so; one message is enough.
  engine::MeshRenderer* renderer = rend1.get();
  if (!renderer) return;
  float v = static_cast<float>(world().time().clock()) * scrollSpeed;
  renderer->material().mainTextureOffset = engine::Vec2(0, v);
}

void rotation::reflect(engine::ClassBuilder<rotation>&) {}

void rotation::update() {
  // The same turn every frame, worked out once.
  static const engine::Quat turn = engine::Quat::euler(engine::Vec3(0, 0, kDegreesPerFrame));
  gameObject().rotate(turn);
}

void CarInstiate::reflect(engine::ClassBuilder<CarInstiate>&) {}

}  // namespace game
