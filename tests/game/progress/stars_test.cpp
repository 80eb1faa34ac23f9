// Stars: the rule that turns hits, time left and alignment into 1..3 stars, the best kept per
// level under its own keys, the completion panel's stars and reasons, the finale after the
// tenth level, and the level selection's tiles and total.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/level/gamemanag.h"
#include "game/mechanics/corners.h"
#include "game/progress/best_stars.h"
#include "game/progress/level_rating.h"
#include "game/progress/level_stars.h"
#include "game/progress/star_rule.h"
#include "game/screens/gerragecontrol.h"
#include "game/state/keys.h"
#include "support/test_world.h"

namespace {

using game::CompletionMeasures;
using game::rateCompletion;

struct RuleCase {
  const char* why;
  int level;
  CompletionMeasures m;  // hits, seconds left, allowed, angle, across
  int stars;
};

// The rule starts from three stars and takes one off per hit, one for missed time and one for a
// poor stop, with a floor of one. Two hits with both measures missed would come to -1 and still
// give 1.
TEST(StarRule, EachHitAndEachMissedMeasureCostsAStarDownToOne) {
  // Several cases sit on both sides of a limit. At level 1, 7.5 of 30 s is a share of 0.25 and
  // passes, while 7.4 s is about 0.247 and fails; at level 10, 7 of 60 s (about 0.117) is enough
  // and 5 s (about 0.083) is not.
  const RuleCase cases[] = {
      {"clean, quick and square", 1, {0, 20, 30, 2, 0.1f}, 3},
      {"exactly the time share needed still counts", 1, {0, 7.5f, 30, 2, 0.1f}, 3},
      {"just short of it does not", 1, {0, 7.4f, 30, 2, 0.1f}, 2},
      {"one hit", 1, {1, 20, 30, 2, 0.1f}, 2},
      {"two hits", 1, {2, 20, 30, 2, 0.1f}, 1},
      {"crooked", 1, {0, 20, 30, 9, 0.1f}, 2},
      {"off to the left counts as off to the right", 1, {0, 20, 30, 2, -0.5f}, 2},
      {"two hits, slow and crooked: never below one", 1, {2, 1, 30, 30, 1}, 1},
      {"a stop square enough early is too crooked late", 10, {0, 20, 60, 5, 0.1f}, 2},
      {"three stars late, with less time in hand than early", 10, {0, 7, 60, 2, 0.1f}, 3},
      {"but not with none", 10, {0, 5, 60, 2, 0.1f}, 2},
      {"no known limit never meets the time", 0, {0, 10, 0, 0, 0}, 2},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(rateCompletion(c.level, c.m).stars, c.stars);
  }
  // The three results are judged apart: 40 of 45 s meets the time in spite of the hit, and 20
  // degrees alone spoils the alignment although the car is 0 m across.
  const auto r = rateCompletion(4, {1, 40, 45, 20, 0});
  EXPECT_FALSE(r.hitsMet);
  EXPECT_TRUE(r.timeMet);
  EXPECT_FALSE(r.alignmentMet);
}

// The stop asked for gets squarer from one level to the next; the time in hand asked for never
// grows, as the later layouts take more of their clocks.
TEST(StarRule, TheStopNeverLoosensNorTheTimeAskedForGrowsFromOneLevelToTheNext) {
  for (int level = 2; level <= 10; ++level) {
    SCOPED_TRACE(level);
    const auto& was = game::starThresholds(level - 1);
    const auto& now = game::starThresholds(level);
    EXPECT_LE(now.timeShare, was.timeShare);
    EXPECT_LE(now.maxAngle, was.maxAngle);
    EXPECT_LE(now.maxAcross, was.maxAcross);
  }
}

TEST(BestStars, KeepsTheBestOfEachLevelUnderItsOwnKeyAndAddsThemUp) {
  engine::MemoryPreferences prefs;
  // True means a new best was stored; a worse run and an argument out of range both give false.
  EXPECT_TRUE(game::recordStars(prefs, 3, 2));
  EXPECT_FALSE(game::recordStars(prefs, 3, 1)) << "a worse run keeps the best";
  EXPECT_EQ(prefs.getInt("stars3"), 2);
  EXPECT_TRUE(game::recordStars(prefs, 3, 3));
  EXPECT_TRUE(game::recordStars(prefs, 10, 1));
  EXPECT_FALSE(game::recordStars(prefs, 11, 3)) << "no such level";
  EXPECT_FALSE(game::recordStars(prefs, 2, 4)) << "no such rating";
  EXPECT_EQ(prefs.getInt("stars11"), 0);
  // A rating is at most 3, so 7 reads as no stars and adds nothing to the total: 3 for level 3 and
  // 1 for level 10 make 4.
  prefs.setInt("stars5", 7);  // a damaged value
  EXPECT_EQ(game::bestStars(prefs, 5), 0);
  EXPECT_EQ(game::totalStars(prefs), 4);
  EXPECT_EQ(prefs.getInt("level3"), 0) << "the completion keys are not touched";
}

// The real driving screen, completed by the parking detector with the bar full.
struct Completion : ::testing::Test {
  testing_support::TestWorld t;
  // Level and car are chosen before the load so that the driving scene starts with them; the two
  // frames let its objects start before a test asks for the car.
  void start(int level) {
    t.world().prefs().setInt(game::keys::kLevel, level);
    game::gerragecontrol::carselection = 1;
    t.loadScene("levlscene");
    t.frames(2);
  }
  engine::GameObject& car() { return *t.object("GameManager").component<game::gamemanag>().Car; }
  // Uses a cone of level 4's layout, so it suits tests that started that level.
  void hit() {
    engine::GameObject& cone = t.object("Levels/Level4/Cone1");
    t.world().deliverCollision(car(), {&cone, &cone, 3});
  }
  // Puts the car square in the bay and lets the bar fill.
  void park() {
    engine::GameObject& bay = *t.world().findPath("Levels/Level4/Bay");
    car().setPosition(bay.position() + engine::Vec3{0, 0.3f, 0});
    car().setRotation(bay.rotation());
    // The flags are set by hand in place of driving through the corner triggers. The bar then
    // needs 2 s to fill at half a bar per second, and the rest of the 2.5 s leaves room for the
    // completion on the frame after.
    game::P1::parking1 = game::P2::parking2 = game::P3::parking3 = game::P4::parking4 = true;
    t.seconds(2.5f);
  }
  engine::Color starColor(const char* which) {
    return t.object(std::string("Canvas/LevelCompletePanel/Stars/") + which).component<engine::Image>().color;
  }
  std::string line(const char* which) {
    return t.object(std::string("Canvas/LevelCompletePanel/Why/") + which).component<engine::Text>().text;
  }
};

TEST_F(Completion, ThePanelShowsTheStarsEarnedAndWhyAndTheBestIsKept) {
  start(4);
  hit();
  park();
  ASSERT_TRUE(t.object("Canvas/LevelCompletePanel").activeSelf());
  const auto& rating = t.object("Rating").component<game::LevelRating>();
  EXPECT_EQ(game::LevelRating::lastStars, 2);
  EXPECT_EQ(starColor("Left"), rating.earnedColor);
  EXPECT_EQ(starColor("Middle"), rating.earnedColor);
  EXPECT_EQ(starColor("Right"), rating.missedColor);
  EXPECT_EQ(line("Hits"), "HITS  1   (-1 star)");
  EXPECT_EQ(line("Alignment"), "PARKED  0 deg, 0.00 m off   (3 stars: 6 deg, 0.35 m)");
  // Calling rfind with position 0 makes this a starts-with test. The tens digit is enough, as the
  // exact time left depends on the frames run.
  EXPECT_EQ(line("Time").rfind("TIME LEFT  4", 0), 0u) << line("Time") << ": about 42 s of 45";
  EXPECT_EQ(t.world().prefs().getInt("stars4"), 2);
  EXPECT_FALSE(t.object("Canvas/FinalePanel").activeSelf()) << "only after the tenth level";
}

TEST_F(Completion, AWorseRunLaterKeepsTheBestButShowsItsOwnStars) {
  // A best of 3 is stored before the run, whose two hits earn 1, so the run's own value and the
  // stored one must differ.
  t.world().prefs().setInt("stars4", 3);
  start(4);
  hit();
  hit();
  park();
  EXPECT_EQ(game::LevelRating::lastStars, 1);
  EXPECT_EQ(t.world().prefs().getInt("stars4"), 3);
}

TEST_F(Completion, TheFinaleFollowsTheTenthLevelsFirstCompletionOnlyWithTheTotal) {
  // The 8 expected below is 3 + 2 from these two levels plus 3 for a clean run of level 10.
  t.world().prefs().setInt("stars1", 3);
  t.world().prefs().setInt("stars2", 2);
  start(10);
  // Level 10's bay lies under Scenery, while park() goes to the bay of level 4, so its steps are
  // repeated here.
  engine::GameObject& bay = t.object("Scenery/Level10/Bay");
  car().setPosition(bay.position() + engine::Vec3{0, 0.3f, 0});
  car().setRotation(bay.rotation());
  game::P1::parking1 = game::P2::parking2 = game::P3::parking3 = game::P4::parking4 = true;
  t.seconds(2.5f);
  ASSERT_TRUE(t.object("Canvas/FinalePanel").activeSelf());
  EXPECT_EQ(t.object("Canvas/FinalePanel/Message").component<engine::Text>().text,
            "ALL 10 LEVELS:  8 / 30 STARS");
  ASSERT_TRUE(t.object("Canvas/FinalePanel/Close").component<engine::Button>().press());
  EXPECT_FALSE(t.object("Canvas/FinalePanel").activeSelf());
  EXPECT_TRUE(t.object("Canvas/LevelCompletePanel").activeSelf()) << "the completion stays";

  // The preferences are kept, so level 10 is already completed when this run starts. The car is
  // not turned to match the bay, since the stars do not matter here.
  start(10);
  car().setPosition(t.object("Scenery/Level10/Bay").position());
  game::P1::parking1 = game::P2::parking2 = game::P3::parking3 = game::P4::parking4 = true;
  t.seconds(2.5f);
  ASSERT_TRUE(t.object("Canvas/LevelCompletePanel").activeSelf());
  EXPECT_FALSE(t.object("Canvas/FinalePanel").activeSelf()) << "once only";
}

TEST(StarsQuery, SaysNoneBeforeACompletionAndTheStarsAfter) {
  // The script sets the rating by hand, so the query is tried without driving a level.
  auto r = testing_support::runScript(
      "expect stars none\n"
      "set-flag LevelRating.lastStars 2\n"
      "expect stars 2\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(LevelSelectionStars, EachTileShowsItsBestAndTheTotalIsShown) {
  testing_support::TestWorld t;
  // Three levels have a best stored, 3 + 1 + 2 = 6 of the 30 possible; the others have none.
  t.world().prefs().setInt("stars1", 3);
  t.world().prefs().setInt("stars2", 1);
  t.world().prefs().setInt("stars9", 2);
  t.loadScene("levelselection");
  t.frames(1);
  const auto& stars = t.object("LevelStars").component<game::LevelStars>();
  auto color = [&](int level, int star) {
    return t.object("Canvas/LevelSelectionPanel/Level" + std::to_string(level) + "/Stars/Star" +
                    std::to_string(star))
        .component<engine::Image>()
        .color;
  };
  // A star has the earned colour when its number is at most the level's best: level 2 with a best
  // of 1 earns Star1 but not Star2, and level 10 with nothing stored does not earn even Star1.
  EXPECT_EQ(color(1, 3), stars.earnedColor);
  EXPECT_EQ(color(2, 1), stars.earnedColor);
  EXPECT_EQ(color(2, 2), stars.missedColor);
  EXPECT_EQ(color(9, 2), stars.earnedColor);
  EXPECT_EQ(color(9, 3), stars.missedColor);
  EXPECT_EQ(color(10, 1), stars.missedColor);
  EXPECT_EQ(t.object("Canvas/LevelSelectionPanel/StarTotal/Count").component<engine::Text>().text,
            "6 / 30");
}

}  // namespace
