// The editor's screen, driven as a player drives it: palette taps and taps on the plan, drags,
// shift-clicks and a drag box, two fingers, the keyboard shortcuts, saving behind the checks
// and the back key's order.
#include "game/editor_screens/level_editor.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/back_key.h"
#include "engine/ui/ui.h"
#include "game/editor/editor_document.h"
#include "game/editor/level_library.h"
#include "game/editor/editor_session.h"
#include "game/editor_screens/editor_screen_flags.h"
#include "game/editor_screens/text_entry.h"
#include "support/test_world.h"

namespace {

using engine::Pointer;
using engine::Vec2;
using game::EditorScreenFlags;
using game::EditorSession;
using game::PieceKind;

class EditorScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    game::LevelLibrary::of(t.world()).setFolder(dir.path() / "levels");
    t.loadScene("leveleditor");
    t.frames(2);
    editor = &t.object("Editor").component<game::LevelEditor>();
  }
  void TearDown() override {
    EditorScreenFlags::showMyLevels = 0;
    EditorScreenFlags::testDriving = 0;
  }
  game::EditorDocument& doc() { return EditorSession::of(t.world()).document(); }
  const game::CustomLevel& level() { return doc().level(); }
  Vec2 at(float x, float z) { return editor->view().toScreen({x, z}); }

  // One frame with these pointers; `pressed` and `released` as given.
  void pointers(std::vector<Pointer> ps) {
    t.world().input().pointers = std::move(ps);
    t.frames(1);
  }
  // A pointer (0: the mouse, 1 and up: fingers) going down at `from`, moving in `steps` to
  // `to` and coming up there.
  void drag(int id, Vec2 from, Vec2 to, int steps = 6) {
    pointers({Pointer{id, from, true, true, false}});
    for (int i = 1; i <= steps; ++i)
      pointers({Pointer{id, from + (to - from) * (static_cast<float>(i) / steps), true, false, false}});
    pointers({Pointer{id, to, false, false, true}});
    pointers({});
  }
  void tap(int id, Vec2 p) { drag(id, p, p, 0); }
  void press(const std::string& path) {
    ASSERT_TRUE(t.object(path).component<engine::Button>().press()) << path;
    t.frames(1);
  }
  void key(int scancode, bool ctrl = false, bool shift = false) {
    auto& in = t.world().input();
    in.keysPressed = {scancode};
    in.ctrlHeld = ctrl;
    in.shiftHeld = shift;
    t.frames(1);
    in.keysPressed.clear();
    in.ctrlHeld = in.shiftHeld = false;
  }
  size_t count(PieceKind kind) {
    size_t n = 0;
    for (const game::Piece& p : level().pieces) n += p.kind == kind;
    return n;
  }

  testing_support::TempDir dir;
  testing_support::TestWorld t;
  game::LevelEditor* editor = nullptr;
};

TEST_F(EditorScreen, APaletteTapThenATapOnTheYardPlacesThePieceThereOnTheGrid) {
  press("Canvas/Palette/cone");
  EXPECT_EQ(editor->armed(), PieceKind::Cone);
  tap(0, at(5.13f, -3.9f));
  ASSERT_EQ(level().pieces.size(), 3u);
  const game::Piece& cone = level().pieces.back();
  EXPECT_EQ(cone.kind, PieceKind::Cone);
  EXPECT_EQ(cone.x, 500);  // snapped to the 0.5 m grid
  EXPECT_EQ(cone.z, -400);
  EXPECT_EQ(doc().selection(), (std::set<size_t>{2}));
  // One piece per arming: the next tap selects instead of placing.
  EXPECT_FALSE(editor->armed());
  tap(0, at(-10, 10));
  EXPECT_EQ(level().pieces.size(), 3u);
  EXPECT_TRUE(doc().selection().empty());
  // Held Shift keeps the kind armed for a row of cones.
  press("Canvas/Palette/cone");
  t.world().input().shiftHeld = true;
  tap(0, at(-10, 10));
  tap(0, at(-12, 10));
  t.world().input().shiftHeld = false;
  EXPECT_EQ(count(PieceKind::Cone), 3u);
  EXPECT_EQ(editor->armed(), PieceKind::Cone);
}

TEST_F(EditorScreen, DraggingAPieceMovesTheSelectionAsOneUndoStep) {
  doc().place(PieceKind::Wall, 10, 0, 0);
  doc().place(PieceKind::Cone, 15, 0, 0);
  doc().select(2);
  doc().select(3, true);
  const size_t undoBefore = doc().undoDepth();
  drag(0, at(15, 0), at(12, 6.2f));
  EXPECT_EQ(level().pieces[2].x, 700);
  EXPECT_EQ(level().pieces[2].z, 600);
  EXPECT_EQ(level().pieces[3].x, 1200);
  EXPECT_EQ(level().pieces[3].z, 600);
  EXPECT_EQ(doc().undoDepth(), undoBefore + 1);
  press("Canvas/Tools/UndoButton");
  EXPECT_EQ(level().pieces[3].x, 1500);
  EXPECT_EQ(level().pieces[3].z, 0);
  press("Canvas/Tools/RedoButton");
  EXPECT_EQ(level().pieces[3].x, 1200);
}

TEST_F(EditorScreen, ShiftClickAddsAndRemovesAndADragBoxSelectsWhatItCovers) {
  doc().place(PieceKind::Cone, -10, 0, 0);  // 2
  doc().place(PieceKind::Cone, -5, 0, 0);   // 3
  doc().place(PieceKind::Cone, 20, 0, 0);   // 4
  doc().clearSelection();
  tap(0, at(-10, 0));
  t.world().input().shiftHeld = true;
  tap(0, at(20, 0));
  EXPECT_EQ(doc().selection(), (std::set<size_t>{2, 4}));
  tap(0, at(-10, 0));
  EXPECT_EQ(doc().selection(), (std::set<size_t>{4}));
  t.world().input().shiftHeld = false;
  // A box round the two left cones, drawn on the empty yard with the mouse.
  drag(0, at(-14, 4), at(-2, -4));
  EXPECT_EQ(doc().selection(), (std::set<size_t>{2, 3}));
  // A click on the empty yard clears the selection.
  tap(0, at(0, 10));
  EXPECT_TRUE(doc().selection().empty());
}

TEST_F(EditorScreen, AFingerOnTheEmptyYardPansAndOnAPieceMovesIt) {
  const Vec2 centreBefore = editor->view().centre;
  drag(1, at(10, 10), at(10, 10) + Vec2{100, 0});
  EXPECT_LT(editor->view().centre.x, centreBefore.x);
  EXPECT_EQ(level().pieces.size(), 2u);
  const game::Piece before = level().pieces[0];  // the start
  drag(1, at(0, -32), at(4, -30));
  EXPECT_EQ(level().pieces[0].x, before.x + 400);
  EXPECT_EQ(level().pieces[0].z, before.z + 200);
}

TEST_F(EditorScreen, TwoFingersTurnASelectedPieceInStepsOrZoomTheView) {
  doc().place(PieceKind::Wall, 10, 0, 0);  // 2, 4 m wide by default or so: a finger fits on it
  doc().select(2);
  const Vec2 c = at(10, 0);
  // The first finger on the wall, the second 100 px to its right, swung 50 degrees clockwise.
  pointers({Pointer{1, c, true, true, false}});
  pointers({Pointer{1, c, true, false, false}, Pointer{2, c + Vec2{100, 0}, true, true, false}});
  for (int deg = 10; deg <= 50; deg += 10) {
    const float r = static_cast<float>(deg) * 3.14159265f / 180;
    pointers({Pointer{1, c, true, false, false},
              Pointer{2, c + Vec2{100 * std::cos(r), -100 * std::sin(r)}, true, false, false}});
  }
  pointers({Pointer{1, c, false, false, true}, Pointer{2, c, false, false, true}});
  pointers({});
  EXPECT_EQ(level().pieces[2].angle, 45);  // three whole steps of 15
  EXPECT_EQ(level().pieces[2].x, 1000);
  // Two fingers spreading on the empty yard zoom in, and change nothing in the level.
  const game::CustomLevel unchanged = level();
  const float zoom = editor->view().pixelsPerMetre;
  const Vec2 e = at(-15, 15);
  pointers({Pointer{1, e, true, true, false}});
  pointers({Pointer{1, e, true, false, false}, Pointer{2, e + Vec2{50, 0}, true, true, false}});
  pointers({Pointer{1, e - Vec2{25, 0}, true, false, false}, Pointer{2, e + Vec2{75, 0}, true, false, false}});
  pointers({Pointer{1, e, false, false, true}, Pointer{2, e, false, false, true}});
  pointers({});
  EXPECT_NEAR(editor->view().pixelsPerMetre, zoom * 2, 1e-3f);
  EXPECT_EQ(level(), unchanged);
}

TEST_F(EditorScreen, KeysTurnDeleteUndoAndRedoButNotWhileTheNameIsTyped) {
  doc().place(PieceKind::Kerb, 0, 0, 0);
  doc().select(2);
  key(SDL_SCANCODE_E);
  key(SDL_SCANCODE_E);
  key(SDL_SCANCODE_Q);
  EXPECT_EQ(level().pieces[2].angle, 15);
  key(SDL_SCANCODE_DELETE);
  EXPECT_EQ(level().pieces.size(), 2u);
  key(SDL_SCANCODE_Z, true);
  EXPECT_EQ(level().pieces.size(), 3u);
  key(SDL_SCANCODE_Y, true);
  EXPECT_EQ(level().pieces.size(), 2u);
  key(SDL_SCANCODE_Z, true, true);  // Ctrl+Shift+Z is undo's other way round: redo
  EXPECT_EQ(level().pieces.size(), 2u);
  key(SDL_SCANCODE_Z, true);
  EXPECT_EQ(level().pieces.size(), 3u);
  // With the name field focused, Backspace edits the name, not the level.
  doc().select(2);
  auto& name = t.object("Canvas/Tools/Name").component<game::TextEntry>();
  name.focus();
  key(SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(level().pieces.size(), 3u);
  EXPECT_EQ(level().name, "My leve");
}

TEST_F(EditorScreen, SaveIsHeldBackByTheChecksAndThenWritesTheFile) {
  doc().place(PieceKind::Cone, 0, -32, 0);  // on the start
  press("Canvas/Tools/SaveButton");
  EXPECT_TRUE(t.object("Canvas/ChecksPanel").activeInHierarchy());
  EXPECT_NE(t.object("Canvas/ChecksPanel/Text").component<engine::Text>().text.find("piece 3"),
            std::string::npos);
  EXPECT_TRUE(game::LevelLibrary::of(t.world()).ids().empty());
  EXPECT_TRUE(doc().modified());
  press("Canvas/ChecksPanel/CloseButton");
  key(SDL_SCANCODE_Z, true);
  press("Canvas/Tools/SaveButton");
  EXPECT_FALSE(t.object("Canvas/ChecksPanel").activeInHierarchy());
  EXPECT_EQ(game::LevelLibrary::of(t.world()).ids(), (std::vector<std::string>{"my-level"}));
  EXPECT_FALSE(doc().modified());
  EXPECT_EQ(doc().id(), "my-level");
}

TEST_F(EditorScreen, TheBackKeyClosesTheTopPanelThenAsksBeforeUnsavedChangesAreLost) {
  auto back = [&] {
    t.world().input().back = true;
    t.frames(1);
    t.world().input().back = false;
  };
  press("Canvas/Tools/ChecksButton");
  back();
  EXPECT_FALSE(t.object("Canvas/ChecksPanel").activeInHierarchy());
  doc().place(PieceKind::Cone, 5, 5, 0);
  back();
  EXPECT_TRUE(t.object("Canvas/LeavePanel").activeInHierarchy());
  back();  // CANCEL
  EXPECT_FALSE(t.object("Canvas/LeavePanel").activeInHierarchy());
  EXPECT_EQ(level().pieces.size(), 3u);
  back();
  press("Canvas/LeavePanel/DiscardButton");
  t.frames(2);
  EXPECT_EQ(t.world().sceneName(), "levelselection");
  EXPECT_TRUE(t.object("Canvas/MyLevelsPanel").activeInHierarchy());
}

}  // namespace
