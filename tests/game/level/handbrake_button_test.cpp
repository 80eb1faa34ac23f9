// The driving screen's on-screen handbrake: held, it pulls the handbrake in every steering
// mode; let go, it is off.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "engine/vehicle/driving_controls.h"
#include "engine/vehicle/vehicle_switches.h"
#include "support/test_world.h"

namespace {

TEST(HandbrakeButton, HeldItPullsTheHandbrakeInEverySteeringMode) {
  testing_support::TestWorld t;
  // Stored before the load so that the scene starts up on level 2.
  t.world().prefs().setInt("level", 2);
  t.loadScene("levlscene");
  t.frames(1);
  const auto& controls = t.object("Canvas/Controls").component<engine::DrivingControls>();
  // The touch point comes from the button's own layout on a 1280 by 720 screen, so moving or
  // resizing the button in the scene does not break the test.
  const engine::UiBox box = engine::layoutBox(t.object("Canvas/Controls/Handbrake"), {1280, 720});
  const engine::Vec2 centre{box.x + box.w / 2, box.y + box.h / 2};
  // The pairs are wheel only, tilt only and neither.
  for (auto [wheel, tilt] : {std::pair{true, false}, {false, true}, {false, false}}) {
    auto& switches = engine::VehicleSwitches::of(t.world());
    switches.wheelSteering = wheel;
    switches.tiltSteering = tilt;
    t.frames(1);
    EXPECT_TRUE(t.object("Canvas/Controls/Handbrake").activeInHierarchy());
    // The command is read with no frame in between, so it has to reflect the pointers as they are
    // at the call.
    t.world().input().pointers = {engine::Pointer{3, centre, true, true, false}};
    EXPECT_TRUE(controls.command().handbrake) << switches.modeName();
    EXPECT_EQ(controls.command().throttle, 0) << "the handbrake alone";
    // Removing the pointer is the release, and it also lets the next mode begin with nothing held.
    t.world().input().pointers.clear();
    EXPECT_FALSE(controls.command().handbrake) << switches.modeName();
  }
}

}  // namespace
