#include <algorithm>

#include "engine/physics/physics_internal.h"

namespace engine {
namespace {

// The segment p + d * t, t in 0..1, against the box of half extents `h` about the origin:
// where it enters (t, and the outward normal of the face it enters by). False when it misses
// the box, enters beyond `before`, or starts inside it (left to Bullet, which reports that
// case its own way).
bool segmentEntersBox(const btVector3& p, const btVector3& d, const btVector3& h, btScalar before,
                      btScalar& t, btVector3& normal) {
  btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
  int axis = -1;
  btScalar side = 0;
  for (int i = 0; i < 3; ++i) {
    if (btFabs(d[i]) < SIMD_EPSILON) {
      if (p[i] < -h[i] || p[i] > h[i]) return false;
      continue;
    }
    const btScalar inv = 1 / d[i];
    btScalar t0 = (-h[i] - p[i]) * inv, t1 = (h[i] - p[i]) * inv;
    btScalar s = -1;  // moving up the axis, it enters by the face at -h
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    if (t0 > enter) {
      enter = t0;
      axis = i;
      side = s;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (axis < 0 || enter < 0 || enter > before || leave < 0) return false;
  t = enter;
  normal.setZero();
  normal[axis] = side;
  return true;
}

bool startsInsideBox(const btVector3& p, const btVector3& h) {
  return btFabs(p.x()) <= h.x() && btFabs(p.y()) <= h.y() && btFabs(p.z()) <= h.z();
}

struct ClosestSolidRay : btBroadphaseRayCallback {
  btVector3 from, to;
  int mask;
  const btCollisionObject* ignore;
  RayHit best;

  ClosestSolidRay(const btVector3& f, const btVector3& t, int m, const btCollisionObject* i)
      : from(f), to(t), mask(m), ignore(i) {
    btVector3 dir = (to - from).normalized();
    for (int k = 0; k < 3; ++k) {
      m_rayDirectionInverse[k] = dir[k] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[k];
      m_signs[k] = m_rayDirectionInverse[k] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (!(proxy->m_collisionFilterGroup & mask) || !(proxy->m_collisionFilterMask & kGroupQuery))
      return true;
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == ignore) return true;
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        test(object, i, compound->getChildShape(i), pose * compound->getChildTransform(i));
    } else {
      test(object, -1, shape, pose);
    }
    return true;
  }

  void test(const btCollisionObject* object, int child, const btCollisionShape* shape,
            const btTransform& pose) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      const btTransform inv = pose.inverse();
      const btVector3 p = inv * from, q = inv * to;
      btScalar t;
      btVector3 n;
      if (segmentEntersBox(p, q - p, h, best.fraction, t, n)) {
        best = {object, child, t, pose.getBasis() * n};
        return;
      }
      if (!startsInsideBox(p, h)) return;
    }
    // Any other shape, and a box the segment starts inside: Bullet's own test.
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    result.m_closestHitFraction = best.fraction;
    btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
    a.setOrigin(from);
    b.setOrigin(to);
    btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(object), shape, pose,
                                    result);
    if (result.hasHit() && result.m_closestHitFraction < best.fraction)
      best = {object, child, result.m_closestHitFraction, result.m_hitNormalWorld.normalized()};
  }
};

}  // namespace

bool closestRayHit(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   int mask, const btCollisionObject* ignore, RayHit& hit) {
  if (from == to) return false;
  ClosestSolidRay ray(from, to, mask, ignore);
  const_cast<btCollisionWorld&>(world).getBroadphase()->rayTest(from, to, ray);
  if (!ray.best.object) return false;
  hit = ray.best;
  return true;
}

}  // namespace engine
