// Opening a built-in level as a copy: the layout comes from the driving screen's scene data.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/scene/scene_files.h"
#include "game/editor/builtin_copy.h"
#include "game/level/TimeControl.h"
#include "support/test_world.h"

namespace {

// A driving screen of two levels: level 1 with its own group, moved and holding decoration
// and a nested group; level 2 with its pieces in the shared scenery.
const char* kScene = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "gamemanag",
     "level1objects": "Levels/Level1", "level1position": "StartPoints/Level1",
     "level2objects": null, "level10startingpoints": "StartPoints/Level10"}]},
  {"name": "StartPoints", "children": [
     {"name": "Level1", "position": [100, 0, -20]},
     {"name": "Level10", "position": [0, 0, 0], "rotation": [0, 180, 0]}]},
  {"name": "Levels", "children": [
     {"name": "Level1", "position": [100, 0, 0], "theme": "night", "children": [
        {"name": "Grass", "components": [{"type": "MeshRenderer", "mesh": "plane"}]},
        {"name": "Bay", "prefab": "lvl_bay", "position": [0, 0, 10], "rotation": [0, 90, 0]},
        {"name": "Row", "position": [3, 0, 0], "children": [
           {"name": "Wall", "prefab": "lvl_wall", "position": [0, 1, 4], "scale": [12, 2, 0.5]}]},
        {"name": "Loop", "prefab": "scenery_traffic_loop", "position": [0, 0, -5]}]}]},
  {"name": "Scenery", "children": [
     {"name": "Level10", "children": [
        {"name": "Bay", "prefab": "lvl_bay", "position": [0, 0, -12]},
        {"name": "Cone", "prefab": "lvl_cone", "position": [1, 0.4, -6]}]}]}
]})";

// Each test gets a data directory of its own, holding a driving scene and the prefab that carries
// the traffic loop's waypoints. The tests pass that directory to builtInLevelAsCustom, so one of
// them can overwrite or delete the scene without disturbing the next.
struct Fixture : ::testing::Test {
  testing_support::TempDir dir;
  void SetUp() override {
    // An ofstream creates no directories and a failed open would go unnoticed here, so both
    // folders must exist before the files are written.
    std::filesystem::create_directories(dir.path() / "scenes");
    std::filesystem::create_directories(dir.path() / "prefabs");
    // The unnamed stream is destroyed at the end of the statement, which closes the file before a
    // test reads it.
    std::ofstream(dir.path() / "scenes" / "levlscene.json") << kScene;
    std::ofstream(dir.path() / "prefabs" / "scenery_traffic_loop.json") << R"({"name": "T",
      "children": [{"name": "Waypoints", "children": [{"name": "WP1", "position": [-2, 0, -1]},
        {"name": "WP2", "position": [2, 0, -1]}, {"name": "WP3", "position": [0, 0, 3]}]}]})";
  }
};

TEST_F(Fixture, TheLayoutBecomesPiecesAroundTheYardsCentre) {
  game::LevelRead r = game::builtInLevelAsCustom(dir.path(), 1);
  ASSERT_TRUE(r.level) << r.error;
  const game::CustomLevel& l = *r.level;
  EXPECT_EQ(l.name, "Level 1 copy");
  EXPECT_EQ(l.theme, "night");
  // Levels count from 1 and the table of seconds from 0, so level 1 has entry 0.
  EXPECT_EQ(l.timeLimit, static_cast<int32_t>(game::TimeControl::kLevelSeconds[0]));
  ASSERT_EQ(l.pieces.size(), 4u);  // start, bay, wall, loop; the grass is left out
  // Relative to the start, in centimetres: where the scene put them.
  const game::Piece& start = l.pieces[0];
  // Differences from the start stay the same wherever the copy puts the layout in its yard. The
  // bay is at z 10 in the scene and the start marker at z -20: 30 m apart, or 3000.
  auto rel = [&](const game::Piece& p) { return std::pair{p.x - start.x, p.z - start.z}; };
  EXPECT_EQ(start.kind, game::PieceKind::Start);
  EXPECT_EQ(l.pieces[1].kind, game::PieceKind::Bay);
  EXPECT_EQ(rel(l.pieces[1]), (std::pair{0, 3000}));
  EXPECT_EQ(l.pieces[1].angle, 90);
  EXPECT_EQ(l.pieces[2].kind, game::PieceKind::Wall);
  // Positions add up through the parents: x is 100 + 3 + 0 and z is 0 + 0 + 4. Against the start
  // marker at (100, -20) that leaves 3 m and 24 m.
  EXPECT_EQ(rel(l.pieces[2]), (std::pair{300, 2400}));
  EXPECT_EQ(l.pieces[2].width, 1200);
  EXPECT_EQ(l.pieces[2].depth, 50);
  EXPECT_EQ(l.pieces[3].kind, game::PieceKind::Traffic);
  EXPECT_EQ(rel(l.pieces[3]), (std::pair{0, 1500}));
  // The waypoints come from the prefab, not the scene, and stay offsets from the loop's own
  // position.
  EXPECT_EQ(l.pieces[3].points, (std::vector<game::PiecePoint>{{-200, -100}, {200, -100}, {0, 300}}));
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(game::checkLevel(l).empty()) << game::checkLevel(l).front().message;
}

TEST_F(Fixture, ALevelWithoutAGroupTakesItsPiecesFromTheSharedScenery) {
  game::LevelRead r = game::builtInLevelAsCustom(dir.path(), 10);
  ASSERT_TRUE(r.level) << r.error;
  ASSERT_EQ(r.level->pieces.size(), 3u);
  // The half turn comes from the rotation of level 10's start marker.
  EXPECT_EQ(r.level->pieces[0].angle, 180);
  EXPECT_EQ(r.level->pieces[2].kind, game::PieceKind::Cone);
}

TEST_F(Fixture, WhatCannotBeCopiedIsToldWithTheFile) {
  const std::string file = (dir.path() / "scenes" / "levlscene.json").string();
  EXPECT_EQ(game::builtInLevelAsCustom(dir.path(), 11).error, "there is no level 11 (1 to 10)");
  EXPECT_EQ(game::builtInLevelAsCustom(dir.path(), 2).error,
            file + ": the level controller names no start marker for level 2");
  // Opening the file for output empties it first, so the next call has to read a scene without any
  // objects.
  std::ofstream(dir.path() / "scenes" / "levlscene.json") << "{\"objects\": []}";
  EXPECT_EQ(game::builtInLevelAsCustom(dir.path(), 1).error,
            file + ": no object carries the level controller (gamemanag)");
  std::filesystem::remove(dir.path() / "scenes" / "levlscene.json");
  EXPECT_NE(game::builtInLevelAsCustom(dir.path(), 1).error.find("levlscene.json"), std::string::npos);
}

// Every one of the game's own levels copies into a level the checks pass, with the level's
// own countdown.
TEST(BuiltInCopy, EveryBuiltInLevelCopiesIntoAPlayableLevel) {
  testing_support::TestWorld game;
  for (int n = 1; n <= 10; ++n) {
    game::LevelRead r = game::builtInLevelAsCustom(game.scenes().dataDir(), n);
    // A level that cannot be read ends the whole test, because the lines below dereference it; the
    // EXPECT checks let the other levels run.
    ASSERT_TRUE(r.level) << n << ": " << r.error;
    EXPECT_EQ(r.level->timeLimit, static_cast<int32_t>(game::TimeControl::kLevelSeconds[n - 1])) << n;
    int starts = 0, bays = 0;
    for (const game::Piece& p : r.level->pieces) {
      starts += p.kind == game::PieceKind::Start;
      bays += p.kind == game::PieceKind::Bay;
    }
    EXPECT_EQ(starts, 1) << n;
    EXPECT_EQ(bays, 1) << n;
    // Start and bay make two, so at least two more pieces must have been copied.
    EXPECT_GE(r.level->pieces.size(), 4u) << n;
    for (const game::LevelProblem& p : game::checkLevel(*r.level))
      ADD_FAILURE() << "level " << n << ": " << p.message;
  }
}

}  // namespace
