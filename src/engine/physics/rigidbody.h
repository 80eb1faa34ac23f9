// A physics body on a scene object. The colliders on its object and on its descendants (up to
// the next object with a body of its own) make up its shape; a collider with no body above it
// is static scenery.
//
// A dynamic body moves under gravity, forces and contacts, and its object follows it after
// every physics step. A kinematic body (and static scenery) follows its object instead: move
// the object and the body goes along at the next step, pushing dynamic bodies aside. Moving
// the object of a dynamic body by script places the body there, at rest.
//
// The body exists while the component is active and enabled: hiding the object takes it out
// of the physics world and showing it puts it back (from the object's pose at that time). Its
// fields are read when it enters the world. A body without any collider stays out of it.
// Structural changes take effect at the next physics step (or query); see PhysicsWorld.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"

namespace engine {

struct BodyRecord;

class Rigidbody : public Component {
 public:
  float mass = 1;                // kilograms; above 0 (ignored by a kinematic body)
  bool isKinematic = false;      // moved by its object, not by forces
  bool useGravity = true;        //
  float linearDamping = 0.0f;    // fraction of linear velocity lost per second, 0..1
  float angularDamping = 0.05f;  // fraction of angular velocity lost per second, 0..1
  Vec3 centerOfMass{0, 0, 0};    // metres, in the object's own axes
  bool neverSleep = false;       // keep simulating while at rest (cars under control)
  bool startAsleep = false;      // enter the world at rest, asleep, until something touches it
                                 // (scenery placed resting, so it costs nothing to settle)

  // World-space velocities of the body, metres and radians per second; zero while the body is
  // not in the physics world. Setting one wakes the body.
  Vec3 velocity() const;
  void setVelocity(Vec3 metresPerSecond);
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 radiansPerSecond);
  // Puts a dynamic body and its object at a world pose with the given velocities at once (a
  // rewind going back to an earlier moment), keeping the velocities that moving the object by
  // script would zero. A kinematic body or one not in the world only has its object moved.
  void setState(Vec3 position, Quat rotation, Vec3 velocity, Vec3 angularVelocity);
  // Adds a force (newtons, world axes) at the centre of mass for the next physics step.
  void addForce(Vec3 newtons);
  // True once the body is in the physics world (from the first step or query after it was
  // shown).
  bool inWorld() const;

  static void reflect(ClassBuilder<Rigidbody>& c);

  // The physics world's record of this body while it is registered (physics module only).
  BodyRecord* record() const { return record_; }

 private:
  friend class PhysicsWorld;
  void onEnable() override;
  void onDisable() override;
  BodyRecord* record_ = nullptr;  // owned by the PhysicsWorld while registered
};

}  // namespace engine
