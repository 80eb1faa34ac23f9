// What a component hears from the physics world. Events are gathered during the frame's fixed
// steps and delivered after them (never inside a step), each party re-checked first; the
// pointers are valid only for the duration of the call.
#pragma once

namespace engine {

class GameObject;

struct TriggerContact {
  GameObject* trigger = nullptr;  // the object carrying the trigger volume
  GameObject* collider =
      nullptr;                 // the object of the entering collider (its tag is the one tested)
  GameObject* body = nullptr;  // the object of the entering collider's body, if any
};

struct Collision {
  // The other party: the object of its physics body if it has one, else of its collider.
  GameObject* other = nullptr;
  GameObject* otherCollider = nullptr;
  float impactSpeed = 0;  // metres per second along the contact normal when contact began
};

}  // namespace engine
