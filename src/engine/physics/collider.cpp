/*
 * Registers a collider with the physics world while it is enabled, finds the body it belongs to
 * and checks its shape values. Enabling and disabling only add and remove it; PhysicsState::place
 * later calls validate() before it builds the Bullet shape, and a throw there leaves the collider
 * out with a logged problem. inWorld() reads the outcome from the shared record_.
 */
#include "engine/physics/collider.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_internal.h"

namespace engine {

void Collider::reflect(ClassBuilder<Collider>& c) {
  c.field("shape", &Collider::shape)
      .field("center", &Collider::center)
      .field("size", &Collider::size)
      .field("radius", &Collider::radius)
      .field("height", &Collider::height)
      .field("vertices", &Collider::vertices)
      .field("triangles", &Collider::triangles)
      .field("isTrigger", &Collider::isTrigger)
      .field("friction", &Collider::friction)
      .field("restitution", &Collider::restitution);
}

void Collider::onEnable() {
  PhysicsWorld::of(world()).add(*this);
}

void Collider::onDisable() {
  if (auto* physics = world().findSystem<PhysicsWorld>()) physics->remove(*this);
}

GameObject* bodyObjectOf(GameObject& object) {
  // The search starts at the object itself, and a disabled or inactive Rigidbody does not end it:
  // an active one further up is still found.
  for (GameObject* o = &object; o; o = o->parent())
    if (auto* rb = o->findComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return o;
  return nullptr;
}

GameObject* Collider::bodyObject() const {
  return bodyObjectOf(gameObject());
}

bool Collider::inWorld() const {
  const ColliderRecord* r = record_;
  return r && r->placed && (r->object || (r->body && r->body->inWorld));
}

void Collider::validate() const {
  auto fail = [](const std::string& what) { throw std::invalid_argument(what); };
  auto number = [](float v) { return FieldTraits<float>::print(v); };
  Vec3 s = gameObject().lossyScale();
  if (s.x == 0 || s.y == 0 || s.z == 0)
    fail("the object's scale is 0 along an axis, so the shape would be flat");
  // Negated comparisons refuse NaN as well, since >= is false for it; the checks below do the
  // same.
  if (!(friction >= 0)) fail("friction must be 0 or more (got " + number(friction) + ")");
  if (!(restitution >= 0 && restitution <= 1))
    fail("restitution must be within 0..1 (got " + number(restitution) + ")");
  switch (shape) {
    case Shape::Box:
      if (!(size.x > 0 && size.y > 0 && size.z > 0))
        fail("a box needs a size above 0 on every axis (got " + FieldTraits<Vec3>::print(size) +
             ")");
      break;
    case Shape::Sphere:
    case Shape::Capsule:
      if (!(radius > 0))
        fail(std::string("a ") + enumName(shape) + " needs a radius above 0 (got " +
             number(radius) + ")");
      // The height is not held against the radius: at scale 1, radius 0.5 and height 0.8 pass, and
      // place() clamps the cylinder part, 0.8 - 1.0, to 0.
      if (shape == Shape::Capsule && !(height > 0))
        fail("a capsule needs a height above 0 (got " + number(height) + ")");
      break;
    case Shape::Mesh:
      if (vertices.empty() || triangles.empty()) fail("a mesh needs vertices and triangles");
      if (triangles.size() % 3 != 0)
        fail("triangles must list three vertex indices per triangle (got " +
             std::to_string(triangles.size()) + " indices)");
      // With 8 vertices the valid indices are 0 to 7. place() indexes the vertices without
      // checking again, so a bad index must be stopped here.
      for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size())
          fail("triangles[" + std::to_string(i) + "] is " + std::to_string(triangles[i]) +
               ", not an index of the " + std::to_string(vertices.size()) + " vertices");
      break;
  }
}

}  // namespace engine
