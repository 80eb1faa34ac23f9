/*
 * Finds which colliders are inside which triggers, without letting Bullet make contacts for them.
 * The dispatcher turns trigger pairs away from the normal collision pass, but they remain in the
 * broadphase's pair array, which noteTriggerOverlaps walks. Pairs made only of boxes get a
 * separating axis test here; the rest go to Bullet's contactPairTest. Both routes end in the same
 * step, which records the pair in touchingNow and adds an entry when `touching` did not already
 * hold it.
 */
#include <cmath>
#include <vector>

#include "engine/physics/physics_internal.h"

namespace engine {
namespace {

bool isTriggerObject(const btCollisionObject* o) {
  return !o->hasContactResponse();
}

const btBoxShape* asBox(const btCollisionShape* s) {
  return s->getShapeType() == BOX_SHAPE_PROXYTYPE ? static_cast<const btBoxShape*>(s) : nullptr;
}

// Whether two boxes (half extents `ea`, `eb` at poses `a`, `b`), each grown by `grow`, overlap:
// the separating axis test over their 15 candidate axes.
bool boxesOverlap(const btTransform& a, btVector3 ea, const btTransform& b, btVector3 eb,
                  btScalar grow) {
  // The extents are copies, so growing them stays local. Both boxes grow: with half extents 1 and
  // grow 0.01, aligned boxes still overlap with centres 2.015 apart, since the limit is about
  // 2.02.
  ea += btVector3(grow, grow, grow);
  eb += btVector3(grow, grow, grow);
  const btMatrix3x3& ba = a.getBasis();
  const btMatrix3x3& bb = b.getBasis();
  // B's axes and centre in A's frame.
  btScalar r[3][3], ar[3][3];
  const btVector3 d = b.getOrigin() - a.getOrigin();
  btVector3 t;
  for (int i = 0; i < 3; ++i) {
    const btVector3 ai = ba.getColumn(i);
    // From here on, t is B's centre along A's axes and r[i][j] the cosine between A's axis i and
    // B's axis j, so the tests below need no world coordinates.
    t[i] = ai.dot(d);
    for (int j = 0; j < 3; ++j) {
      r[i][j] = ai.dot(bb.getColumn(j));
      ar[i][j] = btFabs(r[i][j]) + SIMD_EPSILON;  // parallel edges give a near-zero cross axis
    }
  }
  // A's three face axes. The comparison is strict, so boxes that exactly touch count as
  // overlapping.
  for (int i = 0; i < 3; ++i)
    if (btFabs(t[i]) > ea[i] + eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2]) return false;
  // B's three face axes, with t projected onto each of them.
  for (int j = 0; j < 3; ++j)
    if (btFabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) >
        ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j] + eb[j])
      return false;
  // The nine axes made by crossing an edge of A with an edge of B. Axis i of A is perpendicular to
  // its own cross product and adds nothing to the reach, so only i1 and i2 appear: for i = 0, j =
  // 0, ra is ea[1] * ar[2][0] + ea[2] * ar[1][0].
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
      const btScalar rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
      if (btFabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

// The children of `other` that Bullet's own narrowphase finds touching `trigger` (closer than
// `grow`): for shapes other than boxes.
struct TouchingChildren : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* other;
  btScalar grow;
  std::vector<int> children;
  TouchingChildren(const btCollisionObject* o, btScalar g) : other(o), grow(g) {
    // Bullet drops contacts farther apart than this threshold, so pairs separated by a small gap
    // would otherwise not be reported.
    m_closestDistanceThreshold = g;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > grow) return 0;
    // Bullet may hand the two objects over in either order, so the index is taken from the side
    // that is `other`.
    const int child = w0->getCollisionObject() == other ? i0 : i1;
    (void)w1;
    // One child can give several contact points but is listed once.
    for (int c : children)
      if (c == child) return 0;
    children.push_back(child);
    return 0;
  }
};

}  // namespace

bool TriggerlessDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (isTriggerObject(a) || isTriggerObject(b)) return false;
  return btCollisionDispatcher::needsCollision(a, b);
}

void PhysicsState::noteTriggerOverlaps() {
  btBroadphasePairArray& pairs = dynamics.getPairCache()->getOverlappingPairArray();
  for (int p = 0; p < pairs.size(); ++p) {
    auto* o0 = static_cast<btCollisionObject*>(pairs[p].m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pairs[p].m_pProxy1->m_clientObject);
    const bool t0 = isTriggerObject(o0), t1 = isTriggerObject(o1);
    // Also drops pairs of two solid objects, which the normal collision pass handles.
    if (t0 == t1) continue;  // not a trigger pair (triggers never pair with each other)
    btCollisionObject* triggerObject = t0 ? o0 : o1;
    btCollisionObject* other = t0 ? o1 : o0;
    ColliderRecord* trigger = colliderOf(triggerObject, -1);
    if (!trigger) continue;
    const btCollisionShape* shape = other->getCollisionShape();
    const bool compound = shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE;
    const auto* parts = compound ? static_cast<const btCompoundShape*>(shape) : nullptr;
    const int count = compound ? parts->getNumChildShapes() : 1;

    // Touching stays touching until the two are a hair apart, as with Bullet's contacts.
    auto wasTouching = [&](int child) {
      ColliderRecord* c = colliderOf(other, compound ? child : -1);
      return c && touching.count(pairKey(trigger->slot, c->slot));
    };
    auto touches = [&](int child) {
      ColliderRecord* c = colliderOf(other, compound ? child : -1);
      // A trigger does not report colliders of its own body. The null check matters: without it, a
      // trigger with no body would ignore all scenery, which has none either.
      if (!c || c == trigger || (c->body && c->body == trigger->body)) return;
      const uint64_t key = pairKey(trigger->slot, c->slot);
      // The insert comes first so that a pair still touching is carried into this step's set even
      // when it makes no new entry.
      if (touchingNow.insert(key).second && !touching.count(key))
        entries.push_back({true, trigger->handle, c->handle, 0, steps});
    };

    const btBoxShape* triggerBox = asBox(triggerObject->getCollisionShape());
    // A single child that is not a box sends the whole pair to Bullet.
    bool allBoxes = triggerBox != nullptr;
    for (int i = 0; i < count && allBoxes; ++i)
      allBoxes = asBox(compound ? parts->getChildShape(i) : shape) != nullptr;
    if (allBoxes) {
      const btTransform& tp = triggerObject->getWorldTransform();
      const btVector3 te = triggerBox->getHalfExtentsWithMargin();
      for (int i = 0; i < count; ++i) {
        const btBoxShape* box = asBox(compound ? parts->getChildShape(i) : shape);
        const btTransform pose = compound ? other->getWorldTransform() * parts->getChildTransform(i)
                                          : other->getWorldTransform();
        const btScalar grow = wasTouching(i) ? kTriggerReleaseGap : 0;
        if (boxesOverlap(tp, te, pose, box->getHalfExtentsWithMargin(), grow)) touches(i);
      }
      continue;
    }
    TouchingChildren found(other, kTriggerReleaseGap);
    // This runs the narrowphase directly and does not ask needsCollision, so it works although the
    // dispatcher refuses triggers.
    dynamics.contactPairTest(triggerObject, other, found);
    // An index of -1 means no child. For a shape that is not a compound, `touches` ignores the
    // index, so several triangles of one mesh lead to the same key and at most one entry.
    for (int child : found.children) touches(child < 0 ? 0 : child);
  }
}

}  // namespace engine
