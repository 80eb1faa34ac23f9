/*
 * Lists the solid shapes that meet a box, turning Bullet's shapes into SolidShape values. Both
 * public queries run through shapesFound, which builds pending bodies, lets the given search
 * collect candidate objects, and hands them to describeAll. That splits compounds into their
 * children and keeps the shapes whose own bounds meet the box. The two queries differ only in the
 * search: one asks the dynamics world afresh, the other goes through the NearbySolids object held
 * between calls.
 */
#include "engine/physics/shape_query.h"

#include "engine/physics/physics_internal.h"

namespace engine {
namespace {

// Sets only the fields that the shape's kind uses, besides the bounds. describeAll reuses one
// SolidShape for a compound's children, so a box that follows a sphere still carries the sphere's
// radius.
void describe(const btCollisionShape& shape, const btTransform& pose, SolidShape& out) {
  btVector3 lo, hi;
  shape.getAabb(pose, lo, hi);
  out.boundsMin = fromBullet(lo);
  out.boundsMax = fromBullet(hi);
  out.centre = fromBullet(pose.getOrigin());
  out.rotation = fromBullet(pose.getRotation());
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      out.kind = SolidShape::Kind::Box;
      out.halfExtents =
          fromBullet(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin());
      break;
    case SPHERE_SHAPE_PROXYTYPE:
      out.kind = SolidShape::Kind::Sphere;
      out.radius = static_cast<const btSphereShape&>(shape).getRadius();
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      // The engine's capsules stand along their object's y axis (btCapsuleShape's default).
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      out.kind = capsule.getUpAxis() == 1 ? SolidShape::Kind::Capsule : SolidShape::Kind::Bounds;
      out.radius = capsule.getRadius();
      out.halfHeight = capsule.getHalfHeight();
      break;
    }
    default:
      out.kind = SolidShape::Kind::Bounds;
      // The shape's origin need not be its middle, so the centre comes from the bounds: from 1 to
      // 5 along x gives centre 3 and half extent 2.
      out.centre = (out.boundsMin + out.boundsMax) * 0.5f;
      out.rotation = Quat::identity();
      out.halfExtents = (out.boundsMax - out.boundsMin) * 0.5f;
      break;
  }
}

bool overlaps(const SolidShape& s, Vec3 lo, Vec3 hi) {
  // Inclusive on both sides: a shape ending at x = 2 meets a box starting at x = 2.
  return s.boundsMin.x <= hi.x && s.boundsMax.x >= lo.x && s.boundsMin.y <= hi.y &&
         s.boundsMax.y >= lo.y && s.boundsMin.z <= hi.z && s.boundsMax.z >= lo.z;
}

// The shapes of `objects` (found for the box lo..hi) that meet the box, into `out`.
void describeAll(const std::vector<const btCollisionObject*>& objects, Vec3 lo, Vec3 hi,
                 std::vector<SolidShape>& out) {
  out.clear();
  for (const btCollisionObject* object : objects) {
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    SolidShape s;
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      thread_local std::vector<int> children;
      compoundChildrenIn(*compound, pose, toBullet(lo), toBullet(hi), children);
      for (int i : children) {
        // A child's transform is relative to the compound, so the object's pose goes on the left.
        describe(*compound->getChildShape(i), pose * compound->getChildTransform(i), s);
        if (overlaps(s, lo, hi)) out.push_back(s);
      }
    } else {
      describe(*shape, pose, s);
      if (overlaps(s, lo, hi)) out.push_back(s);
    }
  }
}

// The shapes of the solid objects `find(state, lo, hi, mask, skip, objects)` lists for the box.
template <typename Find>
void shapesFound(PhysicsWorld& physics, Vec3 lo, Vec3 hi, const Rigidbody* ignore,
                 std::vector<SolidShape>& out, Find find) {
  // Must come before the lookup of `skip`, as building pending changes can create the body to be
  // left out.
  physics.flushPending();
  const btCollisionObject* skip = ignore ? bulletBodyOf(*ignore) : nullptr;
  // Kept between calls to reuse its memory. Nothing here empties it, so `find` must replace the
  // old contents, or describeAll would read objects from an earlier query.
  thread_local std::vector<const btCollisionObject*> objects;
  find(physicsStateOf(physics), toBullet(lo), toBullet(hi), queryMaskOf(PhysicsWorld::kAllSolid),
       skip, objects);
  describeAll(objects, lo, hi, out);
}

}  // namespace

void solidShapesIn(PhysicsWorld& physics, Vec3 lo, Vec3 hi, const Rigidbody* ignore,
                   std::vector<SolidShape>& out) {
  shapesFound(physics, lo, hi, ignore, out, [](PhysicsState& state, auto&&... query) {
    solidObjectsIn(state.dynamics, query...);
  });
}

// The constructor and destructor are defined here because unique_ptr needs the complete
// NearbySolids, which the header only declares.
NearbySolidShapes::NearbySolidShapes() : kept_(std::make_unique<NearbySolids>()) {}
NearbySolidShapes::~NearbySolidShapes() = default;

void NearbySolidShapes::forget() {
  // Swaps in an empty one rather than resetting to null, because find uses kept_ without a check.
  kept_ = std::make_unique<NearbySolids>();
}

void NearbySolidShapes::find(PhysicsWorld& physics, Vec3 lo, Vec3 hi, const Rigidbody* ignore,
                             std::vector<SolidShape>& out) {
  shapesFound(physics, lo, hi, ignore, out, [&](PhysicsState& state, auto&&... query) {
    kept_->find(state.broadphase, query...);
  });
}

}  // namespace engine
