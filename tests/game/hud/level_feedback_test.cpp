// The driving screen's feedback on the real scene: the countdown's colours and ticks, what a
// hit does (flash, pulse, shake, rumble) and what the settings turn off, and the failed panel's
// reason.
#include <gtest/gtest.h>

#include "engine/settings/settings.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/follow_camera.h"
#include "game/hud/level_feedback.h"
#include "game/level/TimeControl.h"
#include "game/level/fail_reason.h"
#include "game/level/gamemanag.h"
#include "game/screens/gerragecontrol.h"
#include "game/state/keys.h"
#include "support/test_world.h"

namespace {

// The fixture loads the real driving scene at a chosen level, pushes collisions into the world
// without driving the car, lets time run, and reads the results from the HUD, camera, controller
// and failed panel. start() has to come first, since the accessors look their objects up in the
// loaded scene. They do so afresh on each call, so a test may call start() again for another level
// without holding references into the previous scene.
struct Feedback : ::testing::Test {
  testing_support::TestWorld t;
  // The level and car are chosen before the load, so the scene comes up with them already in
  // place. The car selection is a static member that outlives a scene, hence the reset here.
  void start(int level) {
    t.world().prefs().setInt(game::keys::kLevel, level);
    game::gerragecontrol::carselection = 0;
    t.loadScene("levlscene");
    t.frames(2);
  }
  engine::Text& label() { return t.object("Canvas/Hud/Timer/Label").component<engine::Text>(); }
  const game::CountdownWarning& warning() {
    return t.object("Feedback").component<game::CountdownWarning>();
  }
  engine::GameObject& car() { return *t.object("GameManager").component<game::gamemanag>().Car; }
  // The collision is delivered to the car with the cone as the other party. The barrier cases
  // below do it the other way round: the barrier receives it and the car is the other party.
  void hit(const std::string& cone) {
    engine::GameObject& c = t.object(cone);
    t.world().deliverCollision(car(), {&c, &c, 3});
  }
  engine::FollowCamera& camera() { return t.object("Trakcamera").component<engine::FollowCamera>(); }
};

TEST_F(Feedback, TheCountdownTurnsAmberUnderTenSecondsAndRedUnderFiveTickingEachSecond) {
  start(8);  // 20 s
  const engine::Color normal = label().color;
  // The checks sample at about 12, 9 and 4 seconds left, well inside each colour's range, so a
  // frame more or less cannot change the expected colour.
  t.seconds(8);  // about 12 s left
  EXPECT_EQ(label().color, normal);
  EXPECT_EQ(warning().ticks(), 0) << "no ticks while there is time";
  t.seconds(3);  // about 9 s left
  EXPECT_EQ(label().color, warning().amber);
  // The expected text is worked out from the timer's own remaining time, which shows that the
  // warning changes the colour and leaves the wording alone.
  EXPECT_EQ(label().text, game::countdownLabel(t.object("LevelTimer").component<game::TimeControl>().remaining()))
      << "the text stays the countdown's own";
  t.seconds(5);  // about 4 s left
  EXPECT_EQ(label().color, warning().red);
  EXPECT_EQ(warning().ticks(), 7) << "one as each of 10, 9, 8, 7, 6, 5 and 4 seconds left passes";

  t.world().time().setTimeScale(0);  // paused
  t.seconds(3);
  EXPECT_EQ(warning().ticks(), 7) << "frozen time does not tick";
}

TEST_F(Feedback, AHitFlashesTheEdgePulsesTheCounterShakesTheCameraAndRumbles) {
  start(2);
  engine::GameObject& counter = t.object("Canvas/Hud/HitCounter");
  // This is a copy, not a reference: the pulse changes the live size, and the test needs the
  // original for both comparisons.
  const engine::Vec2 size = counter.component<engine::UiRect>().size;
  hit("Levels/Level2/Cone1");
  t.frames(1);
  EXPECT_TRUE(t.object("Canvas/Hud/HitFlash").activeSelf());
  EXPECT_GT(counter.component<engine::UiRect>().size.x, size.x * 1.15f);
  EXPECT_TRUE(camera().shaking());
  EXPECT_GT(t.world().input().rumbleStrength, 0);
  EXPECT_GT(t.world().input().rumbleSeconds, 0);
  t.seconds(0.6f);
  EXPECT_FALSE(t.object("Canvas/Hud/HitFlash").activeSelf());
  // Exact equality is intended. A pulse that scaled the size up and down again could leave a small
  // error that grows with each hit.
  EXPECT_EQ(counter.component<engine::UiRect>().size.x, size.x) << "back to its size";
  EXPECT_FALSE(camera().shaking());
}

TEST_F(Feedback, ReducedMotionLeavesTheCameraStillAndTheRumbleSettingSilencesTheController) {
  start(2);
  // The settings change after the scene has loaded, so they must take effect on the next hit
  // without a reload.
  auto& settings = engine::Settings::of(t.world());
  settings.setBool("view.reduced-motion", true);
  settings.setBool("controls.rumble", false);
  // Zeroed by hand so that any strength read below can only come from this hit.
  t.world().input().rumbleStrength = 0;
  hit("Levels/Level2/Cone1");
  t.frames(1);
  EXPECT_TRUE(t.object("Canvas/Hud/HitFlash").activeSelf()) << "the flash still says it";
  EXPECT_FALSE(camera().shaking());
  EXPECT_EQ(t.world().input().rumbleStrength, 0);
}

TEST_F(Feedback, TheFailedPanelSaysWhyWithTheHitsTakenAndKeepsTheFirstReason) {
  struct Case {
    const char* why;
    int level;
    std::function<void(Feedback&)> fail;
    const char* reason;
    const char* line;
    const char* hits;
  };
  // The first case hits Cone1 twice, so a repeated cone counts again towards the three. The last
  // waits 21 s on a 20 s level and then touches a barrier; the reason must remain the time.
  const Case cases[] = {
      {"the third hit", 2,
       [](Feedback& f) {
         for (const char* c : {"Levels/Level2/Cone1", "Levels/Level2/Cone2", "Levels/Level2/Cone1"}) {
           f.hit(c);
           f.t.frames(1);
         }
       },
       "hits", "THAT WAS THE THIRD HIT", "HITS TAKEN: 3"},
      {"a barrier after one hit", 3,
       [](Feedback& f) {
         f.hit("Levels/Level3/Cone1");
         f.t.frames(1);
         engine::GameObject& b = f.t.object("Levels/Level3/Barrier");
         f.t.world().deliverCollision(b, {&f.car(), &f.car(), 3});
       },
       "barrier", "YOU TOUCHED A BARRIER", "HITS TAKEN: 1"},
      {"the time, then a barrier behind the panel", 8,
       [](Feedback& f) {
         f.t.seconds(21);
         engine::GameObject& b = f.t.object("Levels/Level8/CorridorLeft");
         f.t.world().deliverCollision(b, {&f.car(), &f.car(), 3});
       },
       "time", "TIME RAN OUT", "HITS TAKEN: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    start(c.level);
    // The reason is class-wide and would carry over from the case before, so this also proves that
    // starting a level clears it.
    EXPECT_STREQ(game::failReasonName(game::LevelFailure::current()), "none");
    c.fail(*this);
    t.frames(2);
    ASSERT_TRUE(t.object("Canvas/LevelFailedPanel").activeSelf());
    EXPECT_STREQ(game::failReasonName(game::LevelFailure::current()), c.reason);
    EXPECT_EQ(t.object("Canvas/LevelFailedPanel/Message").component<engine::Text>().text, c.line);
    EXPECT_EQ(t.object("Canvas/LevelFailedPanel/Hits").component<engine::Text>().text, c.hits);
  }
}

}  // namespace
