// The level editor's screen (scene "leveleditor"): a top-down plan of the yard on a grid, a
// palette of pieces, and the tools round it. It edits the class-wide open document
// (EditorSession, game/editor/editor_session.h), so the level and its undo history survive a test
// drive and the console's `editor` commands act on what the screen shows.
//
// Mouse and keyboard:
//   a palette button arms a kind; a click on the plan places one there (held Shift keeps
//   the kind armed for the next click); a click on a piece selects it, Shift+click adds or
//   removes it; dragging a piece moves the selection; dragging on the empty yard draws a
//   selection box; the wheel zooms; arrows move the selection by one grid step (the view
//   when nothing is selected);
//   Q / E (or the turn buttons) turn the selection by 15 degrees; Delete removes it;
//   Ctrl+Z undo, Ctrl+Y or Ctrl+Shift+Z redo, Ctrl+A selects all, Ctrl+S saves.
// Touch: a finger on a piece drags the selection, on the empty yard it pans the view; two
//   fingers turn the selection when the first one went down on a selected piece, and zoom and
//   pan the view otherwise; the MULTI switch makes taps add to the selection.
// The back key closes the topmost panel (checks, leave question, name field), else asks to
// leave (SAVE / DISCARD / CANCEL when there are unsaved changes) or leaves for My levels.
//
// Every button is a Button of the scene or made in code under a fixed name (the palette:
// Canvas/Palette/<piece name>), so scripts press them as a player would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui.h"
#include "game/editor/custom_level.h"
#include "game/editor_screens/plan_view.h"

namespace game {

class EditorDocument;

class LevelEditor : public engine::Component {
 public:
  engine::Ref<engine::GameObject> plan;         // the viewport: a UiRect the plan is drawn in
  engine::Ref<engine::GameObject> palette;      // the palette's buttons are made under it
  engine::Ref<engine::GameObject> title;        // Text: the level's name and whether saved
  engine::Ref<engine::GameObject> status;       // Text: the last action's message
  engine::Ref<engine::GameObject> timeText;     // Text: the time limit
  engine::Ref<engine::GameObject> nameField;    // a TextEntry for the level's name
  engine::Ref<engine::GameObject> snapButton;   // shows snapping on or off
  engine::Ref<engine::GameObject> multiButton;  // shows the touch multi-select switch
  engine::Ref<engine::GameObject> checksPanel;  // the checks' messages
  engine::Ref<engine::GameObject> checksText;   // Text inside it
  engine::Ref<engine::GameObject> leavePanel;   // "save your changes?"
  std::string backScene = "levelselection";     // where leaving goes

  // Buttons.
  void rotateLeft();
  void rotateRight();
  void deleteSelected();
  void undo();
  void redo();
  void toggleSnap();
  void toggleMulti();
  void zoomIn();
  void zoomOut();
  void fitView();
  void timeDown();
  void timeUp();
  void showChecks();
  void closeChecks();
  void save();
  void testDrive();
  void leave();         // asks first when there are unsaved changes
  void leaveSave();     // the leave question's answers
  void leaveDiscard();
  void leaveCancel();

  // The kind a click on the plan places next, if one is armed.
  std::optional<PieceKind> armed() const { return armed_; }
  void arm(std::optional<PieceKind> kind);
  const PlanView& view() const { return view_; }

  static void reflect(engine::ClassBuilder<LevelEditor>& c);

 private:
  void start() override;
  void update() override;

  EditorDocument& doc();
  void buildPalette();
  void handleKeys();
  void handlePointers();
  void pointerPressed(const engine::Pointer& p);
  void redraw();
  void refreshLabels();
  void afterButton();
  void say(const std::string& message);
  bool planTakes(engine::Vec2 point);
  bool typing() const;
  void finishDrag();
  void goBack();

  PlanView view_;
  engine::UiBox planBox_;
  std::optional<PieceKind> armed_;
  bool multi_ = false;
  bool fitted_ = false;
  uint64_t drawnRevision_ = ~0ull;
  PlanView drawnView_{};
  bool drawnOnce_ = false;

  // The gesture in progress.
  enum class Drag { None, MovePieces, Pan, Box, TwoFingers };
  Drag drag_ = Drag::None;
  int dragPointer_ = -1;
  engine::Vec2 dragStart_, dragLast_;        // reference pixels
  engine::Vec2 anchorStart_;                 // yard metres of the first selected piece at the start
  bool dragMoved_ = false;
  bool pressedOnSelected_ = false;
  std::optional<size_t> pressedPiece_;
  int secondPointer_ = -1;
  engine::Vec2 firstLast_, secondLast_;
  bool twoFingerTurns_ = false;
  TurnSteps turnSteps_{15};

  std::vector<engine::Ref<engine::GameObject>> paletteButtons_;
  std::vector<engine::Ref<engine::GameObject>> pieceObjects_, gridObjects_;
  engine::Ref<engine::GameObject> yardObject_, boxObject_;
  engine::Ref<engine::GameObject> yardLayer_, gridLayer_, pieceLayer_, boxLayer_;
  std::vector<std::string> problemsShown_;
};

}  // namespace game
