// The level controller on the real driving scene: which level and car start, the panels it
// shows for the outcome flags, its buttons, and the ad requests each of them makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "engine/ui/ui.h"
#include "engine/vehicle/follow_camera.h"
#include "game/level/TimeControl.h"
#include "game/level/ad_recorder.h"
#include "game/level/gamemanag.h"
#include "game/mechanics/corners.h"
#include "game/screens/gerragecontrol.h"
#include "game/screens/levelslection.h"
#include "game/state/keys.h"
#include "support/test_world.h"
#include "engine/vehicle/vehicle_switches.h"

using game::gamemanag;
using game::TimeControl;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Compared as whole lists, so order and repeats matter as much as the names. These are the
// requests of the frame that starts a level.
const std::vector<std::string> kStartAds = {"HideLargeZeloBanner", "HideSmallZeloBannerTR",
                                            "HideLargeZeloBannerRight"};
// Completing a level, failing it and pressing pause all request this same list.
const std::vector<std::string> kEndOfLevelAds = {"ShowSmallZeloBannerTR",
                                                 "ShowLargeZeloBannerRight",
                                                 "ShowSmallZeloBannerBL", "Show_Vantro_Zelo"};

// Used for positions and for facing directions; `what` tells the two apart in a failure message.
void expectNear(engine::Vec3 have, engine::Vec3 want, const std::string& what) {
  EXPECT_NEAR(have.x, want.x, 1e-4) << what;
  // The car rests on its suspension: one physics step may have let it sink a few millimetres.
  EXPECT_NEAR(have.y, want.y, 0.02) << what;
  EXPECT_NEAR(have.z, want.z, 1e-4) << what;
}

// Runs the real driving scene. A test calls play() to start a level, raises the outcome flags or
// taps buttons, runs a frame so the controller can react, and then looks at panels, timer text and
// recorded ads. Objects are looked up again on each call, so the helpers still work after another
// play() has replaced the scene.
struct DrivingScreen : ::testing::Test {
  testing_support::TestWorld t;

  // Loads the driving scene for `level` with garage car `car` and runs its first frame.
  void play(int level, int car = 0) {
    // Level and car reach the controller through the stored preference and a static field. Both
    // must be set before the first frame, in which start-up reads them.
    t.world().prefs().setInt(game::keys::kLevel, level);
    game::gerragecontrol::carselection = car;
    t.loadScene(game::scenes::kDriving);
    t.frames(1);
  }
  gamemanag& controller() {
    gamemanag* found = nullptr;
    t.world().forEachObject([&](engine::GameObject& o) {
      if (!found) found = o.findComponent<gamemanag>();
    });
    // A reference cannot stand for "not found", so a scene without a controller ends the test with
    // an exception.
    if (!found) throw std::runtime_error("test: the scene has no gamemanag");
    return *found;
  }
  // Checks the whole parent chain: an active panel under an inactive parent counts as hidden.
  bool shown(const std::string& path) { return t.object(path).activeInHierarchy(); }
  // Taps the shown button wired to gamemanag's `op`, as the player would.
  void tap(const std::string& op) {
    // Finds the button by what it is wired to, not by its path, so a wrongly wired button fails
    // the test too.
    engine::Button* target = nullptr;
    t.world().forEachObject([&](engine::GameObject& o) {
      auto* b = o.findComponent<engine::Button>();
      // Hidden and unusable buttons are passed over, so a test cannot press what the player could
      // not.
      if (!b || !o.activeInHierarchy() || !b->usable()) return;
      for (const auto& call : b->onClick)
        if (call.className == "gamemanag" && call.operation == op) target = b;
    });
    // ASSERT_NE returns from tap() only, not from the calling test. It is here to keep the press
    // below from going through a null pointer.
    ASSERT_NE(target, nullptr) << "no shown button calls gamemanag." << op;
    target->press();
  }
  std::string timerText() {
    return t.object("Canvas/Hud/Timer/Label").component<engine::Text>().text;
  }
  // A scene the driving screen leads to, standing in for the real one.
  void addStubScene(const std::string& name) {
    auto file = stubs.path() / (name + ".json");
    // The unnamed stream is closed at the end of this statement, so the file is complete before it
    // is registered.
    std::ofstream(file) << R"({"objects": [{"name": "Stub"}]})";
    t.scenes().addSceneFile(file);
  }
  testing_support::TempDir stubs;
};

// What the first frame of a level must show, one row per level.
struct LevelStart {
  int level;
  std::optional<int> group;  // the one level group shown, if any
  bool countdownRuns;
  bool instructionShown;
  bool extraCarShown;
  const char* why;
};
void PrintTo(const LevelStart& s, std::ostream* os) {
  *os << "level " << s.level << ": " << s.why;
}

class EachLevel : public DrivingScreen, public ::testing::WithParamInterface<LevelStart> {};

// Plays with car 1, not the default 0, so a controller that took the first car whatever the choice
// would fail here.
TEST_P(EachLevel, ShowsItsGroupPlacesTheCarOnItsMarkerAndStartsItsCountdown) {
  const LevelStart& s = GetParam();
  play(s.level, 1);
  // An empty optional equals no number, so for level 10 the comparison is false for all nine
  // groups and each must be hidden.
  for (int g = 1; g <= 9; ++g)
    EXPECT_EQ(shown("Levels/Level" + std::to_string(g)), s.group == g) << "group " << g;
  EXPECT_EQ(shown("Scenery/ExtraCar"), s.extraCarShown);
  EXPECT_EQ(shown("Canvas/InstructionPanel"), s.instructionShown);
  EXPECT_EQ(TimeControl::StopLevelTime, s.countdownRuns ? 1 : 0);
  // The timer text doubles as a check on the countdown: it is blank exactly when the countdown
  // does not run.
  EXPECT_EQ(timerText().empty(), !s.countdownRuns);

  engine::GameObject& car = t.object("Cars/Saloon");
  EXPECT_EQ(controller().Car.get(), &car);
  // Each of the ten levels has its own marker, including level 10, which has no group.
  engine::GameObject& marker = t.object("StartPoints/Level" + std::to_string(s.level));
  expectNear(car.position(), marker.position(), "position");
  expectNear(car.forward(), marker.forward(), "facing");
}

// Three levels stand out: 1 waits behind its instruction panel, 9 hides the extra car, and 10
// shows no group. The others differ only in their number.
INSTANTIATE_TEST_SUITE_P(
    Levels, EachLevel,
    ::testing::Values(LevelStart{1, 1, false, true, true, "waits for its instruction panel"},
                      LevelStart{2, 2, true, false, true, "counts down at once"},
                      LevelStart{3, 3, true, false, true, ""},
                      LevelStart{4, 4, true, false, true, ""},
                      LevelStart{5, 5, true, false, true, ""},
                      LevelStart{6, 6, true, false, true, ""},
                      LevelStart{7, 7, true, false, true, ""},
                      LevelStart{8, 8, true, false, true, "the shortest limit"},
                      LevelStart{9, 9, true, false, false, "the extra car stands in its bay"},
                      LevelStart{10, std::nullopt, true, false, true,
                                 "no group of its own; its street is shared scenery"}),
    [](const auto& info) { return "level" + std::to_string(info.param.level); });

// 0 and 11 are the nearest values outside the range, and -3 is a negative one.
TEST_F(DrivingScreen, AStoredLevelOutsideOneToTenPlacesNothingAndStartsNothing) {
  for (int level : {0, 11, -3}) {
    // play() is not used, because the car's position has to be read between loading the scene and
    // its first frame.
    t.world().prefs().setInt(game::keys::kLevel, level);
    t.loadScene(game::scenes::kDriving);
    engine::Vec3 before = t.object("Cars/Compact").position();
    t.frames(1);
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_TRUE(shown("Cars/Compact")) << "the car is still activated";
    expectNear(t.object("Cars/Compact").position(), before, "where the scene put it");
    for (int g = 1; g <= 9; ++g) EXPECT_FALSE(shown("Levels/Level" + std::to_string(g)));
    EXPECT_FALSE(shown("Canvas/InstructionPanel"));
    t.seconds(5);
    EXPECT_EQ(TimeControl::StopLevelTime, 0);
    EXPECT_EQ(timerText(), "");
    EXPECT_FALSE(shown("Canvas/LevelFailedPanel")) << "no countdown, so no time-out";

    // Completion is raised by hand to show that the panel does not depend on a valid level, while
    // the writing of the level's key does.
    gamemanag::levelcomplete = 1;
    t.frames(1);
    EXPECT_TRUE(shown("Canvas/LevelCompletePanel"));
    EXPECT_FALSE(t.world().prefs().has(game::keys::levelKey(level))) << "completing writes no key";
  }
}

// Reloads the scene for each car in one world, so a car left active or a camera target kept from
// the round before would show up.
TEST_F(DrivingScreen, ActivatesTheChosenCarOnlyAndPointsTheCameraAtIt) {
  const char* cars[] = {"Cars/Compact", "Cars/Saloon", "Cars/SUV"};
  for (int k = 0; k < 3; ++k) {
    play(2, k);
    for (int other = 0; other < 3; ++other) EXPECT_EQ(shown(cars[other]), other == k) << k;
    EXPECT_EQ(t.object("Trakcamera").component<engine::FollowCamera>().target.get(),
              &t.object(cars[k]));
  }
}

// The scene has cars 0 to 2, so index 3 is one past the end. The failed flag and the zero time
// scale are set first to show how far start-up gets: both are reset, then picking the car fails
// and neither the level group nor the countdown follows.
TEST_F(DrivingScreen, ACarIndexBeyondTheScenesCarsEndsStartUpAfterItsFirstSteps) {
  gamemanag::levelfailed = 1;
  t.world().time().setTimeScale(0);
  play(2, 3);
  EXPECT_EQ(t.world().time().timeScale(), 1.0f) << "done before the failing step";
  EXPECT_EQ(gamemanag::levelfailed, 0) << "done before the failing step";
  EXPECT_FALSE(shown("Levels/Level2"));
  EXPECT_EQ(TimeControl::StopLevelTime, 0);
  // The world counts the failure and the frame still finishes, which is why play() returns
  // normally.
  EXPECT_EQ(t.world().swallowedFailures(), 1) << "silently";
}

// The flags are static and outlive a scene. They are raised before play(), so start-up must lower
// them before the first update that reads them, or a fresh level would open with an end panel.
TEST_F(DrivingScreen, FlagsLeftRaisedByAnEarlierLoadAreClearedBeforeAnythingReadsThem) {
  gamemanag::levelfailed = 1;
  gamemanag::levelcomplete = 1;
  game::P3::parking3 = true;
  play(2);
  EXPECT_FALSE(shown("Canvas/LevelFailedPanel"));
  EXPECT_FALSE(shown("Canvas/LevelCompletePanel"));
  EXPECT_FALSE(game::P3::parking3);
  EXPECT_EQ(t.object("Canvas/Hud/ParkingWarning").component<engine::Text>().text, "")
      << "a stale corner 3 must not raise the parking warning";
}

// 40 s is more than level 1's 30 s, so a running clock would have failed the level. That the label
// then starts at "0:30" shows the wait cost no time.
TEST_F(DrivingScreen, LevelOneCountsDownOnlyOnceItsInstructionPanelIsClosed) {
  play(1);
  t.seconds(40);
  EXPECT_TRUE(shown("Canvas/InstructionPanel"));
  EXPECT_FALSE(shown("Canvas/LevelFailedPanel")) << "30 s passed but the clock never ran";
  EXPECT_EQ(t.world().time().timeScale(), 1.0f) << "the game runs behind the panel";
  tap("off");
  t.frames(1);
  EXPECT_FALSE(shown("Canvas/InstructionPanel"));
  EXPECT_EQ(TimeControl::StopLevelTime, 1);
  EXPECT_EQ(timerText(), "0:30");
}

TEST_F(DrivingScreen, ACompletionShowsItsPanelHidesTheControlsAndWritesTheLevelsKey) {
  // A score of 1200 is stored so that the completion has a value to log that can be searched for.
  t.world().prefs().setInt(game::keys::kScore, 1200);
  play(4);
  // The sink is attached after play(), so lines logged during start-up do not count.
  engine::CaptureSink log(t.log());
  gamemanag::levelcomplete = 1;
  t.frames(1);
  EXPECT_TRUE(shown("Canvas/LevelCompletePanel"));
  EXPECT_FALSE(shown("Canvas/Controls"));
  EXPECT_EQ(TimeControl::StopLevelTime, 0);
  EXPECT_EQ(t.world().prefs().getInt("level4"), 1);
  EXPECT_EQ(log.count("1200"), 1) << "the score as a diagnostic line";
  // The controller lowers the flag once it has handled it, so the completion is not handled again
  // in the next frame.
  EXPECT_EQ(gamemanag::levelcomplete, 0);
  EXPECT_EQ(t.world().time().timeScale(), 1.0f) << "the controller leaves the time scale alone";
  // Longer than level 4's 45 s, so a countdown still running would bring up the failed panel.
  t.seconds(60);
  EXPECT_EQ(timerText(), "") << "the timer, which runs first, blanks it from the next frame on";
  EXPECT_FALSE(shown("Canvas/LevelFailedPanel")) << "a completed level cannot time out";
}

// Neither outcome shuts out the other: both panels show and the key is written, but the two share
// one set of ad requests.
TEST_F(DrivingScreen, CompletionAndFailureInOneFrameShowBothPanelsAndRequestTheAdsOnce) {
  testing_support::AdRecorder ads(t.world());
  play(6);
  // Drops the start-up requests, so the comparison below sees only those made by the outcome.
  ads.take();
  gamemanag::levelcomplete = 1;
  gamemanag::levelfailed = 1;
  t.frames(1);
  EXPECT_TRUE(shown("Canvas/LevelCompletePanel"));
  EXPECT_TRUE(shown("Canvas/LevelFailedPanel"));
  EXPECT_EQ(t.world().prefs().getInt("level6"), 1);
  EXPECT_EQ(ads.take(), kEndOfLevelAds);
}

TEST_F(DrivingScreen, ATimedOutLevelShowsItsFailedPanelEveryFrameWhileTheGameRuns) {
  testing_support::AdRecorder ads(t.world());
  play(8);  // 20 s
  ads.take();
  // Just past level 8's 20 s, so the real timer raises the failure here, not the test.
  t.seconds(20.1f);
  ASSERT_TRUE(shown("Canvas/LevelFailedPanel"));
  EXPECT_FALSE(shown("Canvas/Controls"));
  for (int i = 0; i < 3; ++i) {
    // The panel is hidden by hand each time. The timer raises the failure again in each frame, so
    // the controller must show the panel again.
    t.object("Canvas/LevelFailedPanel").setActive(false);
    t.frames(1);
    EXPECT_TRUE(shown("Canvas/LevelFailedPanel")) << "shown again in frame " << i;
  }
  EXPECT_EQ(t.world().time().timeScale(), 1.0f);
  // Covers the timeout and the three frames after it: four or more raised failures, one set of
  // requests.
  EXPECT_EQ(ads.take(), kEndOfLevelAds) << "requested once";
}

// The requests are limited once per load, not once per run of the game. Failure and completion
// arrive in separate frames of the same load and give one set; the second load gives another.
TEST_F(DrivingScreen, EndOfLevelAdsAreRequestedOncePerLoadAndAgainAfterARestart) {
  testing_support::AdRecorder ads(t.world());
  addStubScene(game::scenes::kLevelSelection);
  play(3);
  EXPECT_EQ(ads.take(), kStartAds);
  gamemanag::levelfailed = 1;
  t.frames(1);
  gamemanag::levelcomplete = 1;
  t.frames(1);
  EXPECT_EQ(ads.take(), kEndOfLevelAds);

  tap("restart");
  EXPECT_EQ(game::levelslection::restart, 1);
  // Checked before the next frame, so the press itself makes these requests. The scene change
  // takes effect in the frame that follows.
  EXPECT_THAT(ads.take(), ElementsAre("HideSmallZeloBannerBL", "ShowLargeZeloBannerRight"));
  t.frames(1);
  EXPECT_EQ(t.world().sceneName(), game::scenes::kLevelSelection);

  // The level selection goes straight on to the driving screen with the same level.
  t.loadScene(game::scenes::kDriving);
  // No level is set again before this load, so Level3 showing proves that the restart kept the
  // stored level.
  t.frames(1);
  EXPECT_TRUE(shown("Levels/Level3"));
  // The recorder's ad manager is kept across scenes, so it hears the second load as well.
  EXPECT_EQ(ads.take(), kStartAds);
  gamemanag::levelfailed = 1;
  t.frames(1);
  EXPECT_EQ(ads.take(), kEndOfLevelAds) << "a fresh load asks again";
}

// Starts with no ad manager in the world. Completing the level uses up this load's end-of-level
// requests although nobody receives them.
TEST_F(DrivingScreen, WithoutAnAdManagerEveryStepButTheAdsRunsAndTheAdsStillCountAsRequested) {
  play(5);
  gamemanag::levelcomplete = 1;
  t.frames(1);
  EXPECT_TRUE(shown("Canvas/LevelCompletePanel"));
  EXPECT_EQ(t.world().prefs().getInt("level5"), 1);
  // An ad manager appearing now gets no end-of-level ads: they were this load's once.
  testing_support::AdRecorder ads(t.world());
  // A second outcome in the same load: the panel appears, but the recorder hears nothing.
  gamemanag::levelfailed = 1;
  t.frames(1);
  EXPECT_TRUE(shown("Canvas/LevelFailedPanel"));
  EXPECT_THAT(ads.calls, IsEmpty());
  // The pause button does not share that once-per-load limit, which also proves that the new
  // recorder does receive calls.
  tap("pause");
  EXPECT_EQ(ads.take(), kEndOfLevelAds) << "pause asks every time";
}

// Time still passes for the test during the 3 s, but at time scale 0 the label must not move.
TEST_F(DrivingScreen, PauseFreezesTheGameAndRequestsItsAdsOnEveryPress) {
  testing_support::AdRecorder ads(t.world());
  play(2);
  ads.take();
  tap("pause");
  EXPECT_EQ(t.world().time().timeScale(), 0.0f);
  EXPECT_TRUE(shown("Canvas/PausePanel"));
  EXPECT_EQ(ads.take(), kEndOfLevelAds);
  t.seconds(3);
  EXPECT_EQ(timerText(), "0:30") << "the countdown is frozen";
  tap("pause");
  EXPECT_EQ(ads.take(), kEndOfLevelAds) << "again on the second press";

  tap("onresume");
  EXPECT_EQ(t.world().time().timeScale(), 1.0f);
  EXPECT_FALSE(shown("Canvas/PausePanel"));
  // Resuming hides the three banners that pausing showed.
  EXPECT_THAT(ads.take(), ElementsAre("HideSmallZeloBannerTR", "HideLargeZeloBannerRight",
                                      "HideSmallZeloBannerBL"));
}

// The recorder adds the pending scene after the "@". Nothing after it means no change was asked
// for yet, so the strings pin the order: next makes its ad calls before asking for the scene, home
// after.
TEST_F(DrivingScreen, NextAndHomeLeaveTheScreenWithTheirAdCallsAroundTheSceneChange) {
  testing_support::AdRecorder ads(t.world(), true);
  addStubScene(game::scenes::kLevelSelection);
  addStubScene(game::scenes::kMainMenu);
  play(2);
  gamemanag::levelcomplete = 1;
  t.frames(1);
  ads.take();
  tap("next");
  EXPECT_THAT(ads.take(), ElementsAre("HideSmallZeloBannerTR@", "HideLargeZeloBannerRight@",
                                      "HideSmallZeloBannerBL@"))
      << "the ads come before the load is asked for";
  t.frames(1);
  EXPECT_EQ(t.world().sceneName(), game::scenes::kLevelSelection);
  // The level selection goes straight back to the driving screen on a restart, so next must leave
  // this at 0.
  EXPECT_EQ(game::levelslection::restart, 0) << "next is not a restart";

  // The first half has left the driving scene, so it is loaded again to reach the home button.
  play(2);
  gamemanag::levelfailed = 1;
  t.frames(1);
  ads.take();
  tap("home");
  EXPECT_THAT(ads.take(),
              ElementsAre("HideSmallZeloBannerBL@MAINMENU", "ShowLargeZeloBannerRight@MAINMENU"))
      << "home asks for the main menu first; its ad calls still run";
  t.frames(1);
  EXPECT_EQ(t.world().sceneName(), game::scenes::kMainMenu);
}

// `operation` must match the name wired to the button in the scene, letter for letter, as tap()
// searches for it; `mode` is the name the vehicle switches then report.
struct SteeringChoice {
  const char* operation;
  const char* mode;
};
void PrintTo(const SteeringChoice& s, std::ostream* os) {
  *os << s.operation;
}

class Steering : public DrivingScreen, public ::testing::WithParamInterface<SteeringChoice> {};

// Opening the panel stops time and choosing a mode starts it again, so the choice also closes the
// panel.
TEST_P(Steering, TheSettingsPanelFreezesTheGameAndTheChosenModeLastsForLaterLevels) {
  play(2);
  tap("setngon");
  EXPECT_EQ(t.world().time().timeScale(), 0.0f);
  EXPECT_TRUE(shown("Canvas/SettingsPanel"));
  tap(GetParam().operation);
  EXPECT_STREQ(engine::VehicleSwitches::of(t.world()).modeName(), GetParam().mode);
  EXPECT_FALSE(shown("Canvas/SettingsPanel"));
  EXPECT_EQ(t.world().time().timeScale(), 1.0f);
  // Loads another level in the same world. The steering switches belong to the world, and start-up
  // must leave them as chosen.
  play(7);
  EXPECT_STREQ(engine::VehicleSwitches::of(t.world()).modeName(), GetParam().mode) << "not reset";
}

INSTANTIATE_TEST_SUITE_P(Modes, Steering,
                         ::testing::Values(SteeringChoice{"stering", "wheel"},
                                           SteeringChoice{"tilt", "tilt"},
                                           SteeringChoice{"buuton", "buttons"}),
                         [](const auto& info) { return std::string(info.param.operation); });

// Goes from tilt to the wheel and checks both switches after each choice, since turning one on
// must turn the other off. Settings are opened again in between because a choice closes the panel
// and tap() presses only shown buttons.
TEST_F(DrivingScreen, TiltAndButtonsTurnWheelSteeringOffSoTheModeIsNeverAmbiguous) {
  play(2);
  tap("setngon");
  tap("tilt");
  EXPECT_TRUE(engine::VehicleSwitches::of(t.world()).tiltSteering);
  EXPECT_FALSE(engine::VehicleSwitches::of(t.world()).wheelSteering);
  tap("setngon");
  tap("stering");
  EXPECT_TRUE(engine::VehicleSwitches::of(t.world()).wheelSteering);
  EXPECT_FALSE(engine::VehicleSwitches::of(t.world()).tiltSteering);
}

}  // namespace
