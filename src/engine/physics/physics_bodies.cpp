// Bodies and colliders: building their Bullet objects, placing colliders on the nearest body
// (or as static scenery or triggers of their own), and taking them out again.
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"

namespace engine {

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

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

void DynamicsWorld::addRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::addRigidBody(body);
  if (body->isKinematicObject()) kinematic_.push_back(body);
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  if (body->isKinematicObject()) kinematic_.push_back(body);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::removeRigidBody(body);
  std::erase(kinematic_, body);
}

// Each body's velocities come from its own poses alone, so the order they are noted in is free.
void DynamicsWorld::saveKinematicState(btScalar timeStep) {
  for (btRigidBody* body : kinematic_)
    if (body->getActivationState() != ISLAND_SLEEPING) body->saveKinematicState(timeStep);
}

// In the order of the world's objects, as Bullet's own pass goes: the broadphase sees the same
// sequence of updates.
void DynamicsWorld::updateAabbs() {
  if (getForceUpdateAllAabbs()) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  bodies_.assign(kinematic_.begin(), kinematic_.end());
  for (int i = 0; i < m_nonStaticRigidBodies.size(); i++)
    bodies_.push_back(m_nonStaticRigidBodies[i]);
  std::sort(bodies_.begin(), bodies_.end(), [](const btRigidBody* a, const btRigidBody* b) {
    return a->getWorldArrayIndex() < b->getWorldArrayIndex();
  });
  bodies_.erase(std::unique(bodies_.begin(), bodies_.end()), bodies_.end());
  for (btRigidBody* body : bodies_)
    if (body->isActive()) updateSingleAabb(body);
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
  bool sweeps = m_predictiveManifolds.size() != 0;
  for (int i = 0; i < m_nonStaticRigidBodies.size() && !sweeps; i++)
    sweeps = m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0;
  if (sweeps) {
    btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
    return;
  }
  // All Bullet's pass would leave behind without a threshold: every hit fraction back at 1.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); i++)
    m_nonStaticRigidBodies[i]->setHitFraction(1);
}

namespace {
std::atomic<uint64_t> statesMade{0};
}  // namespace

PhysicsState::PhysicsState() : serial(++statesMade) {
  dynamics.setGravity(btVector3(0, -9.81f, 0));
  // Static scenery only moves when a script moves its object, and then its box is updated
  // on the spot; sleeping bodies keep theirs. This saves a pass over every object per step.
  dynamics.setForceUpdateAllAabbs(false);
  // A moving body's box is kept in the broadphase with a 5 cm margin; each step it outgrows
  // that, Bullet puts it back in the tree and looks for its pairs in both trees at once. A car at
  // parking pace outgrew it nearly every step. Grown ahead by a tenth of its half-size in the
  // way it moves, the box is put back every few steps; the few pairs found a little early cost
  // the near phase less than the searches saved.
  broadphase.m_prediction = 0.1f;
  // The solver stops iterating once no contact's impulse changes by more than 1 mN s in a pass.
  // Resting contacts start from last step's impulses and settle in a pass or two, so most of
  // the ten passes did nothing; for a 10 kg box the error left is under 0.1 mm/s.
  dynamics.getSolverInfo().m_leastSquaresResidualThreshold = 1e-6f;
}

PhysicsState::~PhysicsState() {
  // Components normally leave before the world goes; take out whatever is left so Bullet's
  // destructor finds no object of ours. Their components may be gone, so only Bullet is told.
  for (auto& b : bodies)
    if (b->inWorld) {
      for (btActionInterface* a : b->actions) dynamics.removeAction(a);
      dynamics.removeRigidBody(b->body.get());
    }
  for (auto& c : colliders)
    if (c && c->object) dynamics.removeCollisionObject(c->object.get());
  for (auto& [key, g] : groups)
    if (g->inWorld) dynamics.removeRigidBody(g->body.get());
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
void PhysicsState::wakeAround(const btCollisionObject& object) {
  btVector3 lo, hi;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
  wakeAround(lo, hi, &object);
}

void PhysicsState::wakeAround(btVector3 lo, btVector3 hi, const btCollisionObject* except) {
  const btVector3 margin(0.1f, 0.1f, 0.1f);
  Waker waker(except);
  broadphase.aabbTest(lo - margin, hi + margin, waker);
}

void PhysicsState::flush() {
  if (!structureChanged) {
    settleGroups();
    return;
  }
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
  settleGroups();
}

BodyRecord* PhysicsState::bodyOf(const Rigidbody& rb) const {
  return rb.record();
}

void PhysicsState::place(ColliderRecord& rec, BodyRecord* owner) {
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
  obj.watchTransform();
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
  } else if (rec.moves || !joinGroup(rec, t)) {
    placeAlone(rec, t);
  }
}

// A static collider on a Bullet object of its own.
void PhysicsState::placeAlone(ColliderRecord& rec, const btTransform& pose) {
  const Collider& c = *rec.component;
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, rec.shape.get());
  info.m_startWorldTransform = pose;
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

bool PhysicsState::joinGroup(ColliderRecord& rec, const btTransform& pose) {
  const Collider& c = *rec.component;
  if (c.shape == Collider::Shape::Mesh) return false;  // its own tree of triangles already
  btVector3 lo, hi;
  rec.shape->getAabb(pose, lo, hi);
  const btVector3 extent = hi - lo;
  if (!(extent.x() <= StaticGroup::kPatch && extent.z() <= StaticGroup::kPatch)) return false;
  const btVector3 centre = (lo + hi) * 0.5f;
  const StaticGroup::Key key{c.friction, c.restitution,
                             static_cast<int>(std::floor(centre.x() / StaticGroup::kPatch)),
                             static_cast<int>(std::floor(centre.z() / StaticGroup::kPatch))};
  auto& slot = groups[key];
  if (!slot) {
    slot = std::make_unique<StaticGroup>();
    slot->key = key;
    slot->compound = std::make_unique<btCompoundShape>(true);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, slot->compound.get());
    info.m_friction = c.friction;
    info.m_restitution = c.restitution;
    slot->body = std::make_unique<btRigidBody>(info);
    slot->body->setUserIndex(static_cast<int>(OwnerKind::Group));
    slot->body->setUserPointer(slot.get());
  }
  StaticGroup& g = *slot;
  rec.group = &g;
  rec.child = g.compound->getNumChildShapes();
  g.compound->addChildShape(pose, rec.shape.get());
  g.members.push_back(&rec);
  g.changed = groupsChanged = true;
  // The group's box in the broadphase grows at the end of the flush (settleGroups).
  wakeAround(lo, hi, nullptr);
  return true;
}

void PhysicsState::leaveGroup(ColliderRecord& rec) {
  StaticGroup& g = *rec.group;
  btCompoundShape& compound = *g.compound;
  btVector3 lo, hi;
  rec.shape->getAabb(compound.getChildTransform(rec.child), lo, hi);
  wakeAround(lo, hi, nullptr);
  // Bullet moves the last child into the place that is freed; the members follow suit.
  const auto index = static_cast<size_t>(rec.child);
  compound.removeChildShapeByIndex(rec.child);
  g.members[index] = g.members.back();
  g.members[index]->child = rec.child;
  g.members.pop_back();
  g.changed = g.shrunk = true;
  groupsChanged = true;
  rec.group = nullptr;
  rec.child = -1;
}

void PhysicsState::settleGroups() {
  if (!groupsChanged) return;
  groupsChanged = false;
  for (auto it = groups.begin(); it != groups.end();) {
    StaticGroup& g = *it->second;
    if (!g.changed) {
      ++it;
      continue;
    }
    g.changed = false;
    if (g.members.empty()) {
      if (g.inWorld) dynamics.removeRigidBody(g.body.get());
      it = groups.erase(it);
      continue;
    }
    if (g.shrunk) g.compound->recalculateLocalAabb();
    g.shrunk = false;
    if (!g.inWorld) {
      dynamics.addRigidBody(g.body.get(), kGroupStatic, collisionMaskOf(kGroupStatic));
      g.body->forceActivationState(ISLAND_SLEEPING);  // as scenery alone (see placeAlone)
      g.inWorld = true;
    } else {
      dynamics.updateSingleAabb(g.body.get());
    }
    ++it;
  }
}

void PhysicsState::unplace(ColliderRecord& rec) {
  if (rec.object) {
    wakeAround(*rec.object);
    dynamics.removeCollisionObject(rec.object.get());
    rec.object.reset();
    rec.component->gameObject().unwatchTransform();
  } else if (rec.group) {
    leaveGroup(rec);
    rec.component->gameObject().unwatchTransform();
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

void PhysicsState::takeOut(BodyRecord& b) {
  if (!b.inWorld) return;
  for (btActionInterface* a : b.actions) dynamics.removeAction(a);
  wakeAround(*b.body);
  dynamics.removeRigidBody(b.body.get());
  b.inWorld = false;
  ++bodiesEnteredOrLeft;
  b.component->gameObject().unwatchTransform();
}

void PhysicsState::rebuild(BodyRecord& b) {
  b.dirty = false;
  takeOut(b);
  Rigidbody& rb = *b.component;
  GameObject& obj = rb.gameObject();
  Pose p = poseOf(obj);
  Quat inv = p.rotation.conjugate();
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
  bool centred = b.children.size() == 1;
  for (size_t i = 0; i < b.children.size(); ++i) {
    ColliderRecord& child = *b.children[i];
    Pose cp = poseOf(child.component->gameObject());
    Vec3 local = inv * (cp.position + cp.rotation * child.offset - p.position) - rb.centerOfMass;
    Quat turn = inv * cp.rotation;
    compound->addChildShape(transformOf(local, turn), child.shape.get());
    child.child = static_cast<int>(i);
    constexpr float kHair = 1e-6f;
    centred = centred && std::fabs(local.x) < kHair && std::fabs(local.y) < kHair &&
              std::fabs(local.z) < kHair && std::fabs(turn.x) < kHair &&
              std::fabs(turn.y) < kHair && std::fabs(turn.z) < kHair;
  }
  if (b.children.empty()) {
    // Nothing to collide with: the body waits out of the world until a collider joins it.
    b.compound = std::move(compound);
    return;
  }
  const float mass = b.kinematic ? 0.0f : rb.mass;
  btVector3 inertia(0, 0, 0);
  // Inertia as the compound works it out (from its box) in either case, so a body moves the
  // same whether or not its shape needs the compound.
  if (mass > 0) compound->calculateLocalInertia(mass, inertia);
  // A single collider at the body's centre of mass is the body's shape itself: Bullet then
  // tests it directly instead of through a compound and a child algorithm per pair.
  btCollisionShape* shape = compound.get();
  if (centred) {
    shape = b.children.front()->shape.get();
    compound.reset();
  }
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    if (b.kinematic) {
      b.motion = std::make_unique<KinematicMotion>();
      info.m_motionState = b.motion.get();
    }
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(static_cast<int>(OwnerKind::Body));
    b.body->setUserPointer(&b);
  } else {
    b.body->setCollisionShape(shape);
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
  ++bodiesEnteredOrLeft;
  obj.watchTransform();
}

void PhysicsState::removeBody(BodyRecord& b) {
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

void PhysicsState::removeCollider(ColliderRecord& rec) {
  unplace(rec);
  forgetPairsOf(rec.slot);
  freeSlots.push_back(rec.slot);
  colliders[static_cast<size_t>(rec.slot)].reset();
}

void PhysicsState::forgetPairsOf(int slot) {
  auto s = static_cast<uint32_t>(slot);
  std::erase_if(touching, [s](uint64_t k) {
    return static_cast<uint32_t>(k >> 32) == s || static_cast<uint32_t>(k) == s;
  });
}

ColliderRecord* PhysicsState::colliderOf(const btCollisionObject* object, int childIndex) const {
  switch (static_cast<OwnerKind>(object->getUserIndex())) {
    case OwnerKind::Collider:
      return static_cast<ColliderRecord*>(object->getUserPointer());
    case OwnerKind::Group: {
      const auto* g = static_cast<const StaticGroup*>(object->getUserPointer());
      if (childIndex < 0 || static_cast<size_t>(childIndex) >= g->members.size()) return nullptr;
      return g->members[static_cast<size_t>(childIndex)];
    }
    case OwnerKind::Body: {
      auto* b = static_cast<BodyRecord*>(object->getUserPointer());
      // A body of one centred collider has that collider's shape and no child index.
      if (childIndex < 0 && !b->compound && b->children.size() == 1) return b->children.front();
      if (childIndex < 0 || static_cast<size_t>(childIndex) >= b->children.size()) return nullptr;
      return b->children[static_cast<size_t>(childIndex)];
    }
    case OwnerKind::None:
      break;
  }
  return nullptr;
}

}  // namespace engine
