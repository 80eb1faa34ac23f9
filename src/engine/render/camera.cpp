#include "engine/render/camera.h"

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

}  // namespace engine
