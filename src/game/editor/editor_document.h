// The level being edited: every change the editor screen and the console make, with undo and
// redo, a selection and a snapping grid.
//
// Lengths given to this class are metres (doubles) and angles degrees; they are snapped (to the
// grid when snapping is on, always to 15 degree steps for angles) and stored as the model's
// whole centimetres and degrees. Pieces are addressed by their index in level().pieces
// (0-based; the console shows them from 1). Deleting a piece renumbers the ones after it.
//
// Every successful edit is one undo step; an edit that changes nothing, or is refused, leaves
// the history alone. A gesture (beginGesture .. endGesture, e.g. a drag that moves pieces every
// frame) folds all its edits into one step. Undo keeps the last kUndoSteps steps. The
// selection is not part of the history, but undo and redo drop indices that no longer exist.
//
// Single-threaded; owned by whoever edits (the editor screen, the console's open level).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/editor/custom_level.h"

namespace game {

// The outcome of an edit: ok, or why nothing changed ("piece 7 does not exist").
struct EditResult {
  bool ok = false;
  std::string error;
  std::optional<size_t> piece;  // place: the index of the piece placed (or moved, see place)
  explicit operator bool() const { return ok; }
};

class EditorDocument {
 public:
  static constexpr size_t kUndoSteps = 200;
  static constexpr int32_t kAngleStep = 15;           // degrees
  static constexpr int32_t kDefaultGridStep = 50;     // cm
  static constexpr int32_t kMinGridStep = 1, kMaxGridStep = 1000;

  // A new level (newCustomLevel()), not yet saved anywhere.
  EditorDocument();
  // Edits `level`; `id` is the file it came from ("" for a new level or a copy).
  explicit EditorDocument(CustomLevel level, std::string id = {});

  const CustomLevel& level() const { return level_; }
  // The level file's id (level_library.h) it was opened from or last saved as; "" if none.
  const std::string& id() const { return id_; }
  void setId(std::string id) { id_ = std::move(id); }
  // True after any edit since construction or the last markSaved().
  bool modified() const { return modified_; }
  void markSaved() { modified_ = false; }
  // Goes up on every change of the level or the selection, so a view knows to redraw.
  uint64_t revision() const { return revision_; }

  // Snapping: positions to multiples of gridStep() cm when on (the default).
  bool snapping() const { return snapping_; }
  void setSnapping(bool on) { snapping_ = on; }
  int32_t gridStep() const { return gridStep_; }
  // Clamped to kMinGridStep..kMaxGridStep.
  void setGridStep(int32_t cm);
  // `metres` as whole centimetres, on the grid when snapping is on.
  int32_t snapLength(double metres) const;
  // `degrees` to the nearest multiple of 15, in 0..345.
  static int32_t snapAngle(double degrees);

  // Places a new piece of `kind` with its default size. Start and bay are unique: placing one
  // when the level has it moves the existing one there instead (one undo step). Refused when
  // the level already holds kMaxPieces.
  EditResult place(PieceKind kind, double x, double z, double angle);
  EditResult move(size_t piece, double x, double z);
  // Moves every selected piece by (dx, dz) metres; the move is snapped so the first selected
  // piece lands on the grid and the others keep their distances to it.
  EditResult moveSelectionBy(double dx, double dz);
  EditResult rotate(size_t piece, double angle);
  // Turns the selected pieces together by `steps` x 15 degrees (negative: the other way)
  // about the centre of their positions; a single piece turns in place.
  EditResult rotateSelectionBy(int steps);
  // Width and depth in metres, for sizable kinds only: to 10 cm when snapping is on (finer
  // than the grid), clamped to the kind's bounds.
  EditResult resize(size_t piece, double width, double depth);
  // The route or loop of a checkpoints or traffic piece, in metres relative to its centre in
  // its own frame; the count must be within the kind's bounds.
  EditResult setPoints(size_t piece, const std::vector<std::pair<double, double>>& points);
  EditResult remove(size_t piece);
  EditResult removeSelection();
  EditResult setName(const std::string& name);  // 1..40 bytes, no control characters
  EditResult setTheme(const std::string& theme);  // "" or a-z, 0-9 and '-', up to 40
  EditResult setTimeLimit(int32_t seconds);     // kMinTimeLimit..kMaxTimeLimit
  EditResult setYardSize(double width, double depth);  // metres, within the yard limits
  // Replaces the whole level (e.g. a built-in level opened as a copy), as one undo step.
  EditResult replaceLevel(CustomLevel level);

  void beginGesture();
  void endGesture();

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  bool undo();  // false when there is nothing to undo
  bool redo();
  size_t undoDepth() const { return undo_.size(); }

  // Selection: indices into level().pieces, kept sorted.
  const std::set<size_t>& selection() const { return selection_; }
  // Selects `piece` alone, or adds it when `add`; false for an index that does not exist.
  bool select(size_t piece, bool add = false);
  void toggleSelected(size_t piece);
  void selectAll();
  void clearSelection();
  // Selects the pieces whose centres lie in the rectangle (metres, any two opposite corners).
  void selectInRect(double x0, double z0, double x1, double z1, bool add = false);
  // The last piece (the one drawn on top) whose footprint contains (x, z) in metres.
  std::optional<size_t> pieceAt(double x, double z) const;

 private:
  EditResult commit(CustomLevel changed, std::optional<size_t> piece = {});
  void afterHistoryChange();
  // Moves to the newest level of `from`, keeping the present one on `to` (undo and redo).
  bool stepHistory(std::vector<CustomLevel>& from, std::vector<CustomLevel>& to);
  bool exists(size_t piece) const { return piece < level_.pieces.size(); }
  EditResult missing(size_t piece) const;

  CustomLevel level_;
  std::string id_;
  bool modified_ = false;
  uint64_t revision_ = 0;
  bool snapping_ = true;
  int32_t gridStep_ = kDefaultGridStep;
  std::vector<CustomLevel> undo_, redo_;  // whole levels: small, and every step is exact
  int gestureDepth_ = 0;
  bool gestureRecorded_ = false;
  std::set<size_t> selection_;
};

}  // namespace game
