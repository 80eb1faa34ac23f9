#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"

namespace engine {
namespace {

struct Pose {
  Vec3 position;
  Quat rotation;
};

Pose poseOf(const GameObject& o) {
  return {o.position(), o.rotation()};
}

btTransform transformOf(Vec3 position, Quat rotation) {
  return btTransform(toBullet(rotation), toBullet(position));
}

// The body of a Rigidbody sits at its centre of mass.
btTransform bodyTransform(const BodyRecord& b, const Pose& p) {
  return transformOf(p.position + p.rotation * b.component->centerOfMass, p.rotation);
}

void logProblem(const Component& c, const std::string& what) {
  c.world().log().error(c.className() + " on '" + c.gameObject().path() + "': " + what);
}

}  // namespace

int collisionMaskOf(CollisionGroup group) {
  switch (group) {
    case kGroupDynamic:
      return kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupTrigger | kGroupQuery;
    case kGroupStatic:
      return kGroupDynamic | kGroupQuery;
    case kGroupKinematic:
      return kGroupDynamic | kGroupTrigger | kGroupQuery;
    case kGroupTrigger:
      return kGroupDynamic | kGroupKinematic;
    case kGroupQuery:
      return kGroupStatic | kGroupKinematic | kGroupDynamic;
  }
  return 0;
}

int queryMaskOf(uint32_t layers) {
  int mask = 0;
  if (layers & PhysicsWorld::kStatic) mask |= kGroupStatic;
  if (layers & PhysicsWorld::kDynamic) mask |= kGroupDynamic;
  if (layers & PhysicsWorld::kKinematic) mask |= kGroupKinematic;
  return mask;
}

PhysicsWorld::Impl::Impl() {
  dynamics.setGravity(btVector3(0, -9.81f, 0));
  // Static scenery only moves when a script moves its object, and then its box is updated
  // on the spot; sleeping bodies keep theirs. This saves a pass over every object per step.
  dynamics.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  // Components normally leave before the world goes; take out whatever is left so Bullet's
  // destructor finds no object of ours.
  for (auto& b : bodies) takeOut(*b);
  for (auto& c : colliders)
    if (c && c->object) dynamics.removeCollisionObject(c->object.get());
}

// --- Structure ---

namespace {

struct Waker : btBroadphaseAabbCallback {
  const btCollisionObject* except;
  explicit Waker(const btCollisionObject* e) : except(e) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (o != except && !o->isStaticOrKinematicObject()) o->activate(true);
    return true;
  }
};

}  // namespace

// Sleeping bodies do not notice scenery that appears, moves or goes; wake those nearby.
void PhysicsWorld::Impl::wakeAround(const btCollisionObject& object) {
  btVector3 lo, hi;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
  const btVector3 margin(0.1f, 0.1f, 0.1f);
  Waker waker(&object);
  broadphase.aabbTest(lo - margin, hi + margin, waker);
}

void PhysicsWorld::Impl::flush() {
  if (!structureChanged) return;
  structureChanged = false;
  // Each collider goes to the nearest registered body at or above its object, or stands alone.
  for (auto& rec : colliders) {
    if (!rec || rec->broken) continue;
    BodyRecord* owner = nullptr;
    for (GameObject* o = &rec->component->gameObject(); o && !owner; o = o->parent())
      if (auto* rb = o->findComponent<Rigidbody>()) owner = bodyOf(*rb);
    if (owner && owner->broken) owner = nullptr;
    if (rec->placed && rec->body == owner) continue;
    unplace(*rec);
    place(*rec, owner);
  }
  for (auto& b : bodies)
    if (b->dirty && !b->broken) rebuild(*b);
}

BodyRecord* PhysicsWorld::Impl::bodyOf(const Rigidbody& rb) const {
  return rb.record();
}

void PhysicsWorld::Impl::place(ColliderRecord& rec, BodyRecord* owner) {
  Collider& c = *rec.component;
  GameObject& obj = c.gameObject();
  if (!rec.shape) {
    try {
      c.validate();
      if (c.shape == Collider::Shape::Mesh && owner && !c.isTrigger)
        throw std::invalid_argument("a mesh collider cannot belong to a Rigidbody (on '" +
                                    owner->component->gameObject().path() +
                                    "'); use boxes, spheres or capsules");
    } catch (const std::invalid_argument& e) {
      rec.broken = true;
      logProblem(c, std::string(e.what()) + "; the collider is left out");
      return;
    }
    Vec3 s = obj.lossyScale();
    Vec3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    float widest = std::max({a.x, a.y, a.z});
    rec.offset = scale(c.center, s);
    if (c.shape == Collider::Shape::Box) {
      rec.shape = std::make_unique<btBoxShape>(toBullet(scale(c.size, a) * 0.5f));
    } else if (c.shape == Collider::Shape::Sphere) {
      rec.shape = std::make_unique<btSphereShape>(c.radius * widest);
    } else if (c.shape == Collider::Shape::Capsule) {
      float r = c.radius * std::max(a.x, a.z);
      float h = c.height * a.y;
      rec.shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
    } else {  // mesh, checked by validate()
      rec.mesh = std::make_unique<btTriangleMesh>();
      for (size_t i = 0; i + 2 < c.triangles.size(); i += 3) {
        auto v = [&](size_t k) {
          return toBullet(scale(c.vertices[static_cast<size_t>(c.triangles[k])], s) + rec.offset);
        };
        rec.mesh->addTriangle(v(i), v(i + 1), v(i + 2), true);
      }
      rec.offset = Vec3::zero();  // baked into the vertices
      rec.shape = std::make_unique<btBvhTriangleMeshShape>(rec.mesh.get(), true);
    }
  }
  rec.body = owner;
  rec.placed = true;
  if (owner && !c.isTrigger) {
    owner->children.push_back(&rec);
    takeOut(*owner);
    owner->dirty = true;
    return;
  }
  Pose p = poseOf(obj);
  rec.syncedPosition = p.position;
  rec.syncedRotation = p.rotation;
  btTransform t = transformOf(p.position + p.rotation * rec.offset, p.rotation);
  if (c.isTrigger) {
    rec.object = std::make_unique<btCollisionObject>();
    rec.object->setCollisionShape(rec.shape.get());
    rec.object->setWorldTransform(t);
    rec.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Asleep like static scenery, so its box is not worked out anew every step: only a moving
    // body can enter it, and a moving body is awake. Appearing or moving, it wakes the bodies
    // around it (wakeAround), so one asleep inside it is seen entering.
    rec.object->forceActivationState(ISLAND_SLEEPING);
    rec.object->setUserIndex(static_cast<int>(OwnerKind::Collider));
    rec.object->setUserPointer(&rec);
    dynamics.addCollisionObject(rec.object.get(), kGroupTrigger, collisionMaskOf(kGroupTrigger));
    wakeAround(*rec.object);
  } else {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, rec.shape.get());
    info.m_startWorldTransform = t;
    info.m_friction = c.friction;
    info.m_restitution = c.restitution;
    auto body = std::make_unique<btRigidBody>(info);
    body->setUserIndex(static_cast<int>(OwnerKind::Collider));
    body->setUserPointer(&rec);
    dynamics.addRigidBody(body.get(), kGroupStatic, collisionMaskOf(kGroupStatic));
    // Asleep, so the per-step box update passes it by; it wakes nobody and needs no update
    // until its object moves (see beforeStep).
    body->forceActivationState(ISLAND_SLEEPING);
    wakeAround(*body);
    rec.object = std::move(body);
  }
}

void PhysicsWorld::Impl::unplace(ColliderRecord& rec) {
  if (rec.object) {
    wakeAround(*rec.object);
    dynamics.removeCollisionObject(rec.object.get());
    rec.object.reset();
  }
  if (BodyRecord* b = rec.body; b && rec.child >= 0) {
    takeOut(*b);
    std::erase(b->children, &rec);
    b->dirty = true;
    structureChanged = true;
  } else if (b) {
    std::erase(b->children, &rec);
  }
  rec.body = nullptr;
  rec.child = -1;
  rec.placed = false;
}

void PhysicsWorld::Impl::takeOut(BodyRecord& b) {
  if (!b.inWorld) return;
  for (btActionInterface* a : b.actions) dynamics.removeAction(a);
  wakeAround(*b.body);
  dynamics.removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsWorld::Impl::rebuild(BodyRecord& b) {
  b.dirty = false;
  takeOut(b);
  Rigidbody& rb = *b.component;
  GameObject& obj = rb.gameObject();
  Pose p = poseOf(obj);
  Quat inv = p.rotation.conjugate();
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
  for (size_t i = 0; i < b.children.size(); ++i) {
    ColliderRecord& child = *b.children[i];
    Pose cp = poseOf(child.component->gameObject());
    Vec3 local = inv * (cp.position + cp.rotation * child.offset - p.position) - rb.centerOfMass;
    compound->addChildShape(transformOf(local, inv * cp.rotation), child.shape.get());
    child.child = static_cast<int>(i);
  }
  if (b.children.empty()) {
    // Nothing to collide with: the body waits out of the world until a collider joins it.
    b.compound = std::move(compound);
    return;
  }
  const float mass = b.kinematic ? 0.0f : rb.mass;
  btVector3 inertia(0, 0, 0);
  if (mass > 0) compound->calculateLocalInertia(mass, inertia);
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
    if (b.kinematic) {
      b.motion = std::make_unique<KinematicMotion>();
      info.m_motionState = b.motion.get();
    }
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(static_cast<int>(OwnerKind::Body));
    b.body->setUserPointer(&b);
  } else {
    b.body->setCollisionShape(compound.get());
    b.body->setMassProps(mass, inertia);
    b.body->updateInertiaTensor();
  }
  b.compound = std::move(compound);  // the old one is out of the world with the body
  btTransform t = bodyTransform(b, p);
  b.body->setWorldTransform(t);
  b.body->setInterpolationWorldTransform(t);
  if (b.motion) b.motion->pose = t;
  b.syncedPosition = p.position;
  b.syncedRotation = p.rotation;
  const Collider& first = *b.children.front()->component;
  b.body->setFriction(first.friction);
  b.body->setRestitution(first.restitution);
  b.body->setDamping(std::clamp(rb.linearDamping, 0.0f, 1.0f),
                     std::clamp(rb.angularDamping, 0.0f, 1.0f));
  int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.body->setCollisionFlags(flags);
  int bodyFlags = b.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
  if (!rb.useGravity) bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
  b.body->setFlags(bodyFlags);
  if (!rb.useGravity) b.body->setGravity(btVector3(0, 0, 0));
  CollisionGroup group = b.kinematic ? kGroupKinematic : kGroupDynamic;
  dynamics.addRigidBody(b.body.get(), group, collisionMaskOf(group));
  if (b.kinematic || rb.neverSleep) {
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    b.body->activate(true);
  } else if (rb.startAsleep) {
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->forceActivationState(ISLAND_SLEEPING);
  } else {
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->activate(true);
  }
  wakeAround(*b.body);
  for (btActionInterface* a : b.actions) dynamics.addAction(a);
  b.inWorld = true;
}

void PhysicsWorld::Impl::removeBody(BodyRecord& b) {
  takeOut(b);
  b.actions.clear();
  // Its colliders find their new place (another body above, or static) at the next flush.
  for (ColliderRecord* c : b.children) {
    c->body = nullptr;
    c->child = -1;
    c->placed = false;
  }
  for (auto& c : colliders)
    if (c && c->body == &b) {
      unplace(*c);  // triggers riding on it
    }
  structureChanged = true;
  std::erase_if(bodies, [&](const std::unique_ptr<BodyRecord>& p) { return p.get() == &b; });
}

void PhysicsWorld::Impl::removeCollider(ColliderRecord& rec) {
  unplace(rec);
  forgetPairsOf(rec.slot);
  freeSlots.push_back(rec.slot);
  colliders[static_cast<size_t>(rec.slot)].reset();
}

void PhysicsWorld::Impl::forgetPairsOf(int slot) {
  auto s = static_cast<uint32_t>(slot);
  std::erase_if(touching, [s](uint64_t k) {
    return static_cast<uint32_t>(k >> 32) == s || static_cast<uint32_t>(k) == s;
  });
}

// --- Stepping ---

// Only objects whose transform stamp moved can have been moved, so the rest are passed by
// without working out their poses.
void PhysicsWorld::Impl::beforeStep() {
  for (auto& bp : bodies) {
    BodyRecord& b = *bp;
    if (!b.inWorld) continue;
    const GameObject& o = b.component->gameObject();
    const bool mayHaveMoved = o.transformStamp() != b.seenStamp;
    b.seenStamp = o.transformStamp();
    Pose p = mayHaveMoved ? poseOf(o) : Pose{b.syncedPosition, b.syncedRotation};
    if (p.position != b.syncedPosition || p.rotation != b.syncedRotation) {
      btTransform t = bodyTransform(b, p);
      if (b.kinematic) {
        b.motion->pose = t;
      } else {
        // Moved by a script: the body is placed there, at rest.
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t);
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->clearForces();
        b.body->activate(true);
      }
      b.syncedPosition = p.position;
      b.syncedRotation = p.rotation;
    }
    b.velocityBefore = b.body->getLinearVelocity();
    b.spinBefore = b.body->getAngularVelocity();
  }
  for (auto& rp : colliders) {
    if (!rp || !rp->object) continue;
    ColliderRecord& rec = *rp;
    const GameObject& o = rec.component->gameObject();
    if (o.transformStamp() == rec.seenStamp) continue;
    rec.seenStamp = o.transformStamp();
    Pose p = poseOf(o);
    if (p.position == rec.syncedPosition && p.rotation == rec.syncedRotation) continue;
    rec.object->setWorldTransform(transformOf(p.position + p.rotation * rec.offset, p.rotation));
    dynamics.updateSingleAabb(rec.object.get());
    wakeAround(*rec.object);
    rec.syncedPosition = p.position;
    rec.syncedRotation = p.rotation;
  }
}

void PhysicsWorld::Impl::afterStep() {
  for (auto& bp : bodies) {
    BodyRecord& b = *bp;
    if (!b.inWorld || b.kinematic || !b.body->isActive()) continue;
    GameObject& o = b.component->gameObject();
    const btTransform& t = b.body->getWorldTransform();
    Quat r = fromBullet(t.getRotation()).normalized();
    o.setPosition(fromBullet(t.getOrigin()) - r * b.component->centerOfMass);
    o.setRotation(r);
  }
  // Read back after all writes, so a body under another moved one is not taken as teleported.
  for (auto& bp : bodies) {
    BodyRecord& b = *bp;
    if (!b.inWorld || b.kinematic) continue;
    const GameObject& o = b.component->gameObject();
    if (o.transformStamp() == b.seenStamp) continue;  // asleep: not moved
    Pose p = poseOf(o);
    b.syncedPosition = p.position;
    b.syncedRotation = p.rotation;
    b.seenStamp = o.transformStamp();
  }
  noteContacts();
}

ColliderRecord* PhysicsWorld::Impl::colliderOf(const btCollisionObject* object,
                                               int childIndex) const {
  switch (static_cast<OwnerKind>(object->getUserIndex())) {
    case OwnerKind::Collider:
      return static_cast<ColliderRecord*>(object->getUserPointer());
    case OwnerKind::Body: {
      auto* b = static_cast<BodyRecord*>(object->getUserPointer());
      if (childIndex < 0 || static_cast<size_t>(childIndex) >= b->children.size()) return nullptr;
      return b->children[static_cast<size_t>(childIndex)];
    }
    case OwnerKind::None:
      break;
  }
  return nullptr;
}

namespace {

btVector3 velocityAt(const BodyRecord* b, const btVector3& point) {
  if (!b || !b->inWorld) return {0, 0, 0};
  btVector3 arm = point - b->body->getCenterOfMassPosition();
  return b->velocityBefore + b->spinBefore.cross(arm);
}

}  // namespace

// A pair is in contact while Bullet keeps contact points for it; it begins when it was not in
// contact after the previous step. Testing for penetrating points instead would flicker on
// resting contact, since the solver pushes bodies apart by a hair every other step. Pairs with a
// trigger have no contact points (see TriggerlessDispatcher): noteTriggerOverlaps tests them.
void PhysicsWorld::Impl::noteContacts() {
  touchingNow.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      ColliderRecord* a = colliderOf(m->getBody0(), pt.m_index0);
      ColliderRecord* b = colliderOf(m->getBody1(), pt.m_index1);
      if (!a || !b || a == b || (a->body && a->body == b->body)) continue;
      uint64_t key = pairKey(a->slot, b->slot);
      if (!touchingNow.insert(key).second || touching.count(key)) continue;
      btVector3 rel = velocityAt(a->child >= 0 ? a->body : nullptr, pt.getPositionWorldOnA()) -
                      velocityAt(b->child >= 0 ? b->body : nullptr, pt.getPositionWorldOnB());
      float impact = std::fabs(rel.dot(pt.m_normalWorldOnB));
      entries.push_back({false, a->handle, b->handle, impact, steps});
    }
  }
  noteTriggerOverlaps();
  touching.swap(touchingNow);
}

// --- PhysicsWorld ---

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(World& world) {
  if (auto* p = world.findSystem<PhysicsWorld>()) return *p;
  auto& p = world.addSystem(std::make_unique<PhysicsWorld>());
  p.impl_->world = &world;
  return p;
}

Vec3 PhysicsWorld::gravity() const {
  return fromBullet(impl_->dynamics.getGravity());
}

void PhysicsWorld::setGravity(Vec3 g) {
  impl_->dynamics.setGravity(toBullet(g));
  for (auto& b : impl_->bodies)
    if (b->inWorld && b->component->useGravity) b->body->setGravity(toBullet(g));
}

uint64_t PhysicsWorld::stepsTaken() const {
  return impl_->steps;
}

void PhysicsWorld::addEntryObserver(std::function<void(const EntryReport&)> observer) {
  impl_->entryObservers.push_back(std::move(observer));
}

size_t PhysicsWorld::bodyCount() const {
  size_t n = 0;
  for (auto& b : impl_->bodies) n += b->inWorld ? 1 : 0;
  return n;
}

size_t PhysicsWorld::colliderCount() const {
  size_t n = 0;
  for (auto& c : impl_->colliders)
    if (c && c->placed && (c->object || (c->body && c->body->inWorld))) ++n;
  return n;
}

void PhysicsWorld::flushPending() {
  impl_->flush();
}

void PhysicsWorld::fixedStep(World&, float seconds) {
  Impl& w = *impl_;
  w.flush();
  w.beforeStep();
  w.dynamics.stepSimulation(seconds, 0);
  ++w.steps;
  w.afterStep();
}

void PhysicsWorld::afterPhysics(World& world) {
  std::vector<Impl::Entry> entries;
  entries.swap(impl_->entries);
  auto live = [](const Ref<Collider>& r) -> Collider* {
    Collider* c = r.get();
    return c && c->isActiveAndEnabled() ? c : nullptr;
  };
  for (const Impl::Entry& e : entries) {
    if (e.trigger) {
      Collider* trigger = live(e.a);
      Collider* other = live(e.b);
      if (!trigger || !other) continue;
      GameObject& t = trigger->gameObject();
      for (const auto& observer : impl_->entryObservers)
        observer({true, &t, &other->gameObject(), e.step, 0});
      world.deliverTrigger(t, TriggerContact{&t, &other->gameObject(), other->bodyObject()});
      continue;
    }
    if (Collider* a = live(e.a), *b = live(e.b); a && b)
      for (const auto& observer : impl_->entryObservers)
        observer({false, &a->gameObject(), &b->gameObject(), e.step, e.impactSpeed});
    // Each side hears of the other on its collider's object and, when different, on its
    // body's object; every delivery may hide or destroy a party, so each is checked anew.
    for (int side = 0; side < 2; ++side) {
      const Ref<Collider>& selfRef = side == 0 ? e.a : e.b;
      const Ref<Collider>& otherRef = side == 0 ? e.b : e.a;
      GameObject* receivers[2] = {nullptr, nullptr};
      if (Collider* self = live(selfRef)) {
        receivers[0] = &self->gameObject();
        if (GameObject* body = self->bodyObject(); body != receivers[0]) receivers[1] = body;
      }
      for (GameObject* r : receivers) {
        Collider* self = live(selfRef);
        Collider* other = live(otherRef);
        if (!r || !self || !other) continue;
        GameObject* otherBody = other->bodyObject();
        world.deliverCollision(*r, Collision{otherBody ? otherBody : &other->gameObject(),
                                             &other->gameObject(), e.impactSpeed});
      }
    }
  }
}

void PhysicsWorld::renewIfEmpty() {
  Impl& w = *impl_;
  if (w.colliders.empty() || !w.bodies.empty()) return;
  for (const auto& c : w.colliders)
    if (c) return;
  auto fresh = std::make_unique<Impl>();
  fresh->world = w.world;
  fresh->steps = w.steps;
  fresh->dynamics.setGravity(w.dynamics.getGravity());
  fresh->entryObservers = std::move(w.entryObservers);
  impl_ = std::move(fresh);
}

void PhysicsWorld::add(Rigidbody& rb) {
  if (rb.record_) return;
  renewIfEmpty();
  auto rec = std::make_unique<BodyRecord>();
  rec->component = &rb;
  rec->handle = &rb;
  rec->kinematic = rb.isKinematic;
  if (!rb.isKinematic && !(rb.mass > 0)) {
    rec->broken = true;
    logProblem(rb, "mass must be above 0 kg (got " + FieldTraits<float>::print(rb.mass) +
                       "); a body moved by its object needs isKinematic; the body is left out");
  }
  rb.record_ = rec.get();
  impl_->bodies.push_back(std::move(rec));
  impl_->structureChanged = true;
}

void PhysicsWorld::remove(Rigidbody& rb) {
  if (!rb.record_) return;
  BodyRecord* rec = rb.record_;
  rb.record_ = nullptr;
  impl_->removeBody(*rec);
}

void PhysicsWorld::add(Collider& c) {
  if (c.record_) return;
  renewIfEmpty();
  Impl& w = *impl_;
  auto rec = std::make_unique<ColliderRecord>();
  rec->component = &c;
  rec->handle = &c;
  if (w.freeSlots.empty()) {
    rec->slot = static_cast<int>(w.colliders.size());
    w.colliders.emplace_back();
  } else {
    rec->slot = w.freeSlots.back();
    w.freeSlots.pop_back();
  }
  c.record_ = rec.get();
  w.colliders[static_cast<size_t>(rec->slot)] = std::move(rec);
  w.structureChanged = true;
}

void PhysicsWorld::remove(Collider& c) {
  if (!c.record_) return;
  ColliderRecord* rec = c.record_;
  c.record_ = nullptr;
  impl_->removeCollider(*rec);
}

// --- Queries ---

PhysicsWorld::Hit PhysicsWorld::toHit(const RayHit& hit, float length) const {
  ColliderRecord* rec = impl_->colliderOf(hit.object, hit.child);
  Hit h;
  h.point = fromBullet(hit.point);
  h.normal = fromBullet(hit.normal);
  h.distance = hit.fraction * length;
  h.collider = rec ? rec->component : nullptr;
  return h;
}

std::optional<PhysicsWorld::Hit> PhysicsWorld::raycast(Vec3 from, Vec3 to, uint32_t layers) const {
  impl_->flush();
  RayHit hit;
  if (!closestRayHit(impl_->dynamics, toBullet(from), toBullet(to), queryMaskOf(layers), nullptr,
                     hit))
    return std::nullopt;
  return toHit(hit, distance(from, to));
}

std::optional<PhysicsWorld::Hit> PhysicsWorld::sphereCast(Vec3 from, Vec3 to, float radius,
                                                          uint32_t layers) const {
  impl_->flush();
  RayHit hit;
  if (!closestSphereHit(impl_->dynamics, toBullet(from), toBullet(to), radius, queryMaskOf(layers),
                        hit))
    return std::nullopt;
  return toHit(hit, distance(from, to));
}

// --- For the vehicle module ---

btRigidBody* bulletBodyOf(const Rigidbody& rb) {
  BodyRecord* b = rb.record();
  return b && b->inWorld ? b->body.get() : nullptr;
}

void attachAction(PhysicsWorld& physics, const Rigidbody& rb, btActionInterface* action) {
  BodyRecord* b = rb.record();
  if (!b || !b->inWorld) return;
  physics.impl().dynamics.addAction(action);
  b->actions.push_back(action);
}

void detachAction(PhysicsWorld& physics, btActionInterface* action) {
  for (auto& b : physics.impl().bodies) {
    auto it = std::find(b->actions.begin(), b->actions.end(), action);
    if (it == b->actions.end()) continue;
    b->actions.erase(it);
    if (b->inWorld) physics.impl().dynamics.removeAction(action);
    return;
  }
}

bool actionAttached(PhysicsWorld& physics, const btActionInterface* action) {
  for (auto& b : physics.impl().bodies)
    if (std::find(b->actions.begin(), b->actions.end(), action) != b->actions.end()) return true;
  return false;
}

Collider* colliderOf(PhysicsWorld& physics, const btCollisionObject* object, int childIndex) {
  ColliderRecord* rec = physics.impl().colliderOf(object, childIndex);
  return rec ? rec->component : nullptr;
}

}  // namespace engine
