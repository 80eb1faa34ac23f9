// The camera the renderer draws the 3D scene from: the object's position and rotation (looking
// along its +Z, up its +Y), with a perspective lens, the sky behind everything and the distance
// fog that blends far surfaces into the sky's horizon colour. The follow camera's object
// carries one; with several shown, the one of highest `depth` draws (ties: the first in scene
// order). With none shown, the window shows only the sky colour and the UI.
#pragma once

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 55;                  // degrees, vertical
  float nearClip = 0.2f;                   // metres
  float farClip = 500;                     // metres
  Color skyColor{0.73f, 0.85f, 0.95f, 1};  // at the horizon, and the fog's colour
  Color skyTopColor{0.36f, 0.60f, 0.90f, 1};
  float fogStart = 80;  // metres from the camera where fog begins
  float fogEnd = 320;   // metres where it hides everything; fogEnd <= fogStart turns fog off
  int32_t depth = 0;
  // Width over height of the view it was last drawn into: the renderer sets it every frame it
  // draws from this camera; 16:9 until then and in headless runs.
  float aspect = 16.0f / 9.0f;

  // World to clip space for its object's pose, its lens and `aspect` (what the renderer uses),
  // so the UI can place things over the 3D view. Kept, and worked out again only when the
  // pose or a value of the lens differs (bit for bit) from the last one's.
  const Mat4& viewProjection() const;
  // Where a world point appears: x and y in -1..1 across the view (y up), `inFront` false when
  // the point is behind the camera (x and y are then mirrored through the view's centre).
  struct Projection {
    Vec2 ndc;
    bool inFront = false;
  };
  Projection project(Vec3 world) const;
  static void reflect(ClassBuilder<Camera>& c);

 private:
  // What the kept view-projection was worked out from.
  struct Inputs {
    Vec3 position;
    Quat rotation;
    float fieldOfView = 0, nearClip = 0, farClip = 0, aspect = 0;
  };
  mutable Inputs keptFrom_;
  mutable Mat4 kept_;
  mutable bool keptKnown_ = false;
};

}  // namespace engine
