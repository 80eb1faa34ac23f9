// The scene's one directional light: sunlight travels along the object's +Z (a rotation of
// [50, -30, 0] shines down at 50 degrees), with hemispheric ambient light from the sky above
// and the ground below, and a shadow map covering the part of the scene near the camera.
// Without a shown Sun the renderer uses these defaults from a high sun.
#pragma once

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class Sun : public Component {
 public:
  Color color{1.0f, 0.96f, 0.88f, 1};
  float intensity = 0.85f;                      // multiplies `color`
  Color ambientSky{0.58f, 0.64f, 0.74f, 1};     // light on surfaces facing up
  Color ambientGround{0.40f, 0.38f, 0.34f, 1};  // light on surfaces facing down
  bool shadows = true;
  float shadowDistance = 70;    // metres from the camera that get shadows
  float shadowStrength = 0.7f;  // 0..1: how much of the sunlight a shadow takes away
  static void reflect(ClassBuilder<Sun>& c);
};

}  // namespace engine
