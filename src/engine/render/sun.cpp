/*
 * Registers the Sun's colour, intensity, ambient light and shadow fields with the reflection
 * builder, each under its member's own name.
 */
#include "engine/render/sun.h"

namespace engine {

void Sun::reflect(ClassBuilder<Sun>& c) {
  c.field("color", &Sun::color)
      .field("intensity", &Sun::intensity)
      .field("ambientSky", &Sun::ambientSky)
      .field("ambientGround", &Sun::ambientGround)
      .field("shadows", &Sun::shadows)
      .field("shadowDistance", &Sun::shadowDistance)
      .field("shadowStrength", &Sun::shadowStrength);
}

}  // namespace engine
