// A display stand's slow turn (the garage's car stand): while enabled, it turns its object, and
// everything on it, about the object's own up axis at a steady rate.
//
// The rate counts unscaled seconds, so the stand keeps turning whatever the game's time scale
// (a level left frozen by its end does not stop the showroom); a suspended World calls no
// component, so it waits while a full-screen ad is up.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class Turntable : public Component {
 public:
  float degreesPerSecond = 18;  // degrees per unscaled second; positive turns +Z towards +X
  static void reflect(ClassBuilder<Turntable>& c);

 private:
  void update() override;
};

}  // namespace engine
