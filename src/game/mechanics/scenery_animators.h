// Scenery that moves without any game logic: a scrolling surface texture, a slowly turning
// object, and a placeholder the scenes carry. None of them touches a shared flag, a preference
// or the time scale.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/render/material.h"

namespace game {

// Scrolls the main texture of its object's renderer: every frame the offset is set to
// (0, game clock x scrollSpeed). The offset follows the game clock (scaled, counted from app
// start), so it stands still while the game is frozen and carries on, not from 0, when the
// scene is loaded again. It writes to the renderer's own material copy, so other surfaces
// sharing the material do not scroll.
class imagemover : public engine::Component {
 public:
  float scrollSpeed = -0.5f;                // texture offset per second of game clock
  engine::Ref<engine::MeshRenderer> rend1;  // replaced at start by this object's renderer

  static void reflect(engine::ClassBuilder<imagemover>& c);

 private:
  // Takes this object's renderer; an object without one is reported once, here.
  void start() override;
  void update() override;
};

// Turns its object by +0.3 degrees about its own Z axis every frame. The step is per frame,
// not per second, so it keeps turning while the game is frozen (18 degrees a second at 60
// frames a second).
class rotation : public engine::Component {
 public:
  static constexpr float kDegreesPerFrame = 0.3f;
  static void reflect(engine::ClassBuilder<rotation>& c);

 private:
  void update() override;
};

// Placed in the driving scene; it has no behaviour.
class CarInstiate : public engine::Component {
 public:
  static void reflect(engine::ClassBuilder<CarInstiate>& c);
};

}  // namespace game
