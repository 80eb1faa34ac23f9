// The editing model: placing, moving, turning and deleting pieces on the grid, the selection,
// and undo and redo.
#include <gtest/gtest.h>

#include <limits>

#include "game/editor/editor_document.h"

namespace {

using game::EditorDocument;
using game::PieceKind;

// A document with only the start and bay of a new level, in a known place.
EditorDocument fresh() {
  // Tests rely on the order of a new level: index 0 is the start, index 1 the bay, and the first
  // piece placed gets index 2.
  return EditorDocument(game::newCustomLevel());
}

TEST(EditorDocument, AnglesSnapToFifteenDegreeStepsWithinOneTurn) {
  const struct {
    double in;
    // Rounding goes to the nearest step and the result is then wrapped into 0 to 345. For -100 the
    // nearest step is -105, which becomes 255. For 359 it is 360, which becomes 0. 1e9 leaves 280
    // after whole turns and goes up to 285.
    int32_t out;
  } cases[] = {{0, 0},     {7, 0},     {7.6, 15},   {22.4, 15}, {90, 90},  {359, 0},
               {370, 15},  {-15, 345}, {-100, 255}, {720, 0},   {352.5, 0}, {1e9, 285}};
  for (const auto& c : cases)
    EXPECT_EQ(EditorDocument::snapAngle(c.in), c.out) << c.in;
  // Converting a NaN to an integer is undefined in C++, so it needs an answer of its own.
  EXPECT_EQ(EditorDocument::snapAngle(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(EditorDocument, PlacedPiecesLandOnTheGridUnlessSnappingIsOff) {
  EditorDocument d = fresh();
  // Positions go in as metres and are kept as centimetres. On the 0.5 m grid 3.26 is 6.52 steps
  // and goes to 7, or 3.5 m; -1.74 is -3.48 steps and goes to -3, or -1.5 m. The angle 50 goes to
  // 45.
  auto r = d.place(PieceKind::Cone, 3.26, -1.74, 50);
  ASSERT_TRUE(r) << r.error;
  const game::Piece& cone = d.level().pieces[*r.piece];
  EXPECT_EQ(cone.x, 350);  // 0.5 m grid
  EXPECT_EQ(cone.z, -150);
  EXPECT_EQ(cone.angle, 45);
  // The grid step is given in centimetres, unlike the positions: 100 is a 1 m grid.
  d.setGridStep(100);
  ASSERT_TRUE(d.move(*r.piece, 3.26, -1.74));
  EXPECT_EQ(d.level().pieces[*r.piece].x, 300);
  d.setSnapping(false);
  ASSERT_TRUE(d.move(*r.piece, 3.26, -1.74));
  EXPECT_EQ(d.level().pieces[*r.piece].x, 326);
  EXPECT_EQ(d.level().pieces[*r.piece].z, -174);
}

TEST(EditorDocument, PlacingASecondStartOrBayMovesTheOneThereIs) {
  EditorDocument d = fresh();
  const size_t before = d.level().pieces.size();
  auto r = d.place(PieceKind::Bay, 10, 5, 90);
  ASSERT_TRUE(r);
  EXPECT_EQ(d.level().pieces.size(), before);
  EXPECT_EQ(d.level().pieces[*r.piece].kind, PieceKind::Bay);
  EXPECT_EQ(d.level().pieces[*r.piece].x, 1000);
  EXPECT_EQ(d.level().pieces[*r.piece].angle, 90);
  // A single undo must bring back the old place and angle together, so the replacement counts as
  // one step.
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.level(), game::newCustomLevel());
}

TEST(EditorDocument, RefusedEditsSayWhyAndLeaveLevelAndHistoryAlone) {
  EditorDocument d = fresh();
  const game::CustomLevel before = d.level();
  const struct {
    const char* why;
    game::EditResult result;
    const char* mentions;
  } cases[] = {
      {"no such piece", d.move(7, 1, 1), "piece 8 does not exist"},
      {"no such piece to delete", d.remove(2), "piece 3"},
      {"fixed size", d.resize(0, 3, 3), "fixed size"},
      {"points on a cone", d.setPoints(1, {{0, 0}}), "no points"},
      {"time too short", d.setTimeLimit(3), "timeLimit"},
      {"time too long", d.setTimeLimit(100000), "timeLimit"},
      {"empty name", d.setName(""), "name"},
      {"long name", d.setName(std::string(41, 'x')), "40 bytes"},
      {"control character", d.setName("a\nb"), "control"},
      {"theme with a slash", d.setTheme("../x"), "theme"},
      {"yard too small", d.setYardSize(5, 50), "yard"},
      {"nothing selected", d.moveSelectionBy(1, 1), "nothing is selected"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.result) << c.why;
    EXPECT_NE(c.result.error.find(c.mentions), std::string::npos) << c.why << ": " << c.result.error;
  }
  // Checked after all the refusals, so one that changed the level or added a step would show up
  // here.
  EXPECT_EQ(d.level(), before);
  EXPECT_FALSE(d.canUndo());
  EXPECT_FALSE(d.modified());
}

TEST(EditorDocument, UndoGoesBackThroughEveryStepAndRedoForwards) {
  EditorDocument d = fresh();
  std::vector<game::CustomLevel> states{d.level()};
  // 150 steps of every kind of edit.
  for (int i = 0; i < 150; ++i) {
    game::EditResult r;
    switch (i % 5) {
      case 0: r = d.place(PieceKind::Cone, -20 + i * 0.25, 0, 0); break;
      case 1: r = d.move(d.level().pieces.size() - 1, -20 + i * 0.25, 2); break;
      // The factor runs from 1 to 23, so the angle lies between 15 and 345 and always differs from
      // the 0 the cone was placed with. Each pass has to change the level for the depth to come
      // out at 150.
      case 2: r = d.rotate(d.level().pieces.size() - 1, 15.0 * (1 + i % 23)); break;
      case 3: r = d.setTimeLimit(100 + i); break;  // never the 60 s it starts with
      case 4: r = d.place(PieceKind::Wall, 0, -10 + i * 0.1, 0); break;
    }
    ASSERT_TRUE(r) << i << ": " << r.error;
    states.push_back(d.level());
  }
  ASSERT_EQ(d.undoDepth(), 150u);
  // There are 151 states for 150 steps. The condition tests i before lowering it, so the body sees
  // 149 down to 0 and the unsigned index does not wrap before the loop ends.
  for (size_t i = states.size() - 1; i-- > 0;) {
    ASSERT_TRUE(d.undo());
    ASSERT_EQ(d.level(), states[i]) << "after undoing to step " << i;
  }
  EXPECT_FALSE(d.undo());
  for (size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(d.redo());
    ASSERT_EQ(d.level(), states[i]);
  }
  EXPECT_FALSE(d.redo());
  // A new edit after undoing forgets what could be redone.
  d.undo();
  ASSERT_TRUE(d.place(PieceKind::Hurdle, 1, 1, 0));
  EXPECT_FALSE(d.canRedo());
}

TEST(EditorDocument, HistoryKeepsTheLastStepsAndDropsTheOldest) {
  EditorDocument d = fresh();
  const size_t steps = EditorDocument::kUndoSteps + 30;
  for (size_t i = 0; i < steps; ++i) ASSERT_TRUE(d.setTimeLimit(static_cast<int32_t>(20 + i)));
  size_t undone = 0;
  while (d.undo()) ++undone;
  EXPECT_EQ(undone, EditorDocument::kUndoSteps);
  // The limits set run upwards from 20, and the 30 oldest steps are gone. Undoing all that is left
  // therefore stops at 20 + 29 = 49 s, not at the new level's own time.
  EXPECT_EQ(d.level().timeLimit, static_cast<int32_t>(20 + steps - 1 - EditorDocument::kUndoSteps));
}

TEST(EditorDocument, AGestureIsOneUndoStep) {
  EditorDocument d = fresh();
  auto r = d.place(PieceKind::Cone, 0, 0, 0);
  // The gesture opens after the placement, which stays a step of its own: the first undo takes
  // back all 30 moves, the second the cone.
  d.beginGesture();
  for (int i = 1; i <= 30; ++i) ASSERT_TRUE(d.move(*r.piece, i * 0.5, 0));
  d.endGesture();
  EXPECT_EQ(d.level().pieces[*r.piece].x, 1500);
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.level().pieces[*r.piece].x, 0);
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.level(), game::newCustomLevel());
}

TEST(EditorDocument, DeletingRenumbersTheSelectionAndUndoDropsMissingIndices) {
  EditorDocument d = fresh();  // 0 start, 1 bay
  for (int i = 0; i < 3; ++i) d.place(PieceKind::Cone, i * 2.0, 0, 0);  // 2, 3, 4
  d.select(2);
  d.select(4, true);
  ASSERT_TRUE(d.remove(3));
  // Index 2 lies below the deleted piece and stays; index 4 lies above it and becomes 3.
  EXPECT_EQ(d.selection(), (std::set<size_t>{2, 3}));
  EXPECT_EQ(d.level().pieces[3].x, 400);  // the last cone moved down one place
  ASSERT_TRUE(d.removeSelection());
  EXPECT_EQ(d.level().pieces.size(), 2u);
  EXPECT_TRUE(d.selection().empty());
  // Back to three cones, then undo a placement with its piece selected.
  d.undo();
  d.undo();
  // Both deletions are undone by now, so index 4 is the third cone again. Undoing its placement
  // leaves no such index, and the selection has to let go of it.
  d.select(4);
  d.undo();  // the third cone's placement
  EXPECT_TRUE(d.selection().empty());
}

TEST(EditorDocument, ASelectionMovesAndTurnsAsOne) {
  EditorDocument d = fresh();
  auto a = d.place(PieceKind::Cone, 0, 0, 0);
  auto b = d.place(PieceKind::Cone, 4, 0, 0);
  d.select(*a.piece);
  d.select(*b.piece, true);
  ASSERT_TRUE(d.moveSelectionBy(1.2, -2));
  EXPECT_EQ(d.level().pieces[*a.piece].x, 100);  // snapped: 1.2 -> 1.0
  EXPECT_EQ(d.level().pieces[*b.piece].x, 500);  // kept its 4 m
  EXPECT_EQ(d.level().pieces[*b.piece].z, -200);
  // A quarter turn about their middle (3, -2): (1, -2) goes to (3, 0), (5, -2) to (3, -4).
  ASSERT_TRUE(d.rotateSelectionBy(6));
  EXPECT_EQ(d.level().pieces[*a.piece].x, 300);
  EXPECT_EQ(d.level().pieces[*a.piece].z, 0);
  EXPECT_EQ(d.level().pieces[*b.piece].x, 300);
  EXPECT_EQ(d.level().pieces[*b.piece].z, -400);
  EXPECT_EQ(d.level().pieces[*a.piece].angle, 90);
  // One piece turns in place; the other way wraps below zero.
  d.select(*a.piece);
  // Selecting without the second argument replaced the pair, so only this cone turns. Seven steps
  // back are -105 degrees, and 90 - 105 = -15 wraps to 345.
  ASSERT_TRUE(d.rotateSelectionBy(-7));
  EXPECT_EQ(d.level().pieces[*a.piece].x, 300);
  EXPECT_EQ(d.level().pieces[*a.piece].angle, 345);
}

TEST(EditorDocument, PieceAtFindsTurnedPiecesAndPrefersTheTopOne) {
  EditorDocument d = fresh();
  d.setSnapping(false);
  auto wall = d.place(PieceKind::Wall, 0, 0, 90);  // 10 m along z once turned
  auto cone = d.place(PieceKind::Cone, 0, 3, 0);
  EXPECT_EQ(d.pieceAt(0.1, 4.5), wall.piece);
  // The cone stands on the wall, so both cover this point, and the piece placed later wins.
  EXPECT_EQ(d.pieceAt(0, 3), cone.piece);
  EXPECT_EQ(d.pieceAt(4.5, 0), std::nullopt);  // where it would be unturned
  // The wall runs through this rectangle from z 2 to 4, but its centre at (0, 0) is outside, and
  // crossing alone does not select it.
  d.selectInRect(-1, 2, 1, 4);
  EXPECT_EQ(d.selection(), (std::set<size_t>{*cone.piece}));
}

}  // namespace
