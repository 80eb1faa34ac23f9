/*
 * Turns a camera's placement and lens fields into a view-projection matrix, and uses that matrix
 * to project world points. The matrix is kept until an input changes, so repeated projections cost
 * no rebuild.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/game_object.h"

namespace engine {

void Camera::reflect(ClassBuilder<Camera>& c) {
  c.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("skyColor", &Camera::skyColor)
      .field("skyTopColor", &Camera::skyTopColor)
      .field("fogStart", &Camera::fogStart)
      .field("fogEnd", &Camera::fogEnd)
      .field("depth", &Camera::depth);
}

// The returned reference is to the kept matrix, which a later call may overwrite.
const Mat4& Camera::viewProjection() const {
  const Inputs now{gameObject().position(), gameObject().rotation(), fieldOfView, nearClip,
                   farClip, aspect};
  // Padding bytes would make memcmp see differences that are not there.
  static_assert(sizeof(Inputs) == 11 * sizeof(float), "compared as plain floats");
  if (keptKnown_ && std::memcmp(&now, &keptFrom_, sizeof now) == 0) return kept_;
  keptKnown_ = true;
  keptFrom_ = now;
  // Near 0 and far 0 become 0.01 and 1.01, so the depth range never collapses.
  const float nearC = std::max(nearClip, 0.01f);
  const float farC = std::max(farClip, nearC + 1);
  const float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1.0f, 170.0f) : 55.0f;
  const float a = std::isfinite(aspect) && aspect > 0 ? aspect : 16.0f / 9.0f;
  kept_ = Mat4::perspective(fov, a, nearC, farC) * Mat4::view(now.position, now.rotation);
  return kept_;
}

Camera::Projection Camera::project(Vec3 world) const {
  const Mat4& m = viewProjection();
  const float x = m.at(0, 0) * world.x + m.at(0, 1) * world.y + m.at(0, 2) * world.z + m.at(0, 3);
  const float y = m.at(1, 0) * world.x + m.at(1, 1) * world.y + m.at(1, 2) * world.z + m.at(1, 3);
  const float w = m.at(3, 0) * world.x + m.at(3, 1) * world.y + m.at(3, 2) * world.z + m.at(3, 3);
  Projection p;
  p.inFront = w > 1e-4f;
  // Keeps the division finite near the camera's plane. Points behind keep their negative w and
  // come out mirrored, so check inFront first.
  const float div = std::fabs(w) > 1e-4f ? w : 1e-4f;
  p.ndc = {x / div, y / div};
  return p;
}

}  // namespace engine
