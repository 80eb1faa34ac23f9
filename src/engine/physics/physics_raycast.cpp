#include <algorithm>
#include <vector>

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

bool letsQueriesIn(const btBroadphaseProxy* proxy, int mask) {
  return (proxy->m_collisionFilterGroup & mask) && (proxy->m_collisionFilterMask & kGroupQuery);
}

// The leaves under `node` whose boxes meet `box` (a compound's tree: leaves hold child indices).
void leavesIn(const btDbvtNode* node, const btDbvtVolume& box, std::vector<int>& out) {
  if (!Intersect(node->volume, box)) return;
  if (node->isleaf()) {
    out.push_back(node->dataAsInt);
    return;
  }
  leavesIn(node->childs[0], box, out);
  leavesIn(node->childs[1], box, out);
}

// Calls test.test(object, child, shape, pose) for the object's shape, or for each child of a
// compound shape whose box may meet lo..hi (world; child -1 for a plain shape).
template <typename Test>
void testEachShape(Test& test, const btCollisionObject* object, const btVector3& lo,
                   const btVector3& hi) {
  const btCollisionShape* shape = object->getCollisionShape();
  const btTransform& pose = object->getWorldTransform();
  if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    thread_local std::vector<int> children;
    compoundChildrenIn(*compound, pose, lo, hi, children);
    for (int i : children)
      test.test(object, i, compound->getChildShape(i), pose * compound->getChildTransform(i));
  } else {
    test.test(object, -1, shape, pose);
  }
}

// The closest hit so far of one segment, tested object by object.
struct SegmentTest {
  btVector3 from, to;
  RayHit best;

  void object(const btCollisionObject* object) {
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    testEachShape(*this, object, lo, hi);
  }

  void test(const btCollisionObject* object, int child, const btCollisionShape* shape,
            const btTransform& pose) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE &&
        box(object, child, pose, pose.inverse(),
            static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()))
      return;
    bullet(object, child, shape, pose);
  }

  // A box of half extents `h` at `pose` (`inv` its inverse): false when the segment starts
  // inside it, which is left to Bullet's test.
  bool box(const btCollisionObject* object, int child, const btTransform& pose,
           const btTransform& inv, const btVector3& h) {
    const btVector3 p = inv * from, q = inv * to;
    btScalar t;
    btVector3 n;
    if (segmentEntersBox(p, q - p, h, best.fraction, t, n)) {
      best = {object, child, t, pose.getBasis() * n, from.lerp(to, t)};
      return true;
    }
    return !startsInsideBox(p, h);
  }

  // Any other shape, and a box the segment starts inside: Bullet's own test.
  void bullet(const btCollisionObject* object, int child, const btCollisionShape* shape,
              const btTransform& pose) {
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    result.m_closestHitFraction = best.fraction;
    btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
    a.setOrigin(from);
    b.setOrigin(to);
    btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(object), shape, pose,
                                    result);
    if (result.hasHit() && result.m_closestHitFraction < best.fraction)
      best = {object, child, result.m_closestHitFraction, result.m_hitNormalWorld.normalized(),
              result.m_hitPointWorld};
  }
};

// The closest hit so far of a sphere of `radius` swept along a segment, tested object by
// object: against a box, exactly where the sphere first meets one of its faces; where it would
// first meet an edge or a corner instead, or any other shape, Bullet's own sweep.
struct SphereSweepTest {
  btVector3 from, to;
  btScalar radius;
  RayHit best;

  void object(const btCollisionObject* object) {
    const btVector3 r(radius, radius, radius);
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    testEachShape(*this, object, lo - r, hi + r);
  }

  void test(const btCollisionObject* object, int child, const btCollisionShape* shape,
            const btTransform& pose) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      const btVector3 grown = h + btVector3(radius, radius, radius);
      const btTransform inv = pose.inverse();
      const btVector3 p = inv * from, q = inv * to;
      btScalar t;
      btVector3 n;
      if (!segmentEntersBox(p, q - p, grown, best.fraction, t, n)) {
        // Missing the grown box misses the box's rounded neighbourhood, which lies inside it.
        if (!startsInsideBox(p, grown)) return;
      } else {
        const btVector3 centre = p + (q - p) * t;
        bool onFace = true;
        for (int k = 0; k < 3; ++k)
          if (n[k] == 0 && btFabs(centre[k]) > h[k]) onFace = false;
        if (onFace) {
          const btVector3 normal = pose.getBasis() * n;
          best = {object, child, t, normal, pose * centre - normal * radius};
          return;
        }
      }
    }
    btSphereShape sphere(radius);
    btCollisionWorld::ClosestConvexResultCallback result(from, to);
    result.m_closestHitFraction = best.fraction;
    btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
    a.setOrigin(from);
    b.setOrigin(to);
    btCollisionWorld::objectQuerySingle(&sphere, a, b, const_cast<btCollisionObject*>(object),
                                        shape, pose, result, 0);
    if (result.hasHit() && result.m_closestHitFraction < best.fraction)
      best = {object, child, result.m_closestHitFraction, result.m_hitNormalWorld.normalized(),
              result.m_hitPointWorld};
  }
};

struct SegmentInBroadphase : btBroadphaseRayCallback {
  SegmentTest segment;
  int mask;
  const btCollisionObject* ignore;

  SegmentInBroadphase(const btVector3& from, const btVector3& to, int m, const btCollisionObject* i)
      : segment{from, to, {}}, mask(m), ignore(i) {
    btVector3 dir = (to - from).normalized();
    for (int k = 0; k < 3; ++k) {
      m_rayDirectionInverse[k] = dir[k] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[k];
      m_signs[k] = m_rayDirectionInverse[k] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (letsQueriesIn(proxy, mask) && object != ignore) segment.object(object);
    return true;
  }
};

struct SphereInBroadphase : btBroadphaseRayCallback {
  SphereSweepTest sweep;
  int mask;

  SphereInBroadphase(const btVector3& from, const btVector3& to, btScalar radius, int m)
      : sweep{from, to, radius, {}}, mask(m) {
    btVector3 dir = (to - from).normalized();
    for (int k = 0; k < 3; ++k) {
      m_rayDirectionInverse[k] = dir[k] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[k];
      m_signs[k] = m_rayDirectionInverse[k] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (letsQueriesIn(proxy, mask))
      sweep.object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// The object of `proxy` when a query of `mask` lets it in and it is not `ignore`, else null.
const btCollisionObject* queriedObject(const btBroadphaseProxy* proxy, int mask,
                                       const btCollisionObject* ignore) {
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return letsQueriesIn(proxy, mask) && object != ignore ? object : nullptr;
}

struct ObjectsInBox : btBroadphaseAabbCallback {
  int mask;
  const btCollisionObject* ignore;
  std::vector<const btCollisionObject*>& out;

  ObjectsInBox(int m, const btCollisionObject* i, std::vector<const btCollisionObject*>& o)
      : mask(m), ignore(i), out(o) {}

  bool process(const btBroadphaseProxy* proxy) override {
    if (const btCollisionObject* object = queriedObject(proxy, mask, ignore))
      out.push_back(object);
    return true;
  }
};

}  // namespace

bool compoundSearchesTree(const btCompoundShape& compound) {
  // Below this many children a walk through all of them is as quick as the tree.
  constexpr int kFewChildren = 8;
  const btDbvt* tree = compound.getDynamicAabbTree();
  return tree && tree->m_root && compound.getNumChildShapes() > kFewChildren;
}

void compoundChildrenIn(const btCompoundShape& compound, const btTransform& pose,
                        const btVector3& lo, const btVector3& hi, std::vector<int>& out) {
  out.clear();
  const btDbvt* tree = compound.getDynamicAabbTree();
  const int n = compound.getNumChildShapes();
  if (!compoundSearchesTree(compound)) {
    for (int i = 0; i < n; ++i) out.push_back(i);
    return;
  }
  // The query box in the compound's own frame (the box around the turned box).
  btVector3 localLo, localHi;
  btTransformAabb(lo, hi, 0, pose.inverse(), localLo, localHi);
  leavesIn(tree->m_root, btDbvtVolume::FromMM(localLo, localHi), out);
  // Index order, as a walk through every child would test them, so ties go the same way.
  std::sort(out.begin(), out.end());
}

bool closestRayHit(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   int mask, const btCollisionObject* ignore, RayHit& hit) {
  if (from == to) return false;
  SegmentInBroadphase ray(from, to, mask, ignore);
  const_cast<btCollisionWorld&>(world).getBroadphase()->rayTest(from, to, ray);
  if (!ray.segment.best.object) return false;
  hit = ray.segment.best;
  return true;
}

bool closestSphereHit(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                      btScalar radius, int mask, RayHit& hit) {
  if (from == to || !(radius > 0)) return false;
  SphereInBroadphase sweep(from, to, radius, mask);
  const btVector3 r(radius, radius, radius);
  const_cast<btCollisionWorld&>(world).getBroadphase()->rayTest(from, to, sweep, -r, r);
  if (!sweep.sweep.best.object) return false;
  hit = sweep.sweep.best;
  return true;
}

void solidObjectsIn(const btCollisionWorld& world, const btVector3& lo, const btVector3& hi,
                    int mask, const btCollisionObject* ignore,
                    std::vector<const btCollisionObject*>& out) {
  out.clear();
  ObjectsInBox box(mask, ignore, out);
  const_cast<btCollisionWorld&>(world).getBroadphase()->aabbTest(lo, hi, box);
}

namespace {

// Calls `onLeaf(leaf)` for each leaf of `tree` whose box meets `box`, in the order Bullet's own
// box test visits them.
template <typename OnLeaf>
struct LeavesMeeting : btDbvt::ICollide {
  OnLeaf& onLeaf;
  explicit LeavesMeeting(OnLeaf& f) : onLeaf(f) {}
  void Process(const btDbvtNode* leaf) override { onLeaf(leaf); }
};

template <typename OnLeaf>
void forLeavesMeeting(const btDbvt& tree, const btDbvtVolume& box, OnLeaf&& onLeaf) {
  LeavesMeeting<OnLeaf> collide(onLeaf);
  tree.collideTV(tree.m_root, box, collide);
}

const btCollisionObject* solidOf(const btDbvtNode* leaf, int mask,
                                 const btCollisionObject* ignore) {
  return queriedObject(static_cast<const btBroadphaseProxy*>(leaf->data), mask, ignore);
}

}  // namespace

SettledStamp SettledStamp::of(const btDbvtBroadphase& broadphase) {
  const btDbvt& settled = broadphase.m_sets[1];
  SettledStamp s;
  s.valid_ = broadphase.m_fixedleft == 0;
  s.settled_ = &settled;
  s.leaves_ = settled.m_leaves;
  s.passes_ = settled.m_opath;
  return s;
}

bool SettledStamp::holds(const btDbvtBroadphase& broadphase) const {
  const btDbvt& settled = broadphase.m_sets[1];
  return valid_ && settled_ == &settled && broadphase.m_fixedleft == 0 &&
         settled.m_leaves == leaves_ && settled.m_opath == passes_;
}

bool NearbySolids::keeps(const btDbvtBroadphase& broadphase, const btVector3& lo,
                         const btVector3& hi, int mask, const btCollisionObject* ignore) const {
  return stamp_.holds(broadphase) && mask == mask_ && ignore == ignore_ && lo.x() >= keptLo_.x() &&
         lo.y() >= keptLo_.y() && lo.z() >= keptLo_.z() && hi.x() <= keptHi_.x() &&
         hi.y() <= keptHi_.y() && hi.z() <= keptHi_.z();
}

void NearbySolids::find(const btDbvtBroadphase& broadphase, const btVector3& lo,
                        const btVector3& hi, int mask, const btCollisionObject* ignore,
                        std::vector<const btCollisionObject*>& out) {
  out.clear();
  const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
  forLeavesMeeting(broadphase.m_sets[0], box, [&](const btDbvtNode* leaf) {
    if (const btCollisionObject* o = solidOf(leaf, mask, ignore)) out.push_back(o);
  });
  const btDbvt& settled = broadphase.m_sets[1];
  const bool keep = keeps(broadphase, lo, hi, mask, ignore);
  if (!keep) {
    kept_.clear();
    stamp_ = SettledStamp::of(broadphase);
    // Nothing is kept while the stamp cannot hold: the region searched is the one asked of.
    const bool keeping = stamp_.holds(broadphase);
    const btVector3 margin(kMargin, kMargin, kMargin);
    keptLo_ = keeping ? lo - margin : lo;
    keptHi_ = keeping ? hi + margin : hi;
    forLeavesMeeting(settled, btDbvtVolume::FromMM(keptLo_, keptHi_), [&](const btDbvtNode* leaf) {
      if (const btCollisionObject* o = solidOf(leaf, mask, ignore))
        kept_.push_back({leaf->volume, o});
    });
    mask_ = mask;
    ignore_ = ignore;
  }
  for (const Kept& k : kept_)
    if (Intersect(k.box, box)) out.push_back(k.object);
}

bool closestRayHitAmong(const std::vector<const btCollisionObject*>& candidates,
                        const btVector3& from, const btVector3& to, RayHit& hit) {
  if (from == to) return false;
  SegmentTest segment{from, to, {}};
  for (const btCollisionObject* object : candidates) segment.object(object);
  if (!segment.best.object) return false;
  hit = segment.best;
  return true;
}

void RegionSolids::addPart(int child, const btCollisionShape* shape, const btTransform& pose) {
  Part part{child, shape, pose, {}, {}, shape->getShapeType() == BOX_SHAPE_PROXYTYPE, nullptr};
  if (part.box) {
    part.inverse = pose.inverse();
    part.halfExtents = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
  }
  parts_.push_back(part);
}

void RegionSolids::prepare(const std::vector<const btCollisionObject*>& objects,
                           const btVector3& lo, const btVector3& hi) {
  solids_.clear();
  parts_.clear();
  for (const btCollisionObject* object : objects) {
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    Solid s{object, {}, {}, false, {}, parts_.size(), 0};
    // A static object's broadphase box is renewed whenever it is moved; a body may have moved
    // since its own was.
    const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    if (object->isStaticObject() && proxy) {
      s.lo = proxy->m_aabbMin;
      s.hi = proxy->m_aabbMax;
    } else {
      shape->getAabb(pose, s.lo, s.hi);
    }
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      s.inverse = pose.inverse();
      // The children that may meet the region: all that may meet a segment inside it.
      compoundChildrenIn(*compound, pose, lo, hi, children_);
      s.searched = compoundSearchesTree(*compound);
      for (int i : children_) {
        addPart(i, compound->getChildShape(i), pose * compound->getChildTransform(i));
        // Bullet hands out the children's tree nodes only from a compound it may change; the
        // node is read, never changed.
        if (s.searched)
          parts_.back().volume =
              &const_cast<btCompoundShape*>(compound)->getChildList()[i].m_node->volume;
      }
    } else {
      addPart(-1, shape, pose);
    }
    s.count = parts_.size() - s.first;
    solids_.push_back(s);
  }
}

bool RegionSolids::closestHit(const btVector3& from, const btVector3& to, RayHit& hit) const {
  if (from == to) return false;
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  // Far more than the rounding of a hit worked out in a shape's own frame.
  const btVector3 slack(0.01f, 0.01f, 0.01f);
  const btVector3 reachLo = lo - slack, reachHi = hi + slack;
  SegmentTest segment{from, to, {}};
  for (const Solid& s : solids_) {
    if (!(reachLo.x() <= s.hi.x() && reachLo.y() <= s.hi.y() && reachLo.z() <= s.hi.z() &&
          reachHi.x() >= s.lo.x() && reachHi.y() >= s.lo.y() && reachHi.z() >= s.lo.z()))
      continue;
    // The segment's box in the compound's frame, as compoundChildrenIn searches its tree with.
    btDbvtVolume local;
    if (s.searched) {
      btVector3 localLo, localHi;
      btTransformAabb(lo, hi, 0, s.inverse, localLo, localHi);
      local = btDbvtVolume::FromMM(localLo, localHi);
    }
    for (size_t k = s.first; k < s.first + s.count; ++k) {
      const Part& p = parts_[k];
      if (s.searched && !Intersect(*p.volume, local)) continue;
      if (!p.box || !segment.box(s.object, p.child, p.pose, p.inverse, p.halfExtents))
        segment.bullet(s.object, p.child, p.shape, p.pose);
    }
  }
  if (!segment.best.object) return false;
  hit = segment.best;
  return true;
}

}  // namespace engine
