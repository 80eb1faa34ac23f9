// The settings panel as a player uses it: dragging a slider, choosing, rebinding a key (with
// the conflict it resolves shown), and resetting the progress behind its confirmation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/world.h"
#include "engine/settings/settings.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/vehicle_switches.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;
using testing::HasSubstr;

// Drives the game's settings panel in a test world: a test presses buttons or feeds in pointers
// and keys, runs frames so the engine reacts, then checks both the stored setting and what the
// control shows. The fixture loads the main menu, switches its panel on and offers helpers that
// take paths below kPanel. The last two tests load the driving scene and go through its own
// buttons instead. Input is written straight into the world's input state, so it needs a frame to
// take effect and must be cleared before the next step.
constexpr const char* kPanel = "Canvas/SettingsPanel/Controls";

struct SettingsPanelTest : ::testing::Test {
  testing_support::TestWorld t;
  // Bound to the world inside t, so t has to stay declared above it: members are initialised in
  // the order they are declared.
  engine::Settings& settings = engine::Settings::of(t.world());

  SettingsPanelTest() {
    t.loadScene("MAINMENU");
    t.seconds(3.5f);
    t.object("Canvas/SettingsPanel").setActive(true);
    t.frames(1);
  }
  // Paths are relative to kPanel, so "TabVIEW" stands for Canvas/SettingsPanel/Controls/TabVIEW.
  GameObject& at(const std::string& path) { return t.object(std::string(kPanel) + "/" + path); }
  // A failed ASSERT here leaves press() but not the test that called it: the frame is skipped, the
  // failure is recorded with the path, and the test carries on.
  void press(const std::string& path) {
    ASSERT_TRUE(at(path).component<engine::Button>().press()) << path;
    t.frames(1);
  }
  std::string text(const std::string& path) {
    return at(path).component<engine::Text>().text;
  }
  // A button's caption sits on its child named Label, whereas text() reads a Text on the object
  // itself.
  std::string label(const std::string& path) {
    return at(path).findChild("Label")->component<engine::Text>().text;
  }
  // A finger down at `x` (a fraction of the slider's track), moved to `to`, let go.
  void drag(const std::string& path, float x, float to) {
    GameObject& o = at(path);
    // The track is laid out for a 1280 by 720 screen. The fractions are scaled by its width, so
    // 0.25 is a quarter of the way along and 1.7 lies well beyond the right end.
    const engine::UiBox box = engine::layoutBox(o, {1280, 720});
    auto& pointers = t.world().input().pointers;
    const float y = box.y + box.h / 2;
    // The touch starts both down and pressed, and each phase gets a frame of its own so that the
    // slider sees press, move and release in turn.
    pointers = {engine::Pointer{7, {box.x + box.w * x, y}, true, true, false}};
    t.frames(1);
    // Pressed lasts for the first frame alone; the finger stays down while it moves.
    pointers[0].pressed = false;
    pointers[0].position.x = box.x + box.w * to;
    t.frames(1);
    pointers[0].down = false;
    pointers[0].released = true;
    t.frames(1);
    // Without this the released pointer would still be there for the next press or drag.
    pointers.clear();
  }
};

TEST_F(SettingsPanelTest, ASliderFollowsTheFingerAndSetsItsSettingAsItGoes) {
  press("TabSOUND");
  drag("PageSOUND/volume.engine", 0.9f, 0.25f);
  EXPECT_EQ(settings.getInt("volume.engine"), 25);
  EXPECT_EQ(settings.getInt("volume.master"), 100) << "only the dragged one";
  // The end point would come to 170 on a track where a quarter is 25.
  drag("PageSOUND/volume.engine", 0.5f, 1.7f);
  EXPECT_EQ(settings.getInt("volume.engine"), 100) << "held beyond the end, kept at the end";
  // Written to the settings directly, past the slider, which has to pick the new value up within a
  // frame.
  settings.setInt("volume.engine", 40);
  t.frames(1);
  EXPECT_EQ(at("PageSOUND/volume.engine").component<engine::Slider>().value(), 40)
      << "a change from elsewhere shows";
}

TEST_F(SettingsPanelTest, ASliderUnderAnotherPanelTakesNoFinger) {
  press("TabSOUND");
  // The exit dialog over the settings: its backdrop blocks taps.
  t.object("Canvas/ExitPanel").setActive(true);
  // Had the finger reached the slider, the volume would have ended at 10.
  drag("PageSOUND/volume.master", 0.9f, 0.1f);
  EXPECT_EQ(settings.getInt("volume.master"), 100);
}

TEST_F(SettingsPanelTest, ChoicesAndSwitchesShowWhatIsInForce) {
  press("TabCONTROLS");
  press("PageCONTROLS/controls.steering.tilt");
  EXPECT_EQ(settings.get("controls.steering"), "tilt");
  EXPECT_TRUE(engine::VehicleSwitches::of(t.world()).tiltSteering);
  EXPECT_FALSE(engine::VehicleSwitches::of(t.world()).wheelSteering);
  // Colours are compared with each other and not with fixed values, so the test survives a change
  // of palette: the choice in force differs from the others, and those match.
  auto colour = [&](const std::string& path) {
    return at(path).component<engine::Image>().color;
  };
  EXPECT_NE(colour("PageCONTROLS/controls.steering.tilt"),
            colour("PageCONTROLS/controls.steering.wheel"));
  EXPECT_EQ(colour("PageCONTROLS/controls.steering.buttons"),
            colour("PageCONTROLS/controls.steering.wheel"));

  press("TabVIEW");
  EXPECT_EQ(label("PageVIEW/view.ghost"), "ON");
  press("PageVIEW/view.ghost");
  EXPECT_FALSE(settings.getBool("view.ghost"));
  EXPECT_EQ(label("PageVIEW/view.ghost"), "OFF");
  press("PageVIEW/quality.light");
  EXPECT_EQ(settings.get("quality"), "light");
}

TEST_F(SettingsPanelTest, AKeyIsBoundByPressingItAndTheActionItLeftIsNamed) {
  press("TabKEYS");
  press("PageKEYS/key.handbrake");
  EXPECT_EQ(label("PageKEYS/key.handbrake"), "PRESS A KEY");
  // W belongs to ACCELERATE to begin with. Binding it to HANDBRAKE puts it ahead of Space there
  // and leaves ACCELERATE with Up.
  t.world().input().keysPressed = {SDL_SCANCODE_W};
  t.frames(1);
  t.world().input().keysPressed.clear();
  EXPECT_EQ(settings.get("key.handbrake"), "W, Space");
  EXPECT_EQ(settings.get("key.accelerate"), "Up");
  EXPECT_EQ(label("PageKEYS/key.accelerate"), "Up");
  EXPECT_THAT(text("PageKEYS/Status"), HasSubstr("W moved from ACCELERATE to HANDBRAKE"));

  // Esc cancels; a key pressed afterwards binds nothing.
  press("PageKEYS/key.pause");
  // Escape and F2 arrive in the same frame, so the cancel has to win over a key that could be
  // bound. F3 comes a frame later and shows that the panel has stopped listening.
  t.world().input().keysPressed = {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_F2};
  t.frames(1);
  t.world().input().keysPressed = {SDL_SCANCODE_F3};
  t.frames(1);
  t.world().input().keysPressed.clear();
  EXPECT_EQ(settings.get("key.pause"), "P");
  EXPECT_EQ(settings.get("key.back"), "Escape, AC Back");

  press("PageKEYS/ResetKeys");
  EXPECT_EQ(settings.get("key.accelerate"), "Up, W");
  EXPECT_EQ(settings.get("key.handbrake"), "Space");
}

TEST_F(SettingsPanelTest, ResettingProgressAsksFirstAndLeavesWhatAFreshInstallHas) {
  engine::Preferences& prefs = t.world().prefs();
  for (const char* key : {"level", "level1", "level2", "level10", "Car1", "Car2"})
    prefs.setInt(key, 1);
  // Seeded with values other than 0, so that reading 0 after the reset means something.
  prefs.setInt("score", 1300);
  prefs.setInt("SoundStatus", 1);
  press("TabPROGRESS");
  press("PagePROGRESS/Reset");
  EXPECT_TRUE(at("PagePROGRESS/Confirm").activeInHierarchy());
  press("PagePROGRESS/Confirm/No");
  EXPECT_EQ(prefs.getInt("score"), 1300) << "cancelled: nothing cleared";
  // Answering No ends the question, so Reset is pressed again before Yes.
  press("PagePROGRESS/Reset");
  press("PagePROGRESS/Confirm/Yes");
  EXPECT_FALSE(at("PagePROGRESS/Confirm").activeInHierarchy());
  for (const char* key : {"level", "level1", "level2", "level10", "Car1", "Car2", "score"})
    EXPECT_EQ(prefs.getInt(key), 0) << key;
  EXPECT_EQ(prefs.getInt("SoundStatus"), 1) << "the sound switch is a setting, not progress";
  EXPECT_EQ(text("PagePROGRESS/Status"), "Progress reset.");
}

TEST(SettingsPanelInTheDrivingScreen, OpensOverThePausePanelAndOffersNoReset) {
  testing_support::TestWorld t;
  t.world().prefs().setInt("level", 3);
  t.loadScene("levlscene");
  t.frames(2);
  t.object("Canvas/Hud/PauseButton").component<engine::Button>().press();
  t.frames(1);
  ASSERT_TRUE(t.object("Canvas/PausePanel/Settings").component<engine::Button>().press());
  t.frames(1);
  EXPECT_TRUE(t.object("Canvas/GameSettings").activeInHierarchy());
  EXPECT_TRUE(t.object("Canvas/PausePanel").activeInHierarchy()) << "still under it";
  // Time must stand still both while the settings are open and after they close, as the pause
  // panel remains underneath.
  EXPECT_EQ(t.world().time().timeScale(), 0);
  EXPECT_EQ(t.object("Canvas/GameSettings").findChild("TabPROGRESS"), nullptr);
  t.object("Canvas/GameSettings/CloseButton").component<engine::Button>().press();
  t.frames(1);
  EXPECT_FALSE(t.object("Canvas/GameSettings").activeInHierarchy());
  EXPECT_EQ(t.world().time().timeScale(), 0) << "back on the pause panel, still paused";
}

TEST(SteeringChoice, TheGearButtonsPanelMarksTheModeInForceAndItIsKept) {
  testing_support::TestWorld t;
  t.world().prefs().setInt("level", 2);
  t.loadScene("levlscene");
  t.frames(1);
  auto colour = [&](const char* name) {
    return t.object(std::string("Canvas/SettingsPanel/") + name).component<engine::Image>().color;
  };
  t.object("Canvas/Hud/SettingsButton").component<engine::Button>().press();
  t.frames(1);
  EXPECT_NE(colour("Wheel"), colour("Tilt"));
  t.object("Canvas/SettingsPanel/Buttons").component<engine::Button>().press();
  t.frames(1);
  EXPECT_EQ(engine::Settings::of(t.world()).get("controls.steering"), "buttons");
  // The panel is opened afresh after the choice, so the colours show that the new mode was kept:
  // Buttons now stands out, and Wheel has fallen back to match Tilt.
  t.object("Canvas/Hud/SettingsButton").component<engine::Button>().press();
  t.frames(1);
  EXPECT_EQ(colour("Wheel"), colour("Tilt"));
  EXPECT_NE(colour("Buttons"), colour("Tilt"));
}

}  // namespace
