// NearbySolids keeps what it found of the broadphase's settled set between calls; whatever
// happens to the scene between calls, it must list what solidObjectsIn lists, in the same order.
// A region is swept back and forth across a row of crates and posts while crates settle, wake,
// go and come back, and posts are moved by a script; asked at every step, as the wheels ask,
// and only every few steps, as the driving aids do, so that changes fall between asks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"
#include "support/test_world.h"

namespace {

constexpr float kStep = 0.02f;

// The ground, eight crates on it and eight posts between them, along x from 0 to 10.5 m.
std::string row() {
  std::string s = R"({"name": "Ground", "position": [0, -0.5, 0], "components": [
      {"type": "Collider", "size": [100, 1, 100]}]})";
  for (int i = 0; i < 8; ++i) {
    const std::string x = std::to_string(1.5 * i);
    s += R"(, {"name": "Crate)" + std::to_string(i) + R"(", "position": [)" + x +
         R"(, 0.25, 0], "components": [{"type": "Rigidbody", "mass": 5},
        {"type": "Collider", "size": [0.5, 0.5, 0.5]}]})";
    s += R"(, {"name": "Post)" + std::to_string(i) + R"(", "position": [)" + x +
         R"(, 0.5, 1.2], "components": [{"type": "Collider", "size": [0.3, 1, 0.3]}]})";
  }
  return s;
}

struct NearbySolidsTest : ::testing::Test {
  testing_support::TestWorld t;
  engine::NearbySolids nearby;
  const int mask = engine::queryMaskOf(engine::PhysicsWorld::kAllSolid);

  void SetUp() override { t.loadSceneText("row", R"({"objects": [)" + row() + "]}"); }
  engine::PhysicsState& state() { return physicsStateOf(engine::PhysicsWorld::of(t.world())); }

  // The region of a car about `x`, asked of both, as the wheels ask between steps.
  void compareAt(float x, const std::string& when) {
    engine::PhysicsWorld::of(t.world()).flushPending();
    const btVector3 lo(x - 0.9f, -0.2f, -1.5f), hi(x + 0.9f, 0.8f, 1.5f);
    std::vector<const btCollisionObject*> kept, fresh;
    nearby.find(state().broadphase, lo, hi, mask, nullptr, kept);
    engine::solidObjectsIn(state().dynamics, lo, hi, mask, nullptr, fresh);
    ASSERT_EQ(kept, fresh) << when << ", region about x = " << x;
  }
  // Steps while the region sweeps from x0 to x1 in `n` moves of `every` steps each, asking
  // before and after each move.
  void sweep(float x0, float x1, int n, const std::string& when, int every) {
    for (int i = 0; i <= n; ++i) {
      const float x = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(n);
      compareAt(x, when);
      t.frames(every, kStep);
      compareAt(x, when + " (after " + std::to_string(every) + " step(s))");
    }
  }
  void sweepThroughChanges(int every);
};

void NearbySolidsTest::sweepThroughChanges(int every) {
  sweep(-1, 11, 60, "while the crates settle", every);
  t.seconds(3, kStep);  // asleep: the settled set stops changing
  sweep(11, -1, 120, "among settled crates", every);
  sweep(-1, 4, 50, "back again", every);

  struct Change {
    const char* what;
    void (*apply)(testing_support::TestWorld&);
  };
  const Change changes[] = {
      {"a crate pushed into the next",
       [](testing_support::TestWorld& w) {
         w.object("Crate2").findComponent<engine::Rigidbody>()->setVelocity({3, 0, 0});
       }},
      {"a post moved by a script onto the path",
       [](testing_support::TestWorld& w) {
         w.object("Post3").setPosition({4.5f, 0.5f, 0.6f});
       }},
      {"a crate hidden",
       [](testing_support::TestWorld& w) { w.object("Crate1").setActive(false); }},
      {"a crate shown again",
       [](testing_support::TestWorld& w) { w.object("Crate1").setActive(true); }},
      {"a post hidden", [](testing_support::TestWorld& w) { w.object("Post1").setActive(false); }},
      {"a crate moved by a script",
       [](testing_support::TestWorld& w) {
         w.object("Crate5").setPosition({2.2f, 0.25f, 0});
       }},
  };
  for (const Change& c : changes) {
    // Between asks: the step after the change, when asking only every few, is not asked at.
    compareAt(1, "before the change");
    c.apply(t);
    sweep(1, 5, 40, c.what, every);
    t.seconds(2.5f, kStep);
    sweep(5, 1, 40, std::string(c.what) + ", settled again", every);
  }
}

TEST_F(NearbySolidsTest, ListsWhatTheBroadphaseListsWhateverChangesAskedAtEveryStep) {
  sweepThroughChanges(1);
}

TEST_F(NearbySolidsTest, ListsWhatTheBroadphaseListsWhateverChangesAskedEveryFewSteps) {
  sweepThroughChanges(3);
}

}  // namespace
