/*
 * Edits a custom level with undo, redo, snapping and a selection of pieces. An edit changes a copy
 * of the level and passes it to commit(), which checks the limits, records the old level and puts
 * the copy in place, so a refused edit leaves the level untouched. Callers give metres and
 * degrees; the level stores whole centimetres and degrees. The selection is a set of piece indices
 * outside the history, so code that removes pieces or steps through history has to repair it.
 * revision_ rises with changes to the level or the selection.
 */
#include "game/editor/editor_document.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

EditResult refused(std::string why) {
  return {false, std::move(why), std::nullopt};
}

std::optional<size_t> findKind(const CustomLevel& level, PieceKind kind) {
  for (size_t i = 0; i < level.pieces.size(); ++i)
    if (level.pieces[i].kind == kind) return i;
  return std::nullopt;
}

// The name's problem, or "" (the same rule as the file's limits).
std::string nameProblem(const std::string& name) {
  // Checks a fresh level that has just this name set. limitProblem may complain about something
  // else in it, so a message counts only when it begins with "name:"; this relies on the wording
  // of that message.
  CustomLevel probe;
  probe.name = name;
  std::string p = limitProblem(probe);
  return p.rfind("name:", 0) == 0 ? p : std::string();
}

}  // namespace

EditorDocument::EditorDocument() : EditorDocument(newCustomLevel()) {}

EditorDocument::EditorDocument(CustomLevel level, std::string id)
    : level_(std::move(level)), id_(std::move(id)) {}

void EditorDocument::setGridStep(int32_t cm) {
  gridStep_ = std::clamp(cm, kMinGridStep, kMaxGridStep);
}

int32_t EditorDocument::snapLength(double metresValue) const {
  const int32_t cm = centimetres(metresValue);
  if (!snapping_) return cm;
  // The cast keeps the fraction that integer division would lose. With a 50 cm step, 1.30 m is 130
  // / 50 = 2.6 steps, rounded to 3, so 150 cm. Halves round away from zero: 125 gives 150 and -125
  // gives -150.
  const double steps = std::round(static_cast<double>(cm) / gridStep_);
  return static_cast<int32_t>(steps) * gridStep_;
}

int32_t EditorDocument::snapAngle(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  // Angles snap even when grid snapping is off. With a step of 15 degrees, 100 is 6.67 steps,
  // rounded to 7, so 105.
  const double steps = std::round(std::fmod(degrees, 360.0) / kAngleStep);
  return wrapDegrees(steps * kAngleStep);
}

EditResult EditorDocument::missing(size_t piece) const {
  return refused("piece " + std::to_string(piece + 1) + " does not exist (the level has " +
                 std::to_string(level_.pieces.size()) + ")");
}

EditResult EditorDocument::commit(CustomLevel changed, std::optional<size_t> piece) {
  // An edit that changes nothing succeeds without an undo step, and the redo list survives it.
  if (changed == level_) return {true, {}, piece};  // nothing to record
  const std::string limit = limitProblem(changed);
  if (!limit.empty()) return refused(limit);
  // Outside a gesture each commit records the old level. Inside one, the first commit that changes
  // something does so and the rest skip it: a drag of thirty moves is undone in one step, back to
  // where it began.
  if (gestureDepth_ == 0 || !gestureRecorded_) {
    undo_.push_back(level_);
    // The oldest step is dropped when the history is full.
    if (undo_.size() > kUndoSteps) undo_.erase(undo_.begin());
    gestureRecorded_ = gestureDepth_ > 0;
  }
  // The undone levels followed from the state before this edit, so redo may not return to them.
  redo_.clear();
  level_ = std::move(changed);
  modified_ = true;
  ++revision_;
  return {true, {}, piece};
}

EditResult EditorDocument::place(PieceKind kind, double x, double z, double angle) {
  CustomLevel changed = level_;
  Piece p = makePiece(kind, snapLength(x), snapLength(z), snapAngle(angle));
  // Placing a start or bay when the level has one moves that piece instead. Its index stays the
  // same, so the selection still fits, and the piece limit does not matter as nothing is added.
  if (kind == PieceKind::Start || kind == PieceKind::Bay) {
    if (std::optional<size_t> existing = findKind(level_, kind)) {
      Piece& e = changed.pieces[*existing];
      e.x = p.x;
      e.z = p.z;
      e.angle = p.angle;
      return commit(std::move(changed), existing);
    }
  }
  if (changed.pieces.size() >= kMaxPieces)
    return refused("the level already holds " + std::to_string(kMaxPieces) + " pieces");
  changed.pieces.push_back(std::move(p));
  const size_t index = changed.pieces.size() - 1;
  return commit(std::move(changed), index);
}

EditResult EditorDocument::move(size_t piece, double x, double z) {
  if (!exists(piece)) return missing(piece);
  CustomLevel changed = level_;
  changed.pieces[piece].x = snapLength(x);
  changed.pieces[piece].z = snapLength(z);
  return commit(std::move(changed), piece);
}

EditResult EditorDocument::moveSelectionBy(double dx, double dz) {
  if (selection_.empty()) return refused("nothing is selected");
  // The lowest selected index leads. With a 50 cm step, a lead at 120 moved by 0.4 m goes to 160,
  // snapped to 150, so all shift by 30: a piece at 205 lands on 235 and stays 85 from the lead,
  // even though it is off the grid.
  const Piece& lead = level_.pieces[*selection_.begin()];
  // Where the first selected piece lands (snapped); the others move by the same amount.
  const int32_t mx = snapLength(metres(lead.x) + dx) - lead.x;
  const int32_t mz = snapLength(metres(lead.z) + dz) - lead.z;
  CustomLevel changed = level_;
  for (size_t i : selection_) {
    changed.pieces[i].x += mx;
    changed.pieces[i].z += mz;
  }
  return commit(std::move(changed), *selection_.begin());
}

EditResult EditorDocument::rotate(size_t piece, double angle) {
  if (!exists(piece)) return missing(piece);
  CustomLevel changed = level_;
  changed.pieces[piece].angle = snapAngle(angle);
  return commit(std::move(changed), piece);
}

EditResult EditorDocument::rotateSelectionBy(int steps) {
  if (selection_.empty()) return refused("nothing is selected");
  // 24 steps of 15 degrees are a full turn, so the remainder is enough and keeps the product
  // small. The remainder keeps its sign, and wrapDegrees deals with a negative turn.
  const int32_t turn = wrapDegrees(static_cast<double>(steps % 24) * kAngleStep);
  CustomLevel changed = level_;
  double cx = 0, cz = 0;
  for (size_t i : selection_) {
    cx += level_.pieces[i].x;
    cz += level_.pieces[i].z;
  }
  cx /= static_cast<double>(selection_.size());
  cz /= static_cast<double>(selection_.size());
  const double a = turn * (3.14159265358979323846 / 180.0);
  const double c = std::cos(a), s = std::sin(a);
  for (size_t i : selection_) {
    Piece& p = changed.pieces[i];
    if (selection_.size() > 1) {
      // The same sense as a piece's own angle (see piecePointInYard).
      const double rx = p.x - cx, rz = p.z - cz;
      // Turns the piece about the average position of the selection. For pieces at (0, 0) and
      // (100, 0) and a turn of 90 degrees the centre is (50, 0), and the second piece, with rx =
      // 50, goes to (50, -50). The result is rounded to a centimetre but not to the grid.
      p.x = static_cast<int32_t>(std::lround(cx + rx * c + rz * s));
      p.z = static_cast<int32_t>(std::lround(cz - rx * s + rz * c));
    }
    p.angle = (p.angle + turn) % 360;
  }
  return commit(std::move(changed), *selection_.begin());
}

EditResult EditorDocument::resize(size_t piece, double width, double depth) {
  if (!exists(piece)) return missing(piece);
  const PieceTraits& t = traitsOf(level_.pieces[piece].kind);
  if (!t.sizable) return refused("a " + std::string(t.name) + " has a fixed size");
  CustomLevel changed = level_;
  // Sizes snap to 10 cm, finer than the grid: a wall 0.4 m thick stays so.
  auto size = [this](double m) {
    const int32_t cm = centimetres(m);
    // 0.43 m is 43 cm, or 4.3 tens, which rounds to 40 cm.
    return snapping_ ? static_cast<int32_t>(std::lround(cm / 10.0)) * 10 : cm;
  };
  // Clamped after rounding, so the kind's limits hold even where they are no multiple of 10. A
  // size out of range is fitted, not refused.
  changed.pieces[piece].width = std::clamp(size(width), t.minSize, t.maxSize);
  changed.pieces[piece].depth = std::clamp(size(depth), t.minSize, t.maxSize);
  return commit(std::move(changed), piece);
}

EditResult EditorDocument::setPoints(size_t piece,
                                     const std::vector<std::pair<double, double>>& points) {
  if (!exists(piece)) return missing(piece);
  const PieceTraits& t = traitsOf(level_.pieces[piece].kind);
  if (t.maxPoints == 0) return refused("a " + std::string(t.name) + " has no points");
  if (points.size() < static_cast<size_t>(t.minPoints) ||
      points.size() > static_cast<size_t>(t.maxPoints))
    return refused("a " + std::string(t.name) + " takes " + std::to_string(t.minPoints) + " to " +
                   std::to_string(t.maxPoints) + " points");
  CustomLevel changed = level_;
  // The new points replace the whole list. They are relative to the piece, which is why move() can
  // leave them alone.
  changed.pieces[piece].points.clear();
  for (const auto& [x, z] : points)
    changed.pieces[piece].points.push_back({snapLength(x), snapLength(z)});
  return commit(std::move(changed), piece);
}

EditResult EditorDocument::remove(size_t piece) {
  if (!exists(piece)) return missing(piece);
  CustomLevel changed = level_;
  changed.pieces.erase(changed.pieces.begin() + static_cast<long>(piece));
  EditResult r = commit(std::move(changed));
  // Indices after the removed piece move down by one.
  std::set<size_t> kept;
  // With 1, 3 and 4 selected, removing 3 leaves 1 and 3: the former 4 has moved down.
  for (size_t i : selection_)
    if (i != piece) kept.insert(i > piece ? i - 1 : i);
  selection_ = std::move(kept);
  ++revision_;
  return r;
}

EditResult EditorDocument::removeSelection() {
  if (selection_.empty()) return refused("nothing is selected");
  CustomLevel changed = level_;
  // Goes from the highest index down, because erasing shifts the pieces behind it. Erasing 1
  // before 4 would make 4 mean the piece that was 5.
  for (auto it = selection_.rbegin(); it != selection_.rend(); ++it)
    changed.pieces.erase(changed.pieces.begin() + static_cast<long>(*it));
  EditResult r = commit(std::move(changed));
  selection_.clear();
  ++revision_;
  return r;
}

EditResult EditorDocument::setName(const std::string& name) {
  if (std::string p = nameProblem(name); !p.empty()) return refused(p);
  CustomLevel changed = level_;
  changed.name = name;
  return commit(std::move(changed));
}

EditResult EditorDocument::setTheme(const std::string& theme) {
  CustomLevel changed = level_;
  changed.theme = theme;
  return commit(std::move(changed));
}

EditResult EditorDocument::setTimeLimit(int32_t seconds) {
  CustomLevel changed = level_;
  changed.timeLimit = seconds;
  return commit(std::move(changed));
}

EditResult EditorDocument::setYardSize(double width, double depth) {
  CustomLevel changed = level_;
  changed.yardWidth = centimetres(width);
  changed.yardDepth = centimetres(depth);
  return commit(std::move(changed));
}

EditResult EditorDocument::replaceLevel(CustomLevel level) {
  EditResult r = commit(std::move(level));
  // The selected indices belonged to the level that was replaced. The replacement itself is an
  // edit like others and can be undone.
  if (r) clearSelection();
  return r;
}

void EditorDocument::beginGesture() {
  // Gestures may nest: the outermost begin resets the flag, so inner ones share the same undo
  // step.
  if (gestureDepth_++ == 0) gestureRecorded_ = false;
}

void EditorDocument::endGesture() {
  // An end without a begin is ignored, so the depth cannot fall below zero.
  if (gestureDepth_ > 0 && --gestureDepth_ == 0) gestureRecorded_ = false;
}

// Drops selected indices past the end of the restored level; an index still in range stays
// selected, whichever piece is there now. Stepping through history marks the document as modified
// without comparing it with the saved level.
void EditorDocument::afterHistoryChange() {
  std::set<size_t> kept;
  for (size_t i : selection_)
    if (i < level_.pieces.size()) kept.insert(i);
  selection_ = std::move(kept);
  modified_ = true;
  ++revision_;
}

// Undo and redo are the same move with the lists swapped: the current level goes onto one and the
// last entry of the other takes its place. Together the lists keep their size, so kUndoSteps needs
// no check here.
bool EditorDocument::stepHistory(std::vector<CustomLevel>& from, std::vector<CustomLevel>& to) {
  if (from.empty()) return false;
  to.push_back(std::move(level_));
  level_ = std::move(from.back());
  from.pop_back();
  afterHistoryChange();
  return true;
}

bool EditorDocument::undo() {
  return stepHistory(undo_, redo_);
}

bool EditorDocument::redo() {
  return stepHistory(redo_, undo_);
}

bool EditorDocument::select(size_t piece, bool add) {
  // Tested before the old selection is cleared, so a wrong index leaves it as it was.
  if (!exists(piece)) return false;
  if (!add) selection_.clear();
  selection_.insert(piece);
  ++revision_;
  return true;
}

void EditorDocument::toggleSelected(size_t piece) {
  if (!exists(piece)) return;
  if (!selection_.erase(piece)) selection_.insert(piece);
  ++revision_;
}

void EditorDocument::selectAll() {
  selection_.clear();
  for (size_t i = 0; i < level_.pieces.size(); ++i) selection_.insert(i);
  ++revision_;
}

void EditorDocument::clearSelection() {
  if (selection_.empty()) return;
  selection_.clear();
  ++revision_;
}

void EditorDocument::selectInRect(double x0, double z0, double x1, double z1, bool add) {
  if (!add) selection_.clear();
  // The corners may come in either order. They are scaled to centimetres without rounding, and a
  // piece is taken by its position alone, edges included, not by its footprint.
  const double lx = std::min(x0, x1) * 100, hx = std::max(x0, x1) * 100;
  const double lz = std::min(z0, z1) * 100, hz = std::max(z0, z1) * 100;
  for (size_t i = 0; i < level_.pieces.size(); ++i) {
    const Piece& p = level_.pieces[i];
    if (p.x >= lx && p.x <= hx && p.z >= lz && p.z <= hz) selection_.insert(i);
  }
  ++revision_;
}

std::optional<size_t> EditorDocument::pieceAt(double x, double z) const {
  const double px = x * 100, pz = z * 100;
  // Runs from the last piece to the first, so where footprints overlap the later piece is found.
  // The test before the decrement lets the unsigned index reach 0 without wrapping.
  for (size_t i = level_.pieces.size(); i-- > 0;) {
    for (const auto& rect : pieceFootprint(level_.pieces[i])) {
      // Inside a convex counter-clockwise quadrilateral: left of (or on) every edge.
      bool inside = true, anyPositive = false, anyNegative = false;
      for (size_t k = 0; k < 4; ++k) {
        const YardPoint& a = rect[k];
        const YardPoint& b = rect[(k + 1) % 4];
        // The sign tells on which side of the edge the point lies; mixed signs mean outside, so
        // either winding works. For a square from (0, 0) to (100, 100), the point (150, 50) gives
        // 5000 on the bottom edge and -5000 on the right one. Values within 1e-9 of zero count as
        // on the edge, thus inside.
        const double cross = (b.x - a.x) * (pz - a.z) - (b.z - a.z) * (px - a.x);
        if (cross > 1e-9) anyPositive = true;
        if (cross < -1e-9) anyNegative = true;
      }
      inside = !(anyPositive && anyNegative);
      if (inside) return i;
    }
  }
  return std::nullopt;
}

}  // namespace game
