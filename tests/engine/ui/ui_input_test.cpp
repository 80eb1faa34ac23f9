// Taps: a pointer that goes down and comes up on the same shown, usable button presses it
// once; anything else presses nothing.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_input.h"
#include "support/probe.h"
#include "support/test_world.h"

namespace {

using engine::Pointer;
using engine::Vec2;

// Two buttons side by side, each counting its presses on its own probe.
const char* kScene = R"({"objects": [
  {"name": "CountA", "components": [{"type": "Probe"}]},
  {"name": "CountB", "components": [{"type": "Probe"}]},
  {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
    {"name": "A", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "offset": [0, 0], "size": [100, 100]},
      {"type": "Button", "onClick": [{"target": "CountA", "component": "Probe", "operation": "count"}]}]},
    {"name": "B", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "offset": [200, 0], "size": [100, 100]},
      {"type": "Button", "onClick": [{"target": "CountB", "component": "Probe", "operation": "count"}]}]}]}]})";

// A covers x 0 to 100 and B 200 to 300, so kOff falls in the gap between them, at a height where
// only x decides.
constexpr Vec2 kOnA{50, 50}, kOnB{250, 50}, kOff{150, 50};

class Taps : public ::testing::Test {
 protected:
  // The scene names the Probe type, so the world is given the probes before the scene is loaded.
  Taps() : t(testing_support::registerProbes) {
    t.loadSceneText("taps", kScene);
    t.world().addSystem(std::make_unique<engine::UiInput>());
  }
  // Runs one frame in which the pointers are as given (as the platform would leave them).
  void frame(std::vector<Pointer> pointers) {
    // The list replaces that of the frame before, so a pointer left out of it has vanished without
    // lifting.
    t.world().input().pointers = std::move(pointers);
    t.frames(1);
  }
  // The three flags say, in order, whether the pointer is down now, went down in this frame, and
  // came up in this frame.
  static Pointer down(int id, Vec2 at) { return {id, at, true, true, false}; }
  static Pointer held(int id, Vec2 at) { return {id, at, true, false, false}; }
  static Pointer up(int id, Vec2 at) { return {id, at, false, false, true}; }
  int presses(const char* counter) {
    return t.object(counter).component<testing_support::Probe>().counter;
  }
  engine::Button& button(const char* path) { return t.object(path).component<engine::Button>(); }

  testing_support::TestWorld t;
};

TEST_F(Taps, DownAndUpOnTheSameButtonPressesItOnce) {
  frame({down(0, kOnA)});
  EXPECT_EQ(presses("CountA"), 0) << "a button fires when the finger lifts, not when it lands";
  frame({held(0, kOnA)});
  frame({up(0, kOnA)});
  // The extra empty frame would show a press that is repeated after the lift.
  frame({});
  EXPECT_EQ(presses("CountA"), 1);
  EXPECT_EQ(presses("CountB"), 0);
}

TEST_F(Taps, ATapWithinOneFrameStillCounts) {
  // Both edges arrive together and the pointer is already up, so a tap cannot be recognised from
  // the "down now" flag alone.
  frame({{0, kOnA, false, true, true}});
  EXPECT_EQ(presses("CountA"), 1);
}

// Three separate gestures, each with its own id: off A, onto B from the gap, and from A straight
// to B. The last one shows that lifting on some usable button is not enough; it has to be the one
// where the pointer went down.
TEST_F(Taps, DraggingOffOrOntoAButtonPressesNothing) {
  frame({down(0, kOnA)});
  frame({held(0, kOff)});
  frame({up(0, kOff)});
  frame({down(1, kOff)});
  frame({held(1, kOnB)});
  frame({up(1, kOnB)});
  frame({down(2, kOnA)});
  frame({up(2, kOnB)});
  EXPECT_EQ(presses("CountA"), 0);
  EXPECT_EQ(presses("CountB"), 0);
}

TEST_F(Taps, AButtonHiddenOrMadeUnusableWhileHeldDoesNotFire) {
  frame({down(0, kOnA), down(1, kOnB)});
  // Both changes fall between landing and lifting, so the check made when the pointer went down
  // cannot stand for the one at the lift.
  button("Ui/A").setUsable(false);
  t.object("Ui/B").setActive(false);
  frame({up(0, kOnA), up(1, kOnB)});
  EXPECT_EQ(presses("CountA"), 0);
  EXPECT_EQ(presses("CountB"), 0);
}

// The two taps overlap in time: the second finger lands while the first is held, and the first
// lifts while the second stays down. What was pressed must therefore be remembered for each
// pointer id, not once for all.
TEST_F(Taps, TwoFingersPressTwoButtons) {
  frame({down(1, kOnA)});
  frame({held(1, kOnA), down(2, kOnB)});
  frame({up(1, kOnA), held(2, kOnB)});
  frame({up(2, kOnB)});
  EXPECT_EQ(presses("CountA"), 1);
  EXPECT_EQ(presses("CountB"), 1);
}

TEST_F(Taps, AHeldButtonShowsItsPressedLookOnlyWhileThePointerIsOnIt) {
  frame({down(0, kOnA)});
  EXPECT_GT(button("Ui/A").pressedFrames, 0);
  // Nothing is painted in this fixture, so the count is cleared by hand; if it rose again with the
  // pointer off the button, the next check would see it.
  button("Ui/A").pressedFrames = 0;  // the drawing layer counts it down
  frame({held(0, kOff)});
  EXPECT_EQ(button("Ui/A").pressedFrames, 0);
}

TEST_F(Taps, NoTapReachesTheGameWhileItIsSuspended) {
  // First a whole tap inside the suspension, then one that lands before it and lifts during it.
  // The empty frame after resuming gives a press that was merely put off the chance to show up.
  t.world().setSuspended(engine::World::Suspension::FullScreenAd, true);
  frame({down(0, kOnA)});
  frame({up(0, kOnA)});
  t.world().setSuspended(engine::World::Suspension::FullScreenAd, false);
  frame({down(1, kOnB)});
  t.world().setSuspended(engine::World::Suspension::FullScreenAd, true);
  frame({up(1, kOnB)});
  t.world().setSuspended(engine::World::Suspension::FullScreenAd, false);
  frame({});
  EXPECT_EQ(presses("CountA"), 0);
  EXPECT_EQ(presses("CountB"), 0) << "a tap begun before the suspension is cancelled by it";
}

// The same id comes back only to lift, still over A. The frame without it must have made the
// landing forgotten, or this would count as a press.
TEST_F(Taps, APointerThatVanishesWithoutLiftingCancelsItsTap) {
  frame({down(0, kOnA)});
  frame({});
  frame({up(0, kOnA)});
  EXPECT_EQ(presses("CountA"), 0);
}

}  // namespace
