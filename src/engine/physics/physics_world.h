// The physics world of one World: Bullet's rigid-body dynamics stepped in fixed steps of
// scaled time (GameTime::kFixedStep, none while the time scale is 0), with trigger-entry and
// collision-entry events.
//
// In each frame (see World::runFrame):
//   - per fixed step: components' fixedUpdate, then fixedStep here: pending bodies and
//     colliders enter the world, kinematic bodies and static colliders take their objects'
//     poses, the world steps, dynamic bodies' objects take the bodies' poses, and the contacts
//     that began in the step are noted (by handle; no component runs inside a step);
//   - after the steps, afterPhysics delivers the noted entries in the order they happened, each
//     party re-checked first: a collider destroyed, hidden or disabled since is skipped.
//
// Rigidbody and Collider components register themselves when they become active and enabled
// and leave when they stop being so. Added ones wait until the next step or query (so a body
// and its colliders shown together are built once); removal is immediate.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
struct PhysicsState;  // the Bullet world behind it, inside the physics module

class PhysicsWorld : public WorldSystem {
 public:
  // What a query may hit. Triggers are never hit.
  enum Layers : uint32_t {
    kStatic = 1,     // colliders without a body
    kDynamic = 2,    // colliders of dynamic bodies
    kKinematic = 4,  // colliders of kinematic bodies
    kAllSolid = kStatic | kDynamic | kKinematic,
  };

  struct Hit {
    Vec3 point;                    // world, metres
    Vec3 normal;                   // world, unit, pointing out of the hit collider
    float distance = 0;            // metres from the query's start
    Collider* collider = nullptr;  // valid until the next structural change
  };

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The physics world of `world`, added on first use.
  static PhysicsWorld& of(World& world);

  Vec3 gravity() const;  // metres per second squared; (0, -9.81, 0) by default
  void setGravity(Vec3 g);

  // The first solid collider on the segment from `from` to `to` (world, metres).
  std::optional<Hit> raycast(Vec3 from, Vec3 to, uint32_t layers = kAllSolid) const;
  // The first solid collider a sphere of `radius` metres touches moving from `from` to `to`;
  // the hit's distance is how far its centre can travel before touching.
  std::optional<Hit> sphereCast(Vec3 from, Vec3 to, float radius,
                                uint32_t layers = kAllSolid) const;

  // Builds what was added since the last step, so queries and vehicles see it at once.
  void flushPending();

  uint64_t stepsTaken() const;
  // Counts every time a rigid body entered or left the world (taken out and put back when it
  // is rebuilt, gone with its component). While it stands still, every body that was in the
  // world still is and no other is (for callers that keep a list of them).
  uint64_t bodiesEnteredOrLeft() const;

  // An entry as afterPhysics delivers it: a trigger entry (`first` the trigger's object,
  // `second` the entering collider's object) or a contact that began (the two colliders'
  // objects). `step` is the stepsTaken() count of the step it began in. Pointers are valid for
  // the call only.
  struct EntryReport {
    bool trigger = false;
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    uint64_t step = 0;
    float impactSpeed = 0;  // metres per second along the normal, contacts only
  };
  // Hears of every entry just before it is delivered; observers stay for the world's lifetime.
  void addEntryObserver(std::function<void(const EntryReport&)> observer);
  size_t bodyCount() const;      // rigid bodies in the world
  size_t colliderCount() const;  // colliders in the world (solid and triggers)

  // --- WorldSystem ---
  void fixedStep(World& world, float seconds) override;
  void afterPhysics(World& world) override;

  // --- For the components and the engine's vehicle module ---
  void add(Rigidbody& body);
  void remove(Rigidbody& body);
  void add(Collider& collider);
  void remove(Collider& collider);

 private:
  friend PhysicsState& physicsStateOf(PhysicsWorld& physics);
  // Once everything has left (a scene change), the next body or collider finds a fresh Bullet
  // world: its broadphase tree, pair cache and solver keep the order earlier objects left
  // them in, and with it the order of contacts, so a level played after another would not go
  // exactly as it goes in a fresh world.
  void renewIfEmpty();
  std::unique_ptr<PhysicsState> state_;
};

}  // namespace engine
