// Inside the physics module: the Bullet objects behind Rigidbody, Collider and PhysicsWorld.
// Only engine modules that build on Bullet themselves (the vehicle) include this; game code
// never does.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

static_assert(sizeof(btScalar) == sizeof(float),
              "the engine is built against Bullet's float build (pkg-config bullet); the "
              "headers here are the double build's");

namespace engine {

inline btVector3 toBullet(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 fromBullet(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBullet(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat fromBullet(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}

// Broadphase groups. Every pair that can touch has each one's group in the other's mask.
enum CollisionGroup : int {
  kGroupDynamic = 1,
  kGroupStatic = 2,
  kGroupKinematic = 4,
  kGroupTrigger = 16,
  kGroupQuery = 64,  // rays and sweeps; triggers leave it out of their mask
};
int collisionMaskOf(CollisionGroup group);
// The broadphase groups a query of PhysicsWorld::Layers may hit.
int queryMaskOf(uint32_t layers);

// What a btCollisionObject's user pointer names (its user index says which).
enum class OwnerKind : int { None = 0, Body = 1, Collider = 2, Group = 3 };

struct BodyRecord;
struct StaticGroup;

struct ColliderRecord {
  Collider* component = nullptr;
  Ref<Collider> handle;
  int slot = -1;
  // Solid colliders of a body are children of its compound shape (or, one centred collider, its
  // shape itself; `child` is then 0); a trigger riding on a body
  // has an object of its own and notes the body for reports.
  BodyRecord* body = nullptr;
  // Static scenery is a child of a StaticGroup's compound (`child` its index there), or, when it
  // is large, a mesh or has moved since it was placed, a static object of its own.
  StaticGroup* group = nullptr;
  int child = -1;
  bool placed = false;  // in the world, as a child or with an object of its own
  bool broken = false;  // its values cannot be built; reported once, left out
  bool moves = false;   // static, but its object has moved: it keeps an object of its own
  std::unique_ptr<btTriangleMesh> mesh;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static scenery or a trigger
  Vec3 offset;                                // `center` scaled, object axes
  Vec3 syncedPosition;                        // the object's pose last given to Bullet
  Quat syncedRotation;
};

struct KinematicMotion : btMotionState {
  btTransform pose = btTransform::getIdentity();
  void getWorldTransform(btTransform& out) const override { out = pose; }
  void setWorldTransform(const btTransform&) override {}
};

struct BodyRecord {
  Rigidbody* component = nullptr;
  Ref<Rigidbody> handle;
  bool kinematic = false;
  bool broken = false;
  bool inWorld = false;
  bool dirty = true;  // its compound must be rebuilt before the next step
  std::vector<ColliderRecord*> children;
  std::unique_ptr<btCompoundShape> compound;  // none when its one collider is centred on it
  std::unique_ptr<KinematicMotion> motion;
  std::unique_ptr<btRigidBody> body;
  std::vector<btActionInterface*> actions;  // in the world while the body is
  Vec3 syncedPosition;
  Quat syncedRotation;
  btVector3 velocityBefore{0, 0, 0};  // at the start of the current step
  btVector3 spinBefore{0, 0, 0};
};

// Static colliders of one patch of ground that share friction and restitution, as one static
// Bullet body whose compound shape holds their shapes at their world poses (the body stands at
// the origin). Bullet's every step visits every collision object it has, asleep or not, so
// scenery of ten thousand pieces on objects of their own cost more than the rest of a step;
// grouped, it is a few hundred objects. A group changes only when scenery comes, goes or
// moves (a moving piece leaves for an object of its own); Bullet then renews the contacts of
// what touches the group, in the same step, so keeping groups to a patch keeps that local.
struct StaticGroup {
  // Patches are this many metres square (x and z). A piece wider or deeper than a patch (the
  // ground, a long wall) keeps an object of its own: most things rest on it, and it would make
  // its patch's group meet everything.
  static constexpr float kPatch = 32;
  struct Key {
    float friction, restitution;
    int patchX, patchZ;
    bool operator<(const Key& o) const {
      return std::tie(friction, restitution, patchX, patchZ) <
             std::tie(o.friction, o.restitution, o.patchX, o.patchZ);
    }
  };
  Key key{};
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;     // in the world while the group has members
  std::vector<ColliderRecord*> members;  // by child index in the compound
  bool inWorld = false;
  bool changed = false;  // members came or went: its box is renewed at the next flush
  bool shrunk = false;   // one went: the compound's box is worked out anew, not only grown
};

// Pairs of collider slots, as the keys of the touching sets.
inline uint64_t pairKey(int a, int b) {
  auto lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
  return (uint64_t{lo} << 32) | hi;
}

// A collider inside a trigger counts as still inside until it is this far out (metres), like
// Bullet's own contacts, so one resting on the boundary does not enter over and over.
constexpr btScalar kTriggerReleaseGap = 0.02f;

// Bullet's dispatcher, except that pairs with a trigger get no narrowphase and no contact
// manifold: PhysicsWorld tests their overlap itself after each step (noteTriggerOverlaps),
// which costs a fraction of the contact points Bullet would keep for them.
class TriggerlessDispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

// Bullet's dynamics world, except that a body asleep when a step begins is not damped and its
// motion not predicted: Bullet does both for every dynamic body, asleep or not, though a
// sleeping body's velocities are zero (Bullet zeroes them each step it sleeps) and what it
// predicts is read only for awake bodies (their boxes, the predictive contacts; a body woken
// inside the step is integrated afresh). A level's parked cones and props cost nothing then.
// Three more passes are kept to what they can change. Boxes are renewed for the bodies alone:
// Bullet looks through every object of the world for the awake ones, but scenery and triggers
// are put to sleep as they come and nothing wakes them (wakeAround passes them by; they are
// moved, and their boxes renewed, by PhysicsState::beforeStep). The kinematic bodies'
// velocities are noted from a list of them rather than from every object. And the predictive
// contacts, which only a body with a swept-motion threshold makes, are not looked for while no
// body has one.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  // A body's kind is fixed while it is in the world (the physics world sets its flags before
  // adding it), so the kinematic ones are listed as they come and go.
  void addRigidBody(btRigidBody* body) override;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;
  void saveKinematicState(btScalar timeStep) override;
  void updateAabbs() override;

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override;
  void createPredictiveContacts(btScalar timeStep) override;

 private:
  std::vector<btRigidBody*> kinematic_;  // in the world, in no particular order
  std::vector<btRigidBody*> bodies_;     // scratch of updateAabbs
};

// The Bullet world behind a PhysicsWorld and its records of bodies and colliders. Building and
// taking out bodies and colliders: physics_bodies.cpp; stepping and delivering the noted
// entries: physics_step.cpp; trigger overlaps: trigger_overlaps.cpp.
struct PhysicsState {
  PhysicsState();
  ~PhysicsState();
  PhysicsState(const PhysicsState&) = delete;
  PhysicsState& operator=(const PhysicsState&) = delete;

  World* world = nullptr;
  // Tells this state from one made later at the same address (PhysicsWorld::renewIfEmpty), for
  // what is kept of its broadphase between calls.
  const uint64_t serial;
  btDefaultCollisionConfiguration configuration;
  TriggerlessDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};

  std::vector<std::unique_ptr<ColliderRecord>> colliders;  // by slot; null when free
  std::vector<int> freeSlots;
  std::vector<std::unique_ptr<BodyRecord>> bodies;
  std::map<StaticGroup::Key, std::unique_ptr<StaticGroup>> groups;
  bool structureChanged = false;
  bool groupsChanged = false;  // a group gained or lost members since settleGroups
  uint64_t steps = 0;
  uint64_t bodiesEnteredOrLeft = 0;  // see PhysicsWorld::bodiesEnteredOrLeft

  // Scratch of beforeStep: the watched objects (bodies in the world, colliders with an object
  // of their own) taken off the World's moved list, and the colliders among them that moved.
  std::vector<GameObject*> moved;
  std::vector<ColliderRecord*> movedColliders;

  // Pairs of collider slots in contact after the last step, and the entries that began.
  std::unordered_set<uint64_t> touching, touchingNow;
  struct Entry {
    bool trigger;  // a: the trigger, b: the entering collider
    Ref<Collider> a, b;
    float impactSpeed;
    uint64_t step;
  };
  std::vector<Entry> entries;
  // Hear of each entry just before it is delivered (PhysicsWorld::addEntryObserver).
  std::vector<std::function<void(const PhysicsWorld::EntryReport&)>> entryObservers;
  bool delivering = false;  // inside deliverEntries: the state is not renewed under it

  void flush();
  void place(ColliderRecord& rec, BodyRecord* owner);
  void placeAlone(ColliderRecord& rec, const btTransform& pose);
  bool joinGroup(ColliderRecord& rec, const btTransform& pose);
  void leaveGroup(ColliderRecord& rec);
  void settleGroups();  // groups that changed: their boxes renewed, empty ones gone
  void unplace(ColliderRecord& rec);
  void rebuild(BodyRecord& body);
  void takeOut(BodyRecord& body);
  void removeBody(BodyRecord& body);
  void removeCollider(ColliderRecord& rec);
  void forgetPairsOf(int slot);
  void wakeAround(const btCollisionObject& object);
  void wakeAround(btVector3 lo, btVector3 hi, const btCollisionObject* except);
  void beforeStep();
  void afterStep();
  void noteContacts();
  void noteTriggerOverlaps();  // the trigger entries of the step (trigger_overlaps.cpp)
  // Delivers the entries noted since the last call, in the order they happened, each party
  // checked first (see PhysicsWorld::afterPhysics).
  void deliverEntries(World& world);
  ColliderRecord* colliderOf(const btCollisionObject* object, int childIndex) const;
  BodyRecord* bodyOf(const Rigidbody& rb) const;
};

PhysicsState& physicsStateOf(PhysicsWorld& physics);

// An object's pose in the world, as Bullet is given it.
struct Pose {
  Vec3 position;
  Quat rotation;
};

inline Pose poseOf(const GameObject& o) {
  return {o.position(), o.rotation()};
}

inline btTransform transformOf(Vec3 position, Quat rotation) {
  return btTransform(toBullet(rotation), toBullet(position));
}

// The body of a Rigidbody sits at its centre of mass.
inline btTransform bodyTransform(const BodyRecord& b, const Pose& p) {
  return transformOf(p.position + p.rotation * b.component->centerOfMass, p.rotation);
}

inline void logProblem(const Component& c, const std::string& what) {
  c.world().log().error(c.className() + " on '" + c.gameObject().path() + "': " + what);
}

// The Bullet body behind `rb`, or nullptr while it is not in the world.
btRigidBody* bulletBodyOf(const Rigidbody& rb);
// Actions (a vehicle) that step with a body: in the world whenever the body is (a rebuild
// takes them out and puts them back). When the body goes for good they are dropped, and
// actionAttached tells the owner to make a new one for the body's successor.
void attachAction(PhysicsWorld& physics, const Rigidbody& rb, btActionInterface* action);
void detachAction(PhysicsWorld& physics, btActionInterface* action);
bool actionAttached(PhysicsWorld& physics, const btActionInterface* action);
// The collider a Bullet object and compound child index stand for (for ray results).
Collider* colliderOf(PhysicsWorld& physics, const btCollisionObject* object, int childIndex);

// The first solid thing on a segment, as closestRayHit finds it.
struct RayHit {
  const btCollisionObject* object = nullptr;
  int child = -1;             // the compound child hit; -1 for an object of one shape
  btScalar fraction = 1;      // how far along the segment, 0..1
  btVector3 normal{0, 0, 0};  // world, unit, out of what was hit
  btVector3 point{0, 0, 0};   // world: where the segment (or the sphere) met it
};
// The closest hit on the segment `from`..`to` (world) among the objects whose broadphase group
// is in `mask` and whose mask lets kGroupQuery in, leaving `ignore` out. Boxes, alone or in a
// compound, are met exactly; other shapes take Bullet's own ray test. This is what rays cost
// most in a step (four per car), so it is kept lean.
bool closestRayHit(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   int mask, const btCollisionObject* ignore, RayHit& hit);
// A hit as the queries report it: `length` is the segment's, metres.
PhysicsWorld::Hit hitOf(const PhysicsState& state, const RayHit& hit, float length);
// The closest hit of a sphere of `radius` swept along the segment, likewise; `fraction` is how
// far its centre gets before it touches.
bool closestSphereHit(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                      btScalar radius, int mask, RayHit& hit);
// The children of `compound`, standing at `pose`, whose boxes may meet the box lo..hi (world), in
// index order. A large compound (a static group) is searched through its own tree of boxes; a
// small one (a body's) lists every child.
void compoundChildrenIn(const btCompoundShape& compound, const btTransform& pose,
                        const btVector3& lo, const btVector3& hi, std::vector<int>& out);
// Whether compoundChildrenIn searches the compound's tree (or lists every child).
bool compoundSearchesTree(const btCompoundShape& compound);
// For several rays in one region, one broadphase query: the objects whose boxes meet the box
// lo..hi (world) and that such a ray may hit, then the closest hit of each ray among them,
// which is what closestRayHit would find for a ray inside the region.
void solidObjectsIn(const btCollisionWorld& world, const btVector3& lo, const btVector3& hi,
                    int mask, const btCollisionObject* ignore,
                    std::vector<const btCollisionObject*>& out);
bool closestRayHitAmong(const std::vector<const btCollisionObject*>& candidates,
                        const btVector3& from, const btVector3& to, RayHit& hit);
// The solids that the rays of one region may hit (a car's wheel rays in a step), made ready
// once for all of them: each with a box (world) that holds all of it as it stands now, a
// compound's children that may meet the region, and for a box, alone or a child, its pose
// inverted and its half extents. closestHit finds what closestRayHitAmong finds among the same
// objects for a segment inside the region, passing over what the segment cannot reach. Valid
// while the objects stay where they are.
class RegionSolids {
 public:
  void prepare(const std::vector<const btCollisionObject*>& objects, const btVector3& lo,
               const btVector3& hi);
  bool closestHit(const btVector3& from, const btVector3& to, RayHit& hit) const;

 private:
  struct Part {
    int child;  // -1 for an object of one shape
    const btCollisionShape* shape;
    btTransform pose, inverse;  // `inverse` for a box only
    btVector3 halfExtents;      // a box's
    bool box;
    const btDbvtVolume* volume;  // its box in the compound's tree, where the tree is searched
  };
  struct Solid {
    const btCollisionObject* object;
    btVector3 lo, hi;
    bool searched;            // its children are picked out by its (a compound's) tree
    btTransform inverse;      // a compound's pose inverted
    size_t first, count;      // in parts_
  };
  void addPart(int child, const btCollisionShape* shape, const btTransform& pose);

  std::vector<Solid> solids_;
  std::vector<Part> parts_;
  std::vector<int> children_;  // scratch
};

// The settled set of Bullet's broadphase (what has not moved for a couple of steps: scenery,
// sleeping bodies) as it stood when a caller listed some of its leaves, for telling whether the
// list still holds: the same leaves, each with the same box and place in the tree.
//
// A change to the set shows for good, however long ago it was looked at: a leaf leaves it only
// by being taken out (one leaf fewer), and a leaf settling into it sets Bullet to reshape the
// tree for some steps (`holds` is false meanwhile), and every such pass moves the tree's pass
// count on. So a caller may look at every step, or every few, or every frame.
class SettledStamp {
 public:
  // The set as it stands now; holds nothing while Bullet is still reshaping it, as its order
  // may then change from one step to the next.
  static SettledStamp of(const btDbvtBroadphase& broadphase);
  bool holds(const btDbvtBroadphase& broadphase) const;

 private:
  bool valid_ = false;
  const btDbvt* settled_ = nullptr;
  int leaves_ = 0;
  unsigned passes_ = 0;
};

// solidObjectsIn for a caller that asks of nearby regions step after step (a car's wheels):
// the same objects in the same order. Bullet's broadphase keeps what has not moved for a
// couple of steps (scenery, sleeping bodies) in a set of its own, listed after the moving set;
// that set is searched once for a region kMargin larger all round, and the objects found are
// kept for every region inside it while its SettledStamp holds. The moving set is searched
// every time.
class NearbySolids {
 public:
  static constexpr btScalar kMargin = 1;  // metres

  void find(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi,
            int mask, const btCollisionObject* ignore, std::vector<const btCollisionObject*>& out);

 private:
  struct Kept {
    btDbvtVolume box;  // its leaf's, which stays as it is while the stamp holds
    const btCollisionObject* object;
  };
  bool keeps(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi,
             int mask, const btCollisionObject* ignore) const;

  std::vector<Kept> kept_;  // in the settled set's order
  SettledStamp stamp_;      // the set when it was searched
  int mask_ = 0;
  const btCollisionObject* ignore_ = nullptr;
  btVector3 keptLo_{0, 0, 0}, keptHi_{0, 0, 0};
};

}  // namespace engine
