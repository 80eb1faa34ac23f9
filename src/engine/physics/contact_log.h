// Writes a diagnostic line for every trigger entry and collision entry its object hears, so a
// script or a developer can see what the physics reported:
//   "PATH entered by COLLIDER_PATH (TAG)"   a collider entered this object's trigger;
//   "PATH hit OTHER_PATH"                   contact with another party began.
// Paths are object paths from the root (see GameObject::path).
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class ContactLog : public Component {
 public:
  bool triggers = true;    // log trigger entries
  bool collisions = true;  // log collision entries
  static void reflect(ClassBuilder<ContactLog>& c);

 private:
  void onTriggerEnter(const TriggerContact& contact) override;
  void onCollisionEnter(const Collision& collision) override;
};

}  // namespace engine
