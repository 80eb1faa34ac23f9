// Static scenery shares Bullet bodies (one per patch of ground and material), and must answer
// every question as if each piece stood alone: rays, sphere sweeps and the shape query name
// the right piece; contacts name it; a piece that a script moves, disables or shows again is
// followed; a body resting on one piece is not disturbed when another piece of its group
// changes; and pieces of different friction or bounce keep their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_query.h"
#include "support/test_world.h"

using engine::Vec3;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

constexpr float kStep = 0.02f;

std::vector<std::string>& heard() {
  static std::vector<std::string> lines;
  return lines;
}

class Listener : public engine::Component {
 public:
  static void reflect(engine::ClassBuilder<Listener>&) {}

 private:
  void onCollisionEnter(const engine::Collision& c) override {
    heard().push_back(gameObject().name() + " hit " + c.otherCollider->name());
  }
};

// `count` posts of 0.5 x 1 x 0.5 m in a row along x, 1.5 m apart from x = 0, standing on a
// ground too large to share a group, all in one patch of ground.
std::string posts(int count, const std::string& extra = "") {
  std::string s = R"({"name": "Ground", "position": [0, -0.5, 0], "components": [
      {"type": "Collider", "size": [200, 1, 200]}]})";
  for (int i = 0; i < count; ++i)
    s += R"(, {"name": "Post)" + std::to_string(i) + R"(", "position": [)" +
         std::to_string(1.5 * i) + R"(, 0.5, 0], "components": [
      {"type": "Collider", "size": [0.5, 1, 0.5]}, {"type": "Listener"}]})";
  return s + extra;
}

struct StaticGroups : ::testing::Test {
  testing_support::TestWorld t{[](engine::ClassRegistry& r) { r.add<Listener>("Listener"); }};
  void SetUp() override { heard().clear(); }
  void load(const std::string& objects) {
    t.loadSceneText("groups", R"({"objects": [)" + objects + "]}");
    physics().flushPending();
  }
  void steps(int n) { t.frames(n, kStep); }
  engine::PhysicsWorld& physics() { return engine::PhysicsWorld::of(t.world()); }
  int bulletObjects() { return physicsStateOf(physics()).dynamics.getNumCollisionObjects(); }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(heard());
    return out;
  }
  // What a ray straight down onto post i finds, by name and height ("" for nothing).
  std::string downOnto(int i) {
    auto hit = physics().raycast({1.5f * static_cast<float>(i), 5, 0},
                                 {1.5f * static_cast<float>(i), -5, 0});
    return hit ? hit->collider->gameObject().name() : "";
  }
};

TEST_F(StaticGroups, EveryQueryNamesThePieceItMeetsThoughPiecesShareABody) {
  load(posts(20));
  // The ground alone, the twenty posts (all within one patch) together.
  EXPECT_EQ(bulletObjects(), 2);
  EXPECT_EQ(physics().colliderCount(), 21u);
  for (int i = 0; i < 20; ++i) {
    const float x = 1.5f * static_cast<float>(i);
    EXPECT_EQ(downOnto(i), "Post" + std::to_string(i));
    // A level sphere swept across the row meets the post's face 0.25 m before its centre.
    auto sweep = physics().sphereCast({x, 0.5f, -3}, {x, 0.5f, 3}, 0.3f);
    ASSERT_TRUE(sweep) << i;
    EXPECT_EQ(sweep->collider->gameObject().name(), "Post" + std::to_string(i));
    EXPECT_NEAR(sweep->distance, 3 - 0.25f - 0.3f, 1e-3f);
    // Between the posts, down to the ground.
    auto gap = physics().raycast({x + 0.75f, 5, 0}, {x + 0.75f, -5, 0});
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->collider->gameObject().name(), "Ground");
    // The shape query lists exactly this post around it (and the ground).
    std::vector<engine::SolidShape> shapes;
    engine::solidShapesIn(physics(), {x - 0.3f, 0.2f, -0.3f}, {x + 0.3f, 0.8f, 0.3f}, nullptr,
                          shapes);
    ASSERT_EQ(shapes.size(), 1u) << i;
    EXPECT_EQ(shapes[0].kind, engine::SolidShape::Kind::Box);
    EXPECT_NEAR(shapes[0].centre.x, x, 1e-4f);
    EXPECT_NEAR(shapes[0].halfExtents.y, 0.5f, 1e-4f);
  }
  auto along = physics().raycast({-3, 0.5f, 0}, {100, 0.5f, 0});
  ASSERT_TRUE(along);
  EXPECT_EQ(along->collider->gameObject().name(), "Post0");
  EXPECT_NEAR(along->distance, 2.75f, 1e-3f);
}

// Rays made ready for a region (as a car's wheels cast them) pick a group's pieces out of its
// tree of boxes once for the region; each ray must still find the piece it meets as itself.
TEST_F(StaticGroups, RaysOfARegionFindThePiecesOfAGroupAsEachRayAlone) {
  load(posts(20));
  auto& state = physicsStateOf(physics());
  const int mask = engine::queryMaskOf(engine::PhysicsWorld::kAllSolid);
  for (int first = 0; first < 18; first += 3) {
    // A region over three posts, and rays straight down and slanting across it.
    const float x0 = 1.5f * static_cast<float>(first) - 0.5f, x1 = x0 + 4;
    const btVector3 lo(x0, -0.5f, -1), hi(x1, 2, 1);
    std::vector<const btCollisionObject*> found;
    engine::solidObjectsIn(state.dynamics, lo, hi, mask, nullptr, found);
    engine::RegionSolids ready;
    ready.prepare(found, lo, hi);
    for (int i = 0; i <= 40; ++i) {
      const float x = x0 + 0.05f + 0.0975f * static_cast<float>(i);
      const std::pair<btVector3, btVector3> rays[] = {
          {btVector3(x, 1.9f, 0), btVector3(x, -0.4f, 0)},
          {btVector3(x, 1.9f, -0.9f), btVector3(std::min(x + 0.5f, x1 - 0.05f), -0.4f, 0.9f)}};
      for (const auto& [from, to] : rays) {
        engine::RayHit alone, amongReady;
        const bool hit = engine::closestRayHitAmong(found, from, to, alone);
        ASSERT_EQ(ready.closestHit(from, to, amongReady), hit) << x;
        if (!hit) continue;
        EXPECT_EQ(amongReady.object, alone.object) << x;
        EXPECT_EQ(amongReady.child, alone.child) << x;
        EXPECT_EQ(amongReady.fraction, alone.fraction) << x;
      }
    }
  }
}

// A piece leaving its group hands its place to the group's last piece: every piece still there
// must go on being found as itself, whichever leaves, and a piece shown again is found again.
TEST_F(StaticGroups, PiecesHiddenAndShownInAnyOrderAreFoundAsThemselves) {
  load(posts(8));
  const int order[] = {3, 0, 7, 5, 1};
  std::vector<bool> shown(8, true);
  for (int gone : order) {
    t.object("Post" + std::to_string(gone)).setActive(false);
    shown[static_cast<size_t>(gone)] = false;
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(downOnto(i), shown[static_cast<size_t>(i)] ? "Post" + std::to_string(i) : "Ground")
          << "post " << i << " after post " << gone << " went";
  }
  // A disabled collider leaves as a hidden object does.
  t.object("Post2").findComponent<engine::Collider>()->setEnabled(false);
  EXPECT_EQ(downOnto(2), "Ground");
  for (int back : {5, 3, 0, 7, 1}) t.object("Post" + std::to_string(back)).setActive(true);
  t.object("Post2").findComponent<engine::Collider>()->setEnabled(true);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(downOnto(i), "Post" + std::to_string(i));
  // Every piece gone: the group goes too, and a piece shown later starts a new one.
  for (int i = 0; i < 8; ++i) t.object("Post" + std::to_string(i)).setActive(false);
  steps(1);
  EXPECT_EQ(bulletObjects(), 1);
  t.object("Post4").setActive(true);
  EXPECT_EQ(downOnto(4), "Post4");
  EXPECT_EQ(downOnto(3), "Ground");
}

TEST_F(StaticGroups, ContactsNameThePieceAndOthersChangingLeaveARestingBodyAlone) {
  load(posts(6, R"(, {"name": "Ball", "position": [3, 1.6, 0], "components": [
      {"type": "Rigidbody"}, {"type": "Collider", "shape": "sphere", "radius": 0.2},
      {"type": "Listener"}]})"));
  steps(40);
  EXPECT_THAT(take(), UnorderedElementsAre("Ball hit Post2", "Post2 hit Ball"));
  EXPECT_NEAR(t.object("Ball").position().y, 1.2f, 0.02f);
  // Post 4 moved by a script, post 0 hidden and post 5 disabled: the group changes around the
  // ball, which stays put and hears no new contact.
  t.object("Post4").setPosition({6, 0.5f, 3});
  t.object("Post0").setActive(false);
  t.object("Post5").findComponent<engine::Collider>()->setEnabled(false);
  steps(20);
  EXPECT_THAT(take(), IsEmpty());
  EXPECT_NEAR(t.object("Ball").position().y, 1.2f, 0.02f);
  EXPECT_EQ(downOnto(4), "Ground");
  auto moved = physics().raycast({6, 5, 3}, {6, -5, 3});
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->collider->gameObject().name(), "Post4");
  // The moved post keeps following its object.
  t.object("Post4").setPosition({6, 0.5f, -3});
  steps(1);
  moved = physics().raycast({6, 5, -3}, {6, -5, -3});
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->collider->gameObject().name(), "Post4");
  // The post under the ball hidden: the ball falls to the ground.
  t.object("Post2").setActive(false);
  steps(60);
  EXPECT_NEAR(t.object("Ball").position().y, 0.2f, 0.02f);
}

TEST_F(StaticGroups, PiecesOfDifferentBounceKeepTheirOwn) {
  load(R"({"name": "Ground", "position": [0, -0.5, 0], "components": [
      {"type": "Collider", "size": [200, 1, 200], "restitution": 0}]},
    {"name": "Dead", "position": [0, 0.5, 0], "components": [
      {"type": "Collider", "size": [1, 1, 1], "restitution": 0}]},
    {"name": "Springy", "position": [3, 0.5, 0], "components": [
      {"type": "Collider", "size": [1, 1, 1], "restitution": 1}]},
    {"name": "BallOnDead", "position": [0, 3, 0], "components": [
      {"type": "Rigidbody"}, {"type": "Collider", "shape": "sphere", "radius": 0.2, "restitution": 1}]},
    {"name": "BallOnSpringy", "position": [3, 3, 0], "components": [
      {"type": "Rigidbody"}, {"type": "Collider", "shape": "sphere", "radius": 0.2, "restitution": 1}]})");
  EXPECT_EQ(bulletObjects(), 5);  // the ground, one group each for the two boxes, the balls
  float highestDead = 0, highestSpringy = 0;
  steps(40);  // both have landed by now
  for (int i = 0; i < 20; ++i) {
    steps(1);
    highestDead = std::max(highestDead, t.object("BallOnDead").position().y);
    highestSpringy = std::max(highestSpringy, t.object("BallOnSpringy").position().y);
  }
  EXPECT_LT(highestDead, 1.3f);
  EXPECT_GT(highestSpringy, 2.0f);
}

}  // namespace
