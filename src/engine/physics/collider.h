// A collision shape on a scene object. It belongs to the nearest Rigidbody on its object or
// above it; with none it is static scenery that follows its object when a script moves it.
// Several colliders may make up one body.
//
// Shapes, in the object's own axes and scaled by the object's scale in the world. The fields
// and the scale are read when the collider enters the physics world (shown); a later change
// takes effect the next time it is shown. The friction and restitution of a body are those
// of its first collider. Shapes:
//   "box"      `size` is the full extent along x, y and z;
//   "sphere"   `radius`;
//   "capsule"  `radius`, and `height` end to end along the object's y axis (under twice the
//              radius it is a sphere);
//   "mesh"     `vertices` and `triangles` (three vertex indices per triangle); static scenery
//              only, since a triangle mesh cannot be a moving body.
// All of them are moved by `center`.
//
// A trigger (`isTrigger`) takes no part in contacts: it reports, after the frame's physics
// steps, each collider of a moving body (dynamic or kinematic) that begins to overlap it, once,
// until that collider has left it again (Component::onTriggerEnter on the trigger's object).
// Solid colliders report the beginning of each contact with another collider, once per pair
// until they separate (Component::onCollisionEnter on each collider's object and, when
// different, on its body's object). Contacts between two static or kinematic parties are not
// reported.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"

namespace engine {

struct ColliderRecord;
class GameObject;

class Collider : public Component {
 public:
  enum class Shape { Box, Sphere, Capsule, Mesh };
  Shape shape = Shape::Box;        // "box", "sphere", "capsule" or "mesh" in a scene file
  Vec3 center{0, 0, 0};            // metres, object axes
  Vec3 size{1, 1, 1};              // metres (box)
  float radius = 0.5f;             // metres (sphere, capsule)
  float height = 2.0f;             // metres (capsule)
  std::vector<Vec3> vertices;      // metres, object axes (mesh)
  std::vector<int32_t> triangles;  // vertex indices, three per triangle (mesh)
  bool isTrigger = false;
  float friction = 0.6f;     // Coulomb coefficient, 0 and up
  float restitution = 0.0f;  // bounciness, 0..1

  // The object of the body this collider belongs to, or nullptr for static scenery or while it
  // is not in the physics world.
  GameObject* bodyObject() const;
  bool inWorld() const;

  // Throws std::invalid_argument naming the object when the shape's values cannot be built.
  void validate() const;

  static void reflect(ClassBuilder<Collider>& c);

  // The physics world's record of this collider while it is registered (physics module only).
  ColliderRecord* record() const { return record_; }

 private:
  friend class PhysicsWorld;
  void onEnable() override;
  void onDisable() override;
  ColliderRecord* record_ = nullptr;  // owned by the PhysicsWorld while registered
};

// The object of the body that `object` belongs to: the nearest object at or above it carrying
// an active, enabled Rigidbody; nullptr for static scenery.
GameObject* bodyObjectOf(GameObject& object);

template <>
struct EnumNames<Collider::Shape> {
  static constexpr EnumName<Collider::Shape> values[] = {{Collider::Shape::Box, "box"},
                                                         {Collider::Shape::Sphere, "sphere"},
                                                         {Collider::Shape::Capsule, "capsule"},
                                                         {Collider::Shape::Mesh, "mesh"}};
};

}  // namespace engine
