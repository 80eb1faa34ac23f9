#include "engine/vehicle/scenery_sweep.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/physics/physics_internal.h"

namespace engine {
namespace {

// Where a walk down `leaf`'s tree from its root meets it, as a number that sorts leaves in the
// walk's order: the walk takes a node's second child before its first, so each step down is a
// bit, most significant first (0 for the second child), left-aligned so that leaves at
// different depths compare by the first step where their ways part. False for a tree too deep
// for the bits.
bool walkOrderKey(const btDbvtNode* leaf, uint64_t& key) {
  uint64_t steps = 0;
  int depth = 0;
  for (const btDbvtNode* n = leaf; n->parent; n = n->parent, ++depth) {
    if (depth == 64) return false;
    if (n->parent->childs[0] == n) steps |= uint64_t{1} << depth;
  }
  key = depth == 0 ? 0 : steps << (64 - depth);
  return true;
}

// Hands each leaf the walk of the moving set visits to the query, as Bullet's own walk does.
struct ToQuery : btDbvt::ICollide {
  btBroadphaseRayCallback& query;
  explicit ToQuery(btBroadphaseRayCallback& q) : query(q) {}
  void Process(const btDbvtNode* leaf) override {
    query.process(static_cast<btBroadphaseProxy*>(leaf->data));
  }
};

}  // namespace

// A broadphase that answers a sweep's walk from another one, `real`, which holds the objects.
struct ScenerySweep::Walk : btDbvtBroadphase {
  // The settled set's leaves are listed for a region this much larger all round than the sweep
  // asked about, and the list serves every sweep inside that region while the set stands as it
  // was (a camera moves a few centimetres a frame).
  static constexpr btScalar kMargin = 2;  // metres

  btDbvtBroadphase* real = nullptr;
  uint64_t realSerial = 0;                         // the PhysicsState `real` is in
  btCollisionWorld world{nullptr, this, nullptr};  // what closestSphereHit walks through
  btAlignedObjectArray<const btDbvtNode*> stack;

  // The settled set's leaves whose boxes meet keptLo..keptHi, in the order a walk down its tree
  // meets them, each with its box (which stays as it is while the stamp holds); `listed` false
  // when the list cannot stand for the set (Bullet's own walk answers then).
  struct Kept {
    uint64_t key;
    btDbvtProxy* proxy;
    btDbvtVolume box;
  };
  std::vector<Kept> kept;
  bool listed = false;
  uint64_t listedSerial = 0;
  SettledStamp stamp;
  btVector3 keptLo{0, 0, 0}, keptHi{0, 0, 0};
  std::vector<btBroadphaseProxy*> fixedMet;  // scratch, in walk order

  void list(const btVector3& lo, const btVector3& hi) {
    btDbvt& fixed = real->m_sets[FIXED_SET];
    stamp = SettledStamp::of(*real);
    listedSerial = realSerial;
    // While Bullet reshapes the set nothing is kept from one sweep to the next: only what this
    // one asks about is listed.
    const btScalar grow = stamp.holds(*real) ? kMargin : 0;
    keptLo = lo - btVector3(grow, grow, grow);
    keptHi = hi + btVector3(grow, grow, grow);
    const btDbvtVolume region = btDbvtVolume::FromMM(keptLo, keptHi);
    kept.clear();
    int count = 0;
    bool ordered = true;
    for (btDbvtProxy* p = real->m_stageRoots[STAGECOUNT]; p; p = p->links[1]) {
      ++count;
      if (!Intersect(p->leaf->volume, region)) continue;
      uint64_t key = 0;
      ordered = ordered && walkOrderKey(p->leaf, key);
      kept.push_back({key, p, p->leaf->volume});
    }
    // The list is the fixed set (each proxy there is on it); should it ever not be, or the
    // order not fit the bits, Bullet's own walk answers.
    listed = count == fixed.m_leaves && ordered;
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.key < b.key; });
  }

  bool keeps(const btVector3& lo, const btVector3& hi) const {
    return listedSerial == realSerial && stamp.holds(*real) && lo.x() >= keptLo.x() &&
           lo.y() >= keptLo.y() && lo.z() >= keptLo.z() && hi.x() <= keptHi.x() &&
           hi.y() <= keptHi.y() && hi.z() <= keptHi.z();
  }

  void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& query,
               const btVector3& aabbMin, const btVector3& aabbMax) override {
    // The fixed set's leaves the walk would visit: those whose box, grown by the sweep's, the
    // segment meets (btRayAabb2, as the walk tests it; a leaf it lets through has every node
    // above it let through too, as each holds the boxes below it). The box test before it
    // keeps a margin well over the rounding of btRayAabb2, so it turns away only leaves that
    // test would too.
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    const btScalar reach = std::max({btFabs(lo.x()), btFabs(lo.y()), btFabs(lo.z()), btFabs(hi.x()),
                                     btFabs(hi.y()), btFabs(hi.z())});
    const btScalar margin = btScalar(0.01) + reach * btScalar(1e-4);
    const btVector3 m(margin, margin, margin);
    const btVector3 nearLo = lo + aabbMin - m, nearHi = hi + aabbMax + m;
    if (!keeps(nearLo, nearHi)) list(nearLo, nearHi);
    if (!listed) {
      real->rayTest(from, to, query, aabbMin, aabbMax);
      return;
    }
    const btDbvtVolume near = btDbvtVolume::FromMM(nearLo, nearHi);
    fixedMet.clear();
    for (const Kept& k : kept) {
      const btDbvtVolume& box = k.box;
      if (!Intersect(box, near)) continue;
      const btVector3 bounds[2] = {box.Mins() - aabbMax, box.Maxs() - aabbMin};
      btScalar tmin = 1;
      if (!btRayAabb2(from, query.m_rayDirectionInverse, query.m_signs, bounds, tmin, 0,
                      query.m_lambda_max))
        continue;
      fixedMet.push_back(k.proxy);
    }
    // Bullet walks the moving set first, then the fixed one.
    ToQuery toQuery(query);
    btDbvt& moving = real->m_sets[DYNAMIC_SET];
    moving.rayTestInternal(moving.m_root, from, to, query.m_rayDirectionInverse, query.m_signs,
                           query.m_lambda_max, aabbMin, aabbMax, stack, toQuery);
    for (btBroadphaseProxy* proxy : fixedMet) query.process(proxy);
  }
};

ScenerySweep::ScenerySweep() : walk_(std::make_unique<Walk>()) {}
ScenerySweep::~ScenerySweep() = default;

std::optional<PhysicsWorld::Hit> ScenerySweep::cast(PhysicsWorld& physics, Vec3 from, Vec3 to,
                                                    float radius, uint32_t layers) {
  physics.flushPending();
  PhysicsState& state = physicsStateOf(physics);
  walk_->real = &state.broadphase;
  walk_->realSerial = state.serial;
  RayHit hit;
  if (!closestSphereHit(walk_->world, toBullet(from), toBullet(to), radius, queryMaskOf(layers),
                        hit))
    return std::nullopt;
  return hitOf(state, hit, distance(from, to));
}

}  // namespace engine
