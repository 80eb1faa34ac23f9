// The level controller with scene references missing: each hook and operation ends silently at
// its failing step, the steps before it stay done, and a failed per-frame handling is retried.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/level/TimeControl.h"
#include "game/level/gamemanag.h"
#include "game/state/keys.h"
#include "support/test_world.h"
#include "engine/vehicle/vehicle_switches.h"

using game::gamemanag;
using game::TimeControl;

namespace {

// A controller for level 2 with one car, a camera and the driving controls, and no panels.
std::string sceneWith(const std::string& camera) {
  // The camera's name is spliced in as Trakcamera, so a test can name an object that lacks a
  // FollowCamera. Car and Group begin inactive, which lets a test tell from their state how far
  // start-up got.
  return R"({"objects": [
    {"name": "GM", "components": [{"type": "gamemanag", "Cars": ["Car"], "Trakcamera": ")" +
         camera + R"(",
      "carcontrolpanel": "Controls", "level2objects": "Group", "level2position": "Marker"}]},
    {"name": "Cam", "components": [{"type": "FollowCamera"}]},
    {"name": "Car", "active": false},
    {"name": "Controls"},
    {"name": "Group", "active": false},
    {"name": "Marker", "position": [5, 0, 7]}
  ]})";
}

struct MissingReferences : ::testing::Test {
  testing_support::TestWorld t;
  void start(const std::string& camera = "Cam") {
    // The level has to be stored before the scene loads, because the controller's start runs in
    // the frame below and works from it.
    t.world().prefs().setInt(game::keys::kLevel, 2);
    t.loadSceneText("bare", sceneWith(camera));
    t.frames(1);
  }
  gamemanag& controller() { return t.object("GM").component<gamemanag>(); }
  void call(const char* op) {
    // The result of findOperation is dereferenced unchecked, so op must be the exact name of a
    // registered operation.
    t.world().callOperation(controller(), *t.classes().of<gamemanag>().findOperation(op));
  }
};

TEST_F(MissingReferences, AStartUpWithAllItNeedsSetsUpTheLevel) {
  start();
  EXPECT_TRUE(t.object("Group").activeInHierarchy());
  // 5 is the x of Marker, so the car was moved to the level's start position.
  EXPECT_EQ(t.object("Car").position().x, 5.0f);
  EXPECT_EQ(TimeControl::StopLevelTime, 1);
  EXPECT_EQ(t.world().swallowedFailures(), 0);
}

TEST_F(MissingReferences, ACameraWithoutAFollowCameraEndsStartUpAfterTheCarIsShown) {
  // Controls exists but has no components, so the step that fails is finding its FollowCamera, not
  // finding the object.
  start("Controls");
  EXPECT_TRUE(t.object("Car").activeInHierarchy());
  EXPECT_FALSE(controller().Car) << "set only after the camera";
  EXPECT_FALSE(t.object("Group").activeInHierarchy());
  EXPECT_EQ(TimeControl::StopLevelTime, 0);
  EXPECT_EQ(t.world().swallowedFailures(), 1);
}

TEST_F(MissingReferences, AFailedCompletionHandlingKeepsItsFlagRaisedAndIsRetriedEveryFrame) {
  start();
  // The flag is static and is raised by hand here; the controller picks it up in its next
  // per-frame handling.
  gamemanag::levelcomplete = 1;
  t.frames(1);
  EXPECT_FALSE(t.object("Controls").activeInHierarchy()) << "the step before the panel ran";
  EXPECT_EQ(gamemanag::levelcomplete, 1);
  EXPECT_FALSE(t.world().prefs().has("level2")) << "the steps after it did not";
  t.frames(2);
  EXPECT_EQ(gamemanag::levelcomplete, 1);
  // One failure in the first frame and one in each of the two after it make 3, as the raised flag
  // starts the handling again each time.
  EXPECT_EQ(t.world().swallowedFailures(), 3);
}

TEST_F(MissingReferences, AFailedCompletionHandlingSkipsTheFailureHandlingOfTheSameFrame) {
  start();
  gamemanag::levelcomplete = 1;
  gamemanag::levelfailed = 1;
  t.frames(1);
  EXPECT_EQ(gamemanag::levelfailed, 1) << "one guarded block: it ended at the completion panel";
}

TEST_F(MissingReferences, OffStartsTheCountdownEvenWithoutItsInstructionPanel) {
  start();
  // Start-up has already set this to 1, so without clearing it the check below would pass even if
  // off did nothing.
  TimeControl::StopLevelTime = 0;
  call("off");
  EXPECT_EQ(TimeControl::StopLevelTime, 1);
  EXPECT_EQ(t.world().swallowedFailures(), 1);
}

TEST_F(MissingReferences, ButtonsEndAtTheirMissingPanelWithEarlierStepsDone) {
  start();
  call("pause");
  EXPECT_EQ(t.world().time().timeScale(), 0.0f) << "before the missing pause panel";
  call("onresume");
  EXPECT_EQ(t.world().time().timeScale(), 1.0f);
  call("setngon");
  // The clock is frozen again here so that tilt has a stopped clock to leave stopped.
  EXPECT_EQ(t.world().time().timeScale(), 0.0f);
  call("tilt");
  EXPECT_STREQ(engine::VehicleSwitches::of(t.world()).modeName(), "tilt") << "before the missing panel";
  EXPECT_EQ(t.world().time().timeScale(), 0.0f) << "after it: not reached";
  // Each of the four calls adds one failure; start-up adds none, since this scene has all it
  // needs.
  EXPECT_EQ(t.world().swallowedFailures(), 4);
}

}  // namespace
