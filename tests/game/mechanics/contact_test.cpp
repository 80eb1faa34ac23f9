// Collision failures and gate triggers: the hit counter, the two kinds of obstacle and the
// gate buttons that open a door.
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/level/gamemanag.h"
#include "game/mechanics/obstacles.h"
#include "support/test_world.h"

using game::gamemanag;

namespace {

struct Contacts : ::testing::Test {
  // Contacts are delivered by hand, so the objects need no colliders and nothing happens between
  // one contact and the next.
  testing_support::TestWorld t;
  void SetUp() override {
    t.loadSceneText("contacts", R"({"objects": [
      {"name": "Car", "tag": "Player", "components": [{"type": "HitCheck", "hitcount": "Hits"}]},
      {"name": "Hits", "components": [{"type": "Text", "text": "scene text"}]},
      {"name": "Cone", "tag": "Hit", "children": [{"name": "Tip"}]},
      {"name": "Post"},
      {"name": "Barrier", "components": [{"type": "levelfailed"}]},
      {"name": "Hay", "components": [{"type": "levelfaoled", "hittex": "Note", "hardles": "Post"}]},
      {"name": "Straw", "components": [{"type": "levelfaoled", "hittex": "Note"}]},
      {"name": "Note", "components": [{"type": "Text", "text": "mind the hay"}]}]})");
    // Runs the components' start before any contact; for the soft obstacles that start also zeroes
    // their shared count.
    t.frames(1);
  }
  // `receiver` collides with `other`, whose collider may sit on a child object.
  void collide(const std::string& receiver, const std::string& other,
               const std::string& collider = "") {
    // With no collider named, the collider is taken to sit on the other object itself.
    t.world().deliverCollision(
        t.object(receiver), {&t.object(other), &t.object(collider.empty() ? other : collider), 3});
  }
  std::string text(const std::string& path) {
    return t.object(path).component<engine::Text>().text;
  }
  float timeScale() { return t.world().time().timeScale(); }
};

TEST_F(Contacts, TwoHitsOnlyCountAndTheThirdFailsTheLevelAtOnce) {
  engine::CaptureSink log(t.log());
  EXPECT_EQ(text("Hits"), "scene text") << "untouched until the first hit";
  // Tip has no tag of its own, so this hit counts only if the tag is read from Cone. Were it read
  // from the collider's object, the text below would be "1".
  collide("Car", "Cone", "Cone/Tip");  // the body's object is the one whose tag counts
  collide("Car", "Cone");
  EXPECT_EQ(text("Hits"), "2");
  EXPECT_EQ(gamemanag::levelfailed, 0);
  EXPECT_EQ(timeScale(), 1.0f);
  collide("Car", "Cone");
  EXPECT_EQ(text("Hits"), "3");
  EXPECT_EQ(gamemanag::levelfailed, 1);
  // No frame has passed since the third hit, so the hit itself stops the clock.
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_EQ(log.count("Cone"), 3) << "every contact prints the other party's name";
  EXPECT_EQ(log.count("levelfailed"), 1);

  // Lowered by hand so that the fourth hit can be seen raising it again: the level fails on the
  // third hit and on the one after it, not just when the count equals 3.
  gamemanag::levelfailed = 0;
  collide("Car", "Cone");
  EXPECT_EQ(text("Hits"), "4") << "the count is not reset by a failure";
  EXPECT_EQ(gamemanag::levelfailed, 1);
}

TEST_F(Contacts, AContactWithAnythingNotTaggedHitIsPrintedAndChangesNothingElse) {
  engine::CaptureSink log(t.log());
  // Three contacts, as many as would fail the level if they counted as hits.
  collide("Car", "Post");
  collide("Car", "Post");
  collide("Car", "Post");
  EXPECT_EQ(log.count("Post"), 3);
  EXPECT_EQ(text("Hits"), "scene text");
  EXPECT_EQ(gamemanag::levelfailed, 0);
  EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(Contacts, ABarrierFailsTheLevelOnAnyContactEvenWithoutThePlayer) {
  engine::CaptureSink log(t.log());
  // Neither object is the car and Post has no tag, so the barrier cannot be filtering by either.
  collide("Barrier", "Post");
  EXPECT_EQ(gamemanag::levelfailed, 1);
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_EQ(log.count("failed"), 1);
}

TEST_F(Contacts, ASoftObstacleOnlyEmptiesItsLabelAndCountsForItsWholeClass) {
  collide("Hay", "Car");
  EXPECT_EQ(text("Note"), "");
  // Filled again because Hay has already emptied the shared label, and the next check would pass
  // without Straw doing anything. Straw has no hardles set, so emptying the label does not depend
  // on it.
  t.object("Note").component<engine::Text>().text = "again";
  collide("Straw", "Post");
  EXPECT_EQ(text("Note"), "");
  // One contact on Hay and one on Straw add up to 2 because the count is static.
  EXPECT_EQ(game::levelfaoled::count, 2);
  EXPECT_EQ(gamemanag::levelfailed, 0);
  EXPECT_EQ(timeScale(), 1.0f);

  t.loadSceneText("more", R"({"objects": [
    {"name": "Bale", "components": [{"type": "levelfaoled", "hittex": "Label"}]},
    {"name": "Label", "components": [{"type": "Text"}]}]})");
  // Being static, the count outlives the first scene's objects; it is the start of Bale, run in
  // this frame, that brings it from 2 to 0.
  t.frames(1);
  EXPECT_EQ(game::levelfaoled::count, 0) << "any instance's start resets it";
}

class Gate : public ::testing::TestWithParam<const char*> {
 protected:
  testing_support::TestWorld t;
  void SetUp() override {
    // The class name goes in twice, as the trigger's component and as the component the button's
    // click calls, and the two must match for onopen to be found. The door's animator begins
    // disabled and the button hidden, so both changes can be seen.
    t.loadSceneText("gate", std::string(R"({"objects": [
      {"name": "Trigger", "components": [{"type": ")") +
                                GetParam() + R"(", "gerrage": "Door", "button": "Open"}]},
      {"name": "Door", "components": [{"type": "Animator", "enabled": false, "moveBy": [0, 3, 0], "duration": 1}]},
      {"name": "Open", "active": false, "components": [{"type": "Button", "onClick": [
        {"target": "Trigger", "component": ")" +
                                GetParam() +
                                R"(", "operation": "onopen"}]}]},
      {"name": "Dog"}]})");
    t.frames(1);
  }
};

TEST_P(Gate, AnyBodyShowsTheButtonForGoodAndItsPressOpensTheDoor) {
  engine::GameObject& trigger = t.object("Trigger");
  // Dog has no tag and the contact names no body, so the gate can be asking for neither.
  t.world().deliverTrigger(trigger, {&trigger, &t.object("Dog"), nullptr});
  EXPECT_TRUE(t.object("Open").activeInHierarchy()) << "not only the player's car";
  t.frames(30);
  EXPECT_TRUE(t.object("Open").activeInHierarchy()) << "stays shown";
  auto& door = t.object("Door").component<engine::Animator>();
  // Showing the button must not open the door by itself.
  EXPECT_FALSE(door.enabled());
  // The click runs onopen within the press, so the animator is enabled with no frame in between. A
  // press that is refused ends the test here, as the checks after it would mean nothing.
  ASSERT_TRUE(t.object("Open").component<engine::Button>().press());
  EXPECT_TRUE(door.enabled());
  // The move lasts 1 second, so 1.1 seconds takes it past its end, and the door must then rest at
  // its full 3 up.
  t.seconds(1.1f);
  EXPECT_NEAR(t.object("Door").position().y, 3.0f, 1e-4);
}

// Both gate classes have to behave the same. The class name becomes the end of the test's name,
// which GoogleTest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Classes, Gate, ::testing::Values("hits", "hitlevl2"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
