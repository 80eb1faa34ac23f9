/*
 * Passes calls on a scene component through to its Bullet body and ties the component's enabled
 * time to the physics world and motion smoothing. Each accessor looks the body up again through
 * bulletBodyOf, since there may be none: reads then give zero and writes do nothing. setState is
 * the one path that changes object, body and the record's synced pose together.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_internal.h"

namespace engine {

void Rigidbody::reflect(ClassBuilder<Rigidbody>& c) {
  c.field("mass", &Rigidbody::mass)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("useGravity", &Rigidbody::useGravity)
      .field("linearDamping", &Rigidbody::linearDamping)
      .field("angularDamping", &Rigidbody::angularDamping)
      .field("centerOfMass", &Rigidbody::centerOfMass)
      .field("neverSleep", &Rigidbody::neverSleep)
      .field("startAsleep", &Rigidbody::startAsleep);
}

// What physics moves is drawn between its steps (see MotionSmoothing).
void Rigidbody::onEnable() {
  PhysicsWorld::of(world()).add(*this);
  world().motion().track(gameObject());
}

void Rigidbody::onDisable() {
  world().motion().untrack(gameObject());
  // findSystem can give null, in which case there is no physics world to leave.
  if (auto* physics = world().findSystem<PhysicsWorld>()) physics->remove(*this);
}

bool Rigidbody::inWorld() const {
  return bulletBodyOf(*this) != nullptr;
}

Vec3 Rigidbody::velocity() const {
  btRigidBody* b = bulletBodyOf(*this);
  return b ? fromBullet(b->getLinearVelocity()) : Vec3::zero();
}

void Rigidbody::setVelocity(Vec3 v) {
  if (btRigidBody* b = bulletBodyOf(*this)) {
    b->setLinearVelocity(toBullet(v));
    // Bullet does not integrate a sleeping body, so without this the new velocity would have no
    // effect.
    b->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  btRigidBody* b = bulletBodyOf(*this);
  return b ? fromBullet(b->getAngularVelocity()) : Vec3::zero();
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  if (btRigidBody* b = bulletBodyOf(*this)) {
    b->setAngularVelocity(toBullet(w));
    b->activate(true);
  }
}

void Rigidbody::setState(Vec3 position, Quat rotation, Vec3 velocity, Vec3 angularVelocity) {
  GameObject& o = gameObject();
  o.setPosition(position);
  o.setRotation(rotation);
  // Put there, not moved there: drawn at the new pose at once, even inside a step.
  world().motion().snap(o);
  BodyRecord* rec = record_;
  btRigidBody* b = bulletBodyOf(*this);
  if (!rec || !b || rec->kinematic) return;
  // The object's pose as the physics reads it back, so the next step sees no script move.
  const Pose p = poseOf(o);
  const btTransform t = bodyTransform(*rec, p);
  b->setWorldTransform(t);
  // Bullet keeps a second pose and velocities for interpolation; left alone, they would still
  // describe the motion before the jump.
  b->setInterpolationWorldTransform(t);
  b->setLinearVelocity(toBullet(velocity));
  b->setAngularVelocity(toBullet(angularVelocity));
  b->setInterpolationLinearVelocity(toBullet(velocity));
  b->setInterpolationAngularVelocity(toBullet(angularVelocity));
  b->clearForces();
  b->activate(true);
  // Must match the pose given to the body above: a difference from the object's pose reads as a
  // script move, which would zero the velocities just set.
  rec->syncedPosition = p.position;
  rec->syncedRotation = p.rotation;
}

void Rigidbody::addForce(Vec3 f) {
  if (btRigidBody* b = bulletBodyOf(*this)) {
    // Forces add up until the step uses them: two calls with 10 along x push with 20.
    b->applyCentralForce(toBullet(f));
    b->activate(true);
  }
}

}  // namespace engine
