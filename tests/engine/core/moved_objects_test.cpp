// The World's list of watched objects that moved: what a system that mirrors poses (the
// physics) takes each step instead of comparing every object.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;

struct Moved : ::testing::Test {
  testing_support::TestWorld t;
  engine::World& world = t.world();
  GameObject& parent = world.createObject("Parent");
  GameObject& child = world.createObject("Child", &parent);
  GameObject& other = world.createObject("Other");

  // Takes the list and reads each pose, as its consumer must.
  std::vector<GameObject*> take() {
    std::vector<GameObject*> out;
    world.takeMovedObjects(out);
    for (GameObject* o : out) (void)o->position();
    return out;
  }
};

TEST_F(Moved, AWatchedObjectIsListedOncePerTakeHoweverOftenItMoves) {
  child.watchTransform();
  EXPECT_EQ(take(), std::vector<GameObject*>{&child}) << "starting to watch lists it";
  EXPECT_TRUE(take().empty());
  child.setLocalPosition({1, 0, 0});
  child.setLocalPosition({2, 0, 0});
  child.setLocalRotation(engine::Quat::euler({0, 90, 0}));
  EXPECT_EQ(take(), std::vector<GameObject*>{&child});
  other.setLocalPosition({5, 0, 0});
  EXPECT_TRUE(take().empty()) << "an object nobody watches is never listed";
}

TEST_F(Moved, AParentsMoveListsItsWatchedChildEvenWhileTheParentStaysOutOfDate) {
  child.watchTransform();
  take();
  parent.setLocalPosition({1, 0, 0});
  EXPECT_EQ(take(), std::vector<GameObject*>{&child});
  // Two moves of the parent with nobody reading its pose in between.
  parent.setLocalPosition({2, 0, 0});
  EXPECT_EQ(take(), std::vector<GameObject*>{&child});
  parent.setLocalPosition({3, 0, 0});
  EXPECT_EQ(take(), std::vector<GameObject*>{&child});
  EXPECT_FLOAT_EQ(child.position().x, 3);
}

TEST_F(Moved, AnObjectLeavesTheListWhenItsLastWatcherStopsOrItIsDestroyed) {
  child.watchTransform();
  child.watchTransform();
  other.watchTransform();
  take();
  child.setLocalPosition({1, 0, 0});
  other.setLocalPosition({1, 0, 0});
  child.unwatchTransform();
  EXPECT_EQ(world.movedObjects().size(), 2u) << "one watcher is left";
  child.unwatchTransform();
  EXPECT_EQ(world.movedObjects(), std::vector<GameObject*>{&other});
  child.setLocalPosition({2, 0, 0});
  EXPECT_EQ(world.movedObjects(), std::vector<GameObject*>{&other});
  world.destroy(other);
  t.frames(1);
  EXPECT_TRUE(world.movedObjects().empty()) << "a destroyed object leaves no dangling entry";
}

}  // namespace
