/*
 * Connects engine calls to the PhysicsState that holds the Bullet world. The state owns a record
 * for each registered body and collider, while the component keeps a raw pointer to it that also
 * marks it as registered. Adding creates the record and raises structureChanged; the flush before
 * a step or query does the building. Steps gather contact entries in the state, and afterPhysics
 * hands them out later. The state itself can be replaced when a component is added, so references
 * into it must not be kept across an add.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"

namespace engine {

PhysicsWorld::Hit hitOf(const PhysicsState& state, const RayHit& hit, float length) {
  ColliderRecord* rec = state.colliderOf(hit.object, hit.child);
  PhysicsWorld::Hit h;
  h.point = fromBullet(hit.point);
  h.normal = fromBullet(hit.normal);
  // The fraction runs from 0 to 1 along the cast: 0.25 of an 8 m cast gives 2 m.
  h.distance = hit.fraction * length;
  h.collider = rec ? rec->component : nullptr;
  return h;
}

PhysicsState& physicsStateOf(PhysicsWorld& physics) {
  return *physics.state_;
}

PhysicsWorld::PhysicsWorld() : state_(std::make_unique<PhysicsState>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(World& world) {
  if (auto* p = world.findSystem<PhysicsWorld>()) return *p;
  auto& p = world.addSystem(std::make_unique<PhysicsWorld>());
  // beforeStep and afterStep reach the moved objects through this pointer, so renewIfEmpty has to
  // carry it over.
  p.state_->world = &world;
  return p;
}

Vec3 PhysicsWorld::gravity() const {
  return fromBullet(state_->dynamics.getGravity());
}

void PhysicsWorld::setGravity(Vec3 g) {
  state_->dynamics.setGravity(toBullet(g));
  // Bullet keeps a gravity value per body and its world setter passes over sleeping ones, so each
  // body that uses gravity is set here too.
  for (auto& b : state_->bodies)
    if (b->inWorld && b->component->useGravity) b->body->setGravity(toBullet(g));
}

uint64_t PhysicsWorld::stepsTaken() const {
  return state_->steps;
}

uint64_t PhysicsWorld::bodiesEnteredOrLeft() const {
  return state_->bodiesEnteredOrLeft;
}

void PhysicsWorld::addEntryObserver(std::function<void(const EntryReport&)> observer) {
  state_->entryObservers.push_back(std::move(observer));
}

size_t PhysicsWorld::bodyCount() const {
  size_t n = 0;
  for (auto& b : state_->bodies) n += b->inWorld ? 1 : 0;
  return n;
}

size_t PhysicsWorld::colliderCount() const {
  size_t n = 0;
  // Freed slots stay in the table as null. A placed collider counts through its own object, its
  // static group or a body that is in the world.
  for (auto& c : state_->colliders)
    if (c && c->placed && (c->object || c->group || (c->body && c->body->inWorld))) ++n;
  return n;
}

void PhysicsWorld::flushPending() {
  state_->flush();
}

void PhysicsWorld::fixedStep(World&, float seconds) {
  PhysicsState& w = *state_;
  w.flush();
  w.beforeStep();
  // With 0 substeps Bullet advances once by exactly `seconds`, without accumulating or
  // interpolating time.
  w.dynamics.stepSimulation(seconds, 0);
  // Counted before afterStep, so contacts noted there carry their own step's number: those of the
  // first step carry 1.
  ++w.steps;
  w.afterStep();
}

void PhysicsWorld::afterPhysics(World& world) {
  state_->deliverEntries(world);
}

void PhysicsWorld::renewIfEmpty() {
  PhysicsState& w = *state_;
  // deliverEntries still uses the state while `delivering` is set, so replacing it then would
  // leave that call with a destroyed object.
  if (w.delivering || w.colliders.empty() || !w.bodies.empty()) return;
  for (const auto& c : w.colliders)
    if (c) return;
  auto fresh = std::make_unique<PhysicsState>();
  fresh->world = w.world;
  fresh->steps = w.steps;
  // A fresh world holds no body, as the old one did by now: the count goes on from it.
  fresh->bodiesEnteredOrLeft = w.bodiesEnteredOrLeft + 1;
  fresh->dynamics.setGravity(w.dynamics.getGravity());
  fresh->entryObservers = std::move(w.entryObservers);
  // Destroys the old state, so `w` dangles from here on.
  state_ = std::move(fresh);
}

void PhysicsWorld::add(Rigidbody& rb) {
  if (rb.record_) return;
  renewIfEmpty();
  auto rec = std::make_unique<BodyRecord>();
  rec->component = &rb;
  rec->handle = &rb;
  rec->kinematic = rb.isKinematic;
  // Written as a negation so that a NaN mass is caught as well as zero and negative ones.
  if (!rb.isKinematic && !(rb.mass > 0)) {
    rec->broken = true;
    logProblem(rb, "mass must be above 0 kg (got " + FieldTraits<float>::print(rb.mass) +
                       "); a body moved by its object needs isKinematic; the body is left out");
  }
  rb.record_ = rec.get();
  state_->bodies.push_back(std::move(rec));
  state_->structureChanged = true;
}

void PhysicsWorld::remove(Rigidbody& rb) {
  if (!rb.record_) return;
  BodyRecord* rec = rb.record_;
  rb.record_ = nullptr;
  state_->removeBody(*rec);
}

void PhysicsWorld::add(Collider& c) {
  if (c.record_) return;
  renewIfEmpty();
  // Taken after renewIfEmpty, which may have replaced the state.
  PhysicsState& w = *state_;
  auto rec = std::make_unique<ColliderRecord>();
  rec->component = &c;
  rec->handle = &c;
  if (w.freeSlots.empty()) {
    rec->slot = static_cast<int>(w.colliders.size());
    w.colliders.emplace_back();
  } else {
    // The slot freed last is reused first: with 5 slots and 1 and 3 free, the next collider gets
    // 3; with none free it gets 5 and the table grows.
    rec->slot = w.freeSlots.back();
    w.freeSlots.pop_back();
  }
  // Must come before the move below, which empties `rec`.
  c.record_ = rec.get();
  w.colliders[static_cast<size_t>(rec->slot)] = std::move(rec);
  w.structureChanged = true;
}

void PhysicsWorld::remove(Collider& c) {
  if (!c.record_) return;
  ColliderRecord* rec = c.record_;
  c.record_ = nullptr;
  state_->removeCollider(*rec);
}

// --- Queries ---

std::optional<PhysicsWorld::Hit> PhysicsWorld::raycast(Vec3 from, Vec3 to, uint32_t layers) const {
  state_->flush();
  RayHit hit;
  if (!closestRayHit(state_->dynamics, toBullet(from), toBullet(to), queryMaskOf(layers), nullptr,
                     hit))
    return std::nullopt;
  return hitOf(*state_, hit, distance(from, to));
}

std::optional<PhysicsWorld::Hit> PhysicsWorld::sphereCast(Vec3 from, Vec3 to, float radius,
                                                          uint32_t layers) const {
  state_->flush();
  RayHit hit;
  if (!closestSphereHit(state_->dynamics, toBullet(from), toBullet(to), radius, queryMaskOf(layers),
                        hit))
    return std::nullopt;
  return hitOf(*state_, hit, distance(from, to));
}

// --- For the vehicle module ---

btRigidBody* bulletBodyOf(const Rigidbody& rb) {
  BodyRecord* b = rb.record();
  return b && b->inWorld ? b->body.get() : nullptr;
}

// Does nothing while the body is pending or left out; actionAttached tells whether it took hold.
void attachAction(PhysicsWorld& physics, const Rigidbody& rb, btActionInterface* action) {
  BodyRecord* b = rb.record();
  if (!b || !b->inWorld) return;
  physicsStateOf(physics).dynamics.addAction(action);
  b->actions.push_back(action);
}

void detachAction(PhysicsWorld& physics, btActionInterface* action) {
  for (auto& b : physicsStateOf(physics).bodies) {
    auto it = std::find(b->actions.begin(), b->actions.end(), action);
    if (it == b->actions.end()) continue;
    // The action leaves the record's list in either case, but Bullet is told only while the body
    // is in the world. The action itself is not deleted.
    b->actions.erase(it);
    if (b->inWorld) physicsStateOf(physics).dynamics.removeAction(action);
    return;
  }
}

bool actionAttached(PhysicsWorld& physics, const btActionInterface* action) {
  for (auto& b : physicsStateOf(physics).bodies)
    if (std::find(b->actions.begin(), b->actions.end(), action) != b->actions.end()) return true;
  return false;
}

Collider* colliderOf(PhysicsWorld& physics, const btCollisionObject* object, int childIndex) {
  ColliderRecord* rec = physicsStateOf(physics).colliderOf(object, childIndex);
  return rec ? rec->component : nullptr;
}

}  // namespace engine
