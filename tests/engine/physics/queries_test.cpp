// The physics world's own ray and sphere queries (they meet boxes exactly and leave other shapes
// to Bullet) against Bullet's queries, over many segments into a scene of boxes turned every way,
// a compound body, a sphere and a mesh floor. Bullet's iterative casts stop short by up to a few
// millimetres a metre, so distances are compared within half a percent of the segment.
#include <gtest/gtest.h>

#include <random>

#include "engine/physics/physics_internal.h"
#include "support/test_world.h"

namespace {

using engine::RayHit;

struct Queries : ::testing::Test {
  testing_support::TestWorld t;
  btCollisionWorld* world = nullptr;
  int mask = engine::queryMaskOf(engine::PhysicsWorld::kAllSolid);

  void SetUp() override {
    t.loadSceneText("queries", R"({"objects": [
      {"name": "Floor", "components": [{"type": "Collider", "shape": "mesh",
        "vertices": [[-9, 0, -9], [9, 0, -9], [9, 0, 9], [-9, 0, 9]], "triangles": [0, 2, 1, 0, 3, 2]}]},
      {"name": "Crate", "position": [1, 1, 2], "rotation": [20, 35, 10], "scale": [1, 2, 1],
       "components": [{"type": "Collider", "size": [1.5, 1, 2]}]},
      {"name": "Kerb", "position": [-3, 0.1, 0], "rotation": [0, -60, 0],
       "components": [{"type": "Collider", "size": [6, 0.2, 0.4]}]},
      {"name": "Ball", "position": [3, 1.5, -3], "components": [{"type": "Collider", "shape": "sphere", "radius": 0.8}]},
      {"name": "Trolley", "position": [-2, 1.2, -3], "rotation": [0, 15, 5], "components": [
        {"type": "Rigidbody", "isKinematic": true},
        {"type": "Collider", "size": [2, 0.5, 1]},
        {"type": "Collider", "shape": "sphere", "radius": 0.5, "center": [0, 0.8, 0]}]},
      {"name": "Gate", "position": [0, 1, -6], "components": [{"type": "Collider", "size": [4, 2, 1], "isTrigger": true}]}
    ]})");
    t.frames(1);
    auto& physics = engine::PhysicsWorld::of(t.world());
    physics.flushPending();
    world = &physicsStateOf(physics).dynamics;
  }

  // Segments from all round the scene aimed well inside one of its solid shapes (grazing an
  // edge is where Bullet's iterative casts go astray by a few millimetres, so those are left
  // to the exact cases below), and as many passing over the scene.
  std::vector<std::pair<btVector3, btVector3>> segments(int n) {
    const btVector3 targets[] = {{1, 1, 2},      {-3, 0.1f, 0}, {3, 1.5f, -3},
                                 {-2, 1.2f, -3}, {-2, 2, -3},   {4, 0, 5}};
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> any(-7, 7), high(5, 8), near(-0.1f, 0.1f);
    std::vector<std::pair<btVector3, btVector3>> out;
    for (int i = 0; i < n; ++i) {
      btVector3 from(any(rng), high(rng) - 3, any(rng));
      const btVector3& target = targets[static_cast<size_t>(i) % std::size(targets)];
      const btVector3 aim = target + btVector3(near(rng), near(rng), near(rng));
      out.push_back({from, from + (aim - from) * 1.5f});
      out.push_back(
          {btVector3(any(rng), high(rng), any(rng)), btVector3(any(rng), high(rng), any(rng))});
    }
    return out;
  }
  std::string name(const btCollisionObject* o, int child) {
    engine::Collider* c = engine::colliderOf(engine::PhysicsWorld::of(t.world()), o, child);
    return c ? c->gameObject().name() : "?";
  }
};

TEST_F(Queries, RaysFindWhatBulletsRayTestFinds) {
  int hits = 0;
  for (const auto& [from, to] : segments(500)) {
    btCollisionWorld::ClosestRayResultCallback bullet(from, to);
    bullet.m_collisionFilterGroup = engine::kGroupQuery;
    bullet.m_collisionFilterMask = mask;
    world->rayTest(from, to, bullet);
    RayHit ours;
    const bool found = engine::closestRayHit(*world, from, to, mask, nullptr, ours);
    ASSERT_EQ(found, bullet.hasHit());
    if (!found) continue;
    ++hits;
    const float length = from.distance(to);
    EXPECT_EQ(ours.object, bullet.m_collisionObject) << name(ours.object, ours.child);
    EXPECT_NEAR(ours.fraction * length, bullet.m_closestHitFraction * length, 0.005f * length);
    // Bullet's normal leans towards nearby edges; ours is the face's, facing the ray.
    EXPECT_NEAR(ours.normal.length(), 1, 1e-5f);
    EXPECT_LT(ours.normal.dot(to - from), 0);
    // Among the objects of a region around the segment, as the wheels cast: the same hit.
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    std::vector<const btCollisionObject*> candidates;
    engine::solidObjectsIn(*world, lo, hi, mask, nullptr, candidates);
    RayHit among;
    ASSERT_TRUE(engine::closestRayHitAmong(candidates, from, to, among));
    EXPECT_EQ(among.object, ours.object);
    EXPECT_EQ(among.fraction, ours.fraction);
  }
  EXPECT_EQ(hits, 500);
}

// Every solid of the scene made ready for rays in a region around it all: the rays that cannot
// reach a solid pass it by, and every ray, hitting or missing, finds exactly what it finds
// among the solids one by one.
TEST_F(Queries, RaysAmongSolidsMadeReadyFindTheSameHits) {
  const btVector3 lo(-50, -50, -50), hi(50, 50, 50);
  std::vector<const btCollisionObject*> all;
  engine::solidObjectsIn(*world, lo, hi, mask, nullptr, all);
  engine::RegionSolids ready;
  ready.prepare(all, lo, hi);
  int hits = 0, misses = 0;
  for (const auto& [from, to] : segments(500)) {
    RayHit among, culled;
    const bool found = engine::closestRayHitAmong(all, from, to, among);
    ASSERT_EQ(ready.closestHit(from, to, culled), found);
    (found ? hits : misses)++;
    if (!found) continue;
    EXPECT_EQ(culled.object, among.object) << name(among.object, among.child);
    EXPECT_EQ(culled.child, among.child);
    EXPECT_EQ(culled.fraction, among.fraction);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(culled.normal[k], among.normal[k]);
      EXPECT_EQ(culled.point[k], among.point[k]);
    }
  }
  EXPECT_EQ(hits, 500);
  EXPECT_GT(misses, 0);
}

TEST_F(Queries, SpheresFindWhatBulletsSweepFinds) {
  int hits = 0;
  for (const auto& [from, to] : segments(300)) {
    btSphereShape sphere(0.3f);
    btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
    a.setOrigin(from);
    b.setOrigin(to);
    btCollisionWorld::ClosestConvexResultCallback bullet(from, to);
    bullet.m_collisionFilterGroup = engine::kGroupQuery;
    bullet.m_collisionFilterMask = mask;
    world->convexSweepTest(&sphere, a, b, bullet);
    RayHit ours;
    const bool found = engine::closestSphereHit(*world, from, to, 0.3f, mask, ours);
    ASSERT_EQ(found, bullet.hasHit());
    if (!found) continue;
    ++hits;
    const float length = from.distance(to);
    EXPECT_EQ(ours.object, bullet.m_hitCollisionObject) << name(ours.object, ours.child);
    EXPECT_NEAR(ours.fraction * length, bullet.m_closestHitFraction * length, 0.005f * length);
  }
  EXPECT_EQ(hits, 300);
}

TEST_F(Queries, AGrazingRayIsExact) {
  // The kerb: 6 x 0.2 x 0.4 m at (-3, 0.1, 0) turned -60 degrees; its top face is at 0.2 m and
  // its long sides 0.2 m either side of its centre along its own z axis. Dropped straight down
  // 1 cm inside a long side, and 1 cm outside it.
  const btVector3 side(std::sin(-60 * engine::kDegToRad), 0, std::cos(-60 * engine::kDegToRad));
  const btVector3 edge = btVector3(-3, 0, 0) + side * 0.2f;
  RayHit hit;
  ASSERT_TRUE(engine::closestRayHit(*world, edge - side * 0.01f + btVector3(0, 1, 0),
                                    edge - side * 0.01f - btVector3(0, 0.1f, 0), mask, nullptr,
                                    hit));
  EXPECT_EQ(name(hit.object, hit.child), "Kerb");
  EXPECT_NEAR(hit.point.y(), 0.2f, 1e-5f);
  EXPECT_NEAR(hit.normal.y(), 1, 1e-5f);
  ASSERT_TRUE(engine::closestRayHit(*world, edge + side * 0.01f + btVector3(0, 1, 0),
                                    edge + side * 0.01f - btVector3(0, 0.1f, 0), mask, nullptr,
                                    hit));
  EXPECT_EQ(name(hit.object, hit.child), "Floor") << "past the kerb, onto the floor";
}

TEST_F(Queries, RaysAndSpheresPassThroughTriggers) {
  const btVector3 from(0, 1, -9), to(0, 1, -3);  // straight through the gate
  RayHit hit;
  EXPECT_FALSE(engine::closestRayHit(*world, from, to, mask, nullptr, hit));
  EXPECT_FALSE(engine::closestSphereHit(*world, from, to, 0.2f, mask, hit));
}

}  // namespace
