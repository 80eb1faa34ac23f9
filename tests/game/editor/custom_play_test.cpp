// A custom level on the real driving screen: every kind of piece is built, the car starts on
// the start with the level's countdown, a failure and a completion leave the game's progress
// alone, and the built-in levels come back untouched once it ends.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/automation/console.h"
#include "engine/register.h"
#include "game/editor/custom_level_stage.h"
#include "game/editor/custom_play.h"
#include "game/editor/level_library.h"
#include "game/level/TimeControl.h"
#include "game/level/gamemanag.h"
#include "game/mechanics/checkpoints.h"
#include "game/register.h"
#include "game/screens/gerragecontrol.h"
#include "game/state/keys.h"
#include "level_samples.h"
#include "support/test_world.h"

namespace {

struct CustomDriving : ::testing::Test {
  testing_support::TempDir dir;
  testing_support::TestWorld t;
  std::ostringstream out, err;
  engine::Console console{t.world(), out, err};

  void SetUp() override {
    game::LevelLibrary::of(t.world()).setFolder(dir.path() / "levels");
    engine::addEngineConsoleCommands(console);
    game::addGameConsoleCommands(console);
    // Progress a player has, which a custom level must leave as it is.
    t.world().prefs().setInt(game::keys::kLevel, 4);
    t.world().prefs().setInt(game::keys::kScore, 700);
    t.world().prefs().setInt("level1", 1);
    game::gerragecontrol::carselection = 1;
  }
  void play(const game::CustomLevel& level, const std::string& id = "mine") {
    game::CustomPlay::of(t.world()).begin(id, level);
    t.loadScene(game::scenes::kDriving);
    t.frames(2);
  }
  game::gamemanag& controller() { return t.object("GameManager").component<game::gamemanag>(); }
  void expectProgressUntouched() {
    EXPECT_EQ(t.world().prefs().getInt(game::keys::kLevel), 4);
    EXPECT_EQ(t.world().prefs().getInt(game::keys::kScore), 700);
    EXPECT_EQ(t.world().prefs().getInt("level1"), 1);
    for (int n = 2; n <= 10; ++n) EXPECT_EQ(t.world().prefs().getInt(game::keys::levelKey(n)), 0) << n;
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(t.world().prefs().getInt("stars" + std::to_string(n)), 0) << n;
  }
};

TEST_F(CustomDriving, EveryPieceIsBuiltAndTheCarStartsOnTheStart) {
  const game::CustomLevel level = editor_samples::everyKind();
  play(level);
  ASSERT_EQ(t.world().lastSceneError(), "");
  engine::GameObject& root = t.object(game::kCustomLevelRoot);
  // The ground, four yard walls and one object per piece.
  EXPECT_EQ(root.children().size(), 5 + level.pieces.size());
  // No built-in level's group is shown; the car stands on the start, facing +z.
  for (int n = 1; n <= 9; ++n) EXPECT_FALSE(t.object("Levels/Level" + std::to_string(n)).activeSelf()) << n;
  const engine::Vec3 car = controller().Car->position();
  EXPECT_NEAR(car.x, game::kCustomYardX + 0, 1e-3);
  EXPECT_NEAR(car.z, game::kCustomYardZ - 35, 1e-3);
  EXPECT_EQ(game::TimeControl::StopLevelTime, 1);
  EXPECT_NEAR(t.object("LevelTimer").component<game::TimeControl>().remaining(), 75, 0.1);
  // The route has the piece's three checkpoints, the loop its four waypoints.
  const auto& route = t.object("CustomLevel/Piece11").component<game::CheckpointController11>();
  EXPECT_EQ(route.CheckpointsList.size(), 3u);
  EXPECT_NEAR(t.object("CustomLevel/Piece11/CP3").position().z, game::kCustomYardZ - 20 + 20.03, 1e-3);
  EXPECT_TRUE(t.world().findPath("CustomLevel/Piece12/Waypoints/WP4"));
  EXPECT_FALSE(t.world().findPath("CustomLevel/Piece12/Waypoints/WP5"));
  // A wall is as long and as thick as the piece.
  const engine::Vec3 wall = t.object("CustomLevel/Piece4").localScale();
  EXPECT_NEAR(wall.x, 12.34, 1e-4);
  EXPECT_NEAR(wall.z, 0.4, 1e-4);
}

TEST_F(CustomDriving, AFailureAndACompletionLeaveTheProgressAlone) {
  game::CustomLevel level = editor_samples::everyKind();
  ASSERT_EQ(game::LevelLibrary::of(t.world()).save("mine", level), "");
  play(level);
  console.execute("collide CustomLevel/Piece5 @gamemanag.Car");  // the barrier
  t.frames(1);
  EXPECT_TRUE(controller().LevelfailedPanel->activeSelf());
  expectProgressUntouched();
  EXPECT_FALSE(game::LevelLibrary::of(t.world()).best("mine"));

  // Again, parked: the corners all reached and the bar filled.
  play(level);
  for (int p = 1; p <= 4; ++p)
    console.execute("set-flag P" + std::to_string(p) + ".parking" + std::to_string(p) + " true");
  t.seconds(3);
  ASSERT_TRUE(controller().levelcompletePanel->activeSelf());
  t.frames(2);
  expectProgressUntouched();
  const std::optional<game::CustomBest> best = game::LevelLibrary::of(t.world()).best("mine");
  ASSERT_TRUE(best);
  EXPECT_GE(best->stars, 1);
  EXPECT_GT(best->seconds, 0);
  ASSERT_TRUE(game::CustomPlay::of(t.world()).lastResult());
  EXPECT_TRUE(game::CustomPlay::of(t.world()).lastResult()->newBest);
}

TEST_F(CustomDriving, NextGoesBackToWhereItWasStartedFrom) {
  play(editor_samples::everyKind());
  controller().next();
  EXPECT_EQ(t.world().pendingScene(), game::scenes::kLevelSelection);
  t.frames(1);
  // A test drive from another screen returns there.
  game::CustomPlay::of(t.world()).begin({}, editor_samples::everyKind());
  game::CustomPlay::of(t.world()).setReturnScene(game::scenes::kGarage);
  t.loadScene(game::scenes::kDriving);
  t.frames(1);
  controller().next();
  EXPECT_EQ(t.world().pendingScene(), game::scenes::kGarage);
}

TEST_F(CustomDriving, OnceItEndsTheDrivingScreenIsTheBuiltInOneAgain) {
  play(editor_samples::everyKind());
  game::CustomPlay::of(t.world()).end();
  t.loadScene(game::scenes::kDriving);
  t.frames(1);
  EXPECT_FALSE(t.world().findPath(game::kCustomLevelRoot));
  EXPECT_TRUE(t.object("Levels/Level4").activeSelf());
  EXPECT_NEAR(controller().Car->position().x, t.object("StartPoints/Level4").position().x, 1e-3);
}

}  // namespace
