// Stepping and event delivery: poses to Bullet before a step and back after it, the contacts
// that began in the step, and their delivery to the components once the steps are done.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"

namespace engine {

namespace {

// The records of `o`'s bodies and of its colliders with an object of their own or in a static
// group: what follows the object's pose.
template <typename BodyFn, typename ColliderFn>
void forRecordsOf(const GameObject& o, BodyFn&& onBody, ColliderFn&& onCollider) {
  for (const auto& c : o.components()) {
    if (auto* rb = c->as<Rigidbody>()) {
      if (BodyRecord* b = rb->record(); b && b->inWorld) onBody(*b);
    } else if (auto* col = c->as<Collider>()) {
      if (ColliderRecord* r = col->record(); r && (r->object || r->group)) onCollider(*r);
    }
  }
}

}  // namespace

// Only watched objects that moved are looked at (World::takeMovedObjects), so scenery and
// sleeping bodies cost nothing per step. Colliders are updated in slot order, as a sweep over
// them would, so the broadphase sees the same sequence of updates in every run.
void PhysicsState::beforeStep() {
  world->takeMovedObjects(moved);
  movedColliders.clear();
  for (GameObject* o : moved) {
    const Pose p = poseOf(*o);  // read for every one taken, so its next move lists it again
    forRecordsOf(
        *o,
        [&](BodyRecord& b) {
          if (p.position == b.syncedPosition && p.rotation == b.syncedRotation) return;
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
        },
        [&](ColliderRecord& rec) {
          if (p.position != rec.syncedPosition || p.rotation != rec.syncedRotation)
            movedColliders.push_back(&rec);
        });
  }
  std::sort(movedColliders.begin(), movedColliders.end(),
            [](const ColliderRecord* a, const ColliderRecord* b) { return a->slot < b->slot; });
  movedColliders.erase(std::unique(movedColliders.begin(), movedColliders.end()),
                       movedColliders.end());
  bool leftGroups = false;
  for (ColliderRecord* r : movedColliders) {
    ColliderRecord& rec = *r;
    const Pose p = poseOf(rec.component->gameObject());
    const btTransform t = transformOf(p.position + p.rotation * rec.offset, p.rotation);
    rec.syncedPosition = p.position;
    rec.syncedRotation = p.rotation;
    if (rec.group) {
      // Scenery that moved once is likely to move again: it leaves its group for an object
      // of its own, which is updated on its own from now on.
      leaveGroup(rec);
      rec.moves = true;
      placeAlone(rec, t);
      leftGroups = true;
      continue;
    }
    rec.object->setWorldTransform(t);
    dynamics.updateSingleAabb(rec.object.get());
    wakeAround(*rec.object);
  }
  if (leftGroups) settleGroups();
  for (auto& bp : bodies) {
    BodyRecord& b = *bp;
    if (!b.inWorld) continue;
    b.velocityBefore = b.body->getLinearVelocity();
    b.spinBefore = b.body->getAngularVelocity();
  }
}

void PhysicsState::afterStep() {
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
  // The objects stay on the moved list: what else moved with them (a trigger riding on a body)
  // follows at the next step, as it would have had a script moved it.
  for (GameObject* o : world->movedObjects()) {
    const Pose p = poseOf(*o);
    forRecordsOf(
        *o,
        [&](BodyRecord& b) {
          if (b.kinematic) return;
          b.syncedPosition = p.position;
          b.syncedRotation = p.rotation;
        },
        [](ColliderRecord&) {});
  }
  noteContacts();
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
void PhysicsState::noteContacts() {
  touchingNow.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    // Between two plain shapes every point names the same pair: one look decides it. A pair
    // that stays in contact is only confirmed, not noted again.
    const bool plain =
        m->getBody0()->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE &&
        m->getBody1()->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE;
    for (int j = 0; j < (plain ? 1 : points); ++j) {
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

void PhysicsState::deliverEntries(World& world) {
  std::vector<Entry> noted;
  noted.swap(entries);
  // A component that hears of an entry may take the last body and collider out and add one:
  // PhysicsWorld::renewIfEmpty waits, as this state is still in use.
  struct Delivering {
    bool& flag;
    explicit Delivering(bool& f) : flag(f) { flag = true; }
    ~Delivering() { flag = false; }
  } inDelivery(delivering);
  auto live = [](const Ref<Collider>& r) -> Collider* {
    Collider* c = r.get();
    return c && c->isActiveAndEnabled() ? c : nullptr;
  };
  for (const Entry& e : noted) {
    if (e.trigger) {
      Collider* trigger = live(e.a);
      Collider* other = live(e.b);
      if (!trigger || !other) continue;
      GameObject& t = trigger->gameObject();
      for (const auto& observer : entryObservers)
        observer({true, &t, &other->gameObject(), e.step, 0});
      world.deliverTrigger(t, TriggerContact{&t, &other->gameObject(), other->bodyObject()});
      continue;
    }
    if (Collider* a = live(e.a), *b = live(e.b); a && b)
      for (const auto& observer : entryObservers)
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

}  // namespace engine
