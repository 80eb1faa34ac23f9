#include "game/editor_screens/level_editor.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/editor/custom_play.h"
#include "game/editor/editor_document.h"
#include "game/editor/level_library.h"
#include "game/editor/editor_session.h"
#include "game/editor_screens/editor_screen_flags.h"
#include "game/editor_screens/text_entry.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec2;

constexpr const char* kEditorScene = "leveleditor";

// How each kind looks on the plan: a colour a player of the genre reads at a glance (the
// fail barrier red, the bay's paint green, cones orange) and a short label.
struct PieceLook {
  engine::Color color;
  const char* label;
};

PieceLook lookOf(PieceKind kind) {
  switch (kind) {
    case PieceKind::Start:
      return {{0.16f, 0.71f, 0.96f, 1}, "START"};
    case PieceKind::Bay:
      return {{0.30f, 0.69f, 0.31f, 0.85f}, "BAY"};
    case PieceKind::Kerb:
      return {{0.70f, 0.72f, 0.74f, 1}, "KERB"};
    case PieceKind::Wall:
      return {{0.47f, 0.47f, 0.52f, 1}, "WALL"};
    case PieceKind::Barrier:
      return {{0.90f, 0.22f, 0.21f, 1}, "BARRIER"};
    case PieceKind::SoftBarrier:
      return {{0.98f, 0.80f, 0.35f, 1}, "SOFT BARRIER"};
    case PieceKind::Cone:
      return {{1.00f, 0.55f, 0.10f, 1}, "CONE"};
    case PieceKind::Hurdle:
      return {{0.96f, 0.90f, 0.20f, 1}, "HURDLE"};
    case PieceKind::ParkedCar:
      return {{0.47f, 0.53f, 0.80f, 1}, "PARKED CAR"};
    case PieceKind::Gate:
      return {{0.62f, 0.40f, 0.26f, 1}, "GATE"};
    case PieceKind::Checkpoints:
      return {{0.00f, 0.74f, 0.83f, 0.6f}, "CHECKPOINTS"};
    case PieceKind::Traffic:
      return {{0.80f, 0.36f, 0.86f, 0.8f}, "TRAFFIC"};
  }
  return {{1, 1, 1, 1}, "?"};
}

const engine::Color kButton{0.184f, 0.365f, 0.541f, 1};
const engine::Color kArmed{0.976f, 0.659f, 0.145f, 1};
// White, thick: no piece is drawn white, so a selected hurdle or cone still stands out.
const engine::Color kSelected{1, 1, 1, 1};
const engine::Color kProblem{1.0f, 0.25f, 0.25f, 1};

GameObject& uiChild(engine::World& world, GameObject& parent, const std::string& name) {
  GameObject& o = world.createObject(name, &parent);
  auto& r = o.addComponent<engine::UiRect>();
  r.anchorMin = r.anchorMax = {0, 0};
  return o;
}

// A layer of the plan: as big as the plan, so its children are placed as the plan's are.
GameObject& layer(engine::World& world, GameObject& plan, const std::string& name) {
  GameObject& o = world.createObject(name, &plan);
  auto& r = o.addComponent<engine::UiRect>();
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.size = {0, 0};
  return o;
}

engine::Text* textOf(const engine::Ref<GameObject>& ref) {
  GameObject* o = ref.get();
  return o ? o->findComponent<engine::Text>() : nullptr;
}

void setButtonLook(GameObject& button, engine::Color color, const std::string& label = {}) {
  if (auto* img = button.findComponent<engine::Image>()) img->color = color;
  if (label.empty()) return;
  for (GameObject* c : button.children())
    if (auto* t = c->findComponent<engine::Text>()) t->text = label;
}

bool shown(const engine::Ref<GameObject>& ref) {
  GameObject* o = ref.get();
  return o && o->activeInHierarchy();
}

// Places `o` (anchored at its parent's bottom-left) centred on `screen` with `size`.
void placeAt(GameObject& o, const engine::UiBox& parentBox, Vec2 screen, Vec2 size) {
  auto* r = o.findComponent<engine::UiRect>();
  r->offset = {screen.x - parentBox.x, screen.y - parentBox.y};
  r->size = size;
}

double distance(const YardPoint& a, const YardPoint& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

void LevelEditor::reflect(engine::ClassBuilder<LevelEditor>& c) {
  c.field("plan", &LevelEditor::plan)
      .field("palette", &LevelEditor::palette)
      .field("title", &LevelEditor::title)
      .field("status", &LevelEditor::status)
      .field("timeText", &LevelEditor::timeText)
      .field("nameField", &LevelEditor::nameField)
      .field("snapButton", &LevelEditor::snapButton)
      .field("multiButton", &LevelEditor::multiButton)
      .field("checksPanel", &LevelEditor::checksPanel)
      .field("checksText", &LevelEditor::checksText)
      .field("leavePanel", &LevelEditor::leavePanel)
      .field("backScene", &LevelEditor::backScene)
      .operation("rotateLeft", &LevelEditor::rotateLeft)
      .operation("rotateRight", &LevelEditor::rotateRight)
      .operation("deleteSelected", &LevelEditor::deleteSelected)
      .operation("undo", &LevelEditor::undo)
      .operation("redo", &LevelEditor::redo)
      .operation("toggleSnap", &LevelEditor::toggleSnap)
      .operation("toggleMulti", &LevelEditor::toggleMulti)
      .operation("zoomIn", &LevelEditor::zoomIn)
      .operation("zoomOut", &LevelEditor::zoomOut)
      .operation("fitView", &LevelEditor::fitView)
      .operation("timeDown", &LevelEditor::timeDown)
      .operation("timeUp", &LevelEditor::timeUp)
      .operation("showChecks", &LevelEditor::showChecks)
      .operation("closeChecks", &LevelEditor::closeChecks)
      .operation("save", &LevelEditor::save)
      .operation("testDrive", &LevelEditor::testDrive)
      .operation("leave", &LevelEditor::leave)
      .operation("leaveSave", &LevelEditor::leaveSave)
      .operation("leaveDiscard", &LevelEditor::leaveDiscard)
      .operation("leaveCancel", &LevelEditor::leaveCancel);
}

EditorDocument& LevelEditor::doc() {
  return EditorSession::of(world()).document();
}

void LevelEditor::start() {
  engine::World& w = world();
  w.time().setTimeScale(1);
  if (EditorScreenFlags::testDriving) {
    EditorScreenFlags::testDriving = 0;
    CustomPlay& play = CustomPlay::of(w);
    play.end();
    if (const auto& r = play.lastResult())
      say("Test drive: parked in " + std::to_string(static_cast<int>(r->result.seconds)) +
          " s, " + std::to_string(r->result.stars) + " stars.");
    else
      say("Back from the test drive.");
  }
  buildPalette();
  if (GameObject* p = plan.get()) {
    // Drawn in this order: the yard, its grid, the pieces, the drag box.
    for (auto [ref, name] : {std::pair{&yardLayer_, "YardLayer"}, std::pair{&gridLayer_, "GridLayer"},
                              std::pair{&pieceLayer_, "Pieces"}, std::pair{&boxLayer_, "BoxLayer"}})
      *ref = engine::Ref<GameObject>(layer(w, *p, name));
  }
  if (GameObject* field = nameField.get())
    if (auto* entry = field->findComponent<TextEntry>()) {
      entry->setValue(doc().level().name);
      entry->changed = [this](const std::string& name) {
        if (name.empty() || name == doc().level().name) return;
        if (EditResult r = doc().setName(name); !r) say(r.error);
      };
    }
  refreshLabels();
}

void LevelEditor::buildPalette() {
  GameObject* holder = palette.get();
  if (!holder) return;
  engine::World& w = world();
  const float step = 47;
  for (size_t i = 0; i < kAllPieceKinds.size(); ++i) {
    const PieceKind kind = kAllPieceKinds[i];
    GameObject& b = w.createObject(std::string(pieceName(kind)), holder);
    auto& r = b.addComponent<engine::UiRect>();
    r.anchorMin = r.anchorMax = {0.5f, 1};
    r.offset = {0, -28 - step * static_cast<float>(i)};
    r.size = {176, 42};
    auto& img = b.addComponent<engine::Image>();
    img.color = kButton;
    img.shape = "rounded";
    img.cornerRadius = 10;
    b.addComponent<engine::Button>().pressed = [this, kind] {
      arm(armed_ == kind ? std::nullopt : std::optional<PieceKind>(kind));
    };
    GameObject& swatch = w.createObject("Swatch", &b);
    auto& sr = swatch.addComponent<engine::UiRect>();
    sr.anchorMin = sr.anchorMax = {0, 0.5f};
    sr.offset = {18, 0};
    sr.size = {18, 18};
    auto& si = swatch.addComponent<engine::Image>();
    si.color = lookOf(kind).color;
    si.color.a = 1;
    si.shape = kind == PieceKind::Cone ? "circle" : "rounded";
    si.cornerRadius = 4;
    GameObject& l = w.createObject("Label", &b);
    auto& lr = l.addComponent<engine::UiRect>();
    lr.anchorMin = {0, 0};
    lr.anchorMax = {1, 1};
    lr.offset = {16, 0};
    lr.size = {-36, 0};
    auto& t = l.addComponent<engine::Text>();
    t.text = lookOf(kind).label;
    t.fontSize = 18;
    t.bold = true;
    paletteButtons_.push_back(engine::Ref<GameObject>(b));
  }
}

void LevelEditor::arm(std::optional<PieceKind> kind) {
  armed_ = kind;
  for (size_t i = 0; i < paletteButtons_.size(); ++i)
    if (GameObject* b = paletteButtons_[i].get())
      setButtonLook(*b, armed_ == kAllPieceKinds[i] ? kArmed : kButton);
  if (armed_)
    say(std::string("Tap the yard to place: ") + lookOf(*armed_).label + ".");
}

void LevelEditor::say(const std::string& message) {
  if (engine::Text* t = textOf(status)) t->text = message;
}

void LevelEditor::afterButton() {
  // A script reads the labels right after a press, before the next frame redraws them.
  refreshLabels();
}

bool LevelEditor::typing() const {
  GameObject* field = nameField.get();
  if (!field || !field->activeInHierarchy()) return false;
  auto* entry = field->findComponent<TextEntry>();
  return entry && entry->focused();
}

void LevelEditor::update() {
  GameObject* p = plan.get();
  if (!p) return;
  planBox_ = engine::layoutBox(*p, engine::canvasSizeOf(*p));
  view_.viewportCentre = {planBox_.x + planBox_.w / 2, planBox_.y + planBox_.h / 2};
  if (!fitted_) {
    const CustomLevel& l = doc().level();
    view_.fit({static_cast<float>(metres(l.yardWidth)), static_cast<float>(metres(l.yardDepth))},
              {planBox_.w, planBox_.h});
    fitted_ = true;
  }
  const bool panelOpen = shown(checksPanel) || shown(leavePanel);
  if (!panelOpen) {
    handleKeys();
    handlePointers();
  }
  redraw();
  refreshLabels();
}

void LevelEditor::handleKeys() {
  const engine::InputState& in = world().input();
  if (in.wheel != 0) view_.zoomAbout(view_.viewportCentre, std::pow(1.15f, in.wheel));
  if (typing()) return;
  for (int key : in.keysPressed) {
    const bool ctrl = in.ctrlHeld;
    switch (key) {
      case SDL_SCANCODE_Z:
        if (ctrl) in.shiftHeld ? redo() : undo();
        break;
      case SDL_SCANCODE_Y:
        if (ctrl) redo();
        break;
      case SDL_SCANCODE_A:
        if (ctrl) doc().selectAll();
        break;
      case SDL_SCANCODE_S:
        if (ctrl) save();
        break;
      case SDL_SCANCODE_Q:
        rotateLeft();
        break;
      case SDL_SCANCODE_E:
      case SDL_SCANCODE_R:
        rotateRight();
        break;
      case SDL_SCANCODE_DELETE:
      case SDL_SCANCODE_BACKSPACE:
        deleteSelected();
        break;
      case SDL_SCANCODE_EQUALS:
      case SDL_SCANCODE_KP_PLUS:
        zoomIn();
        break;
      case SDL_SCANCODE_MINUS:
      case SDL_SCANCODE_KP_MINUS:
        zoomOut();
        break;
      case SDL_SCANCODE_LEFT:
      case SDL_SCANCODE_RIGHT:
      case SDL_SCANCODE_UP:
      case SDL_SCANCODE_DOWN: {
        const double step = metres(std::max(doc().gridStep(), 10));
        double dx = key == SDL_SCANCODE_LEFT ? -step : key == SDL_SCANCODE_RIGHT ? step : 0;
        double dz = key == SDL_SCANCODE_DOWN ? -step : key == SDL_SCANCODE_UP ? step : 0;
        if (!doc().selection().empty()) {
          if (EditResult r = doc().moveSelectionBy(dx, dz); !r) say(r.error);
        } else {
          view_.pan({static_cast<float>(-dx * 5 * view_.pixelsPerMetre),
                     static_cast<float>(-dz * 5 * view_.pixelsPerMetre)});
        }
        break;
      }
      default:
        break;
    }
  }
}

bool LevelEditor::planTakes(Vec2 point) {
  GameObject* p = plan.get();
  return p && planBox_.contains(point) &&
         engine::topmostAt(world(), *p, point, engine::canvasSizeOf(*p));
}

void LevelEditor::handlePointers() {
  const engine::InputState& in = world().input();
  if (world().suspended()) return;
  for (const engine::Pointer& p : in.pointers)
    if (p.pressed) pointerPressed(p);
  const engine::Pointer* first = nullptr;
  const engine::Pointer* second = nullptr;
  for (const engine::Pointer& p : in.pointers) {
    if (p.id == dragPointer_) first = &p;
    if (p.id == secondPointer_) second = &p;
  }
  if (drag_ == Drag::None) return;
  if (!first || (drag_ == Drag::TwoFingers && !second)) {
    finishDrag();
    return;
  }
  if (drag_ == Drag::TwoFingers) {
    const TwoFingerChange c =
        twoFingerChange(firstLast_, secondLast_, first->position, second->position);
    if (twoFingerTurns_) {
      if (int steps = turnSteps_.add(c.turnedDegrees); steps != 0)
        if (EditResult r = doc().rotateSelectionBy(steps); !r) say(r.error);
    } else {
      const Vec2 mid = (first->position + second->position) * 0.5f;
      view_.zoomAbout(mid, c.spreadFactor);
      view_.pan(c.midpointMoved);
    }
    firstLast_ = first->position;
    secondLast_ = second->position;
    if (!first->down || !second->down) finishDrag();
    return;
  }
  const Vec2 now = first->position;
  const Vec2 fromStart = now - dragStart_;
  // A few pixels of jitter are still a tap.
  if (std::hypot(fromStart.x, fromStart.y) > 6) dragMoved_ = true;
  switch (drag_) {
    case Drag::MovePieces:
      if (dragMoved_ && !doc().selection().empty()) {
        const Vec2 target = anchorStart_ + view_.toYard(now) - view_.toYard(dragStart_);
        const Piece& anchor = doc().level().pieces[*doc().selection().begin()];
        doc().moveSelectionBy(target.x - metres(anchor.x), target.y - metres(anchor.z));
      }
      break;
    case Drag::Pan:
      view_.pan(now - dragLast_);
      break;
    default:
      break;
  }
  dragLast_ = now;
  if (!first->down) finishDrag();
}

void LevelEditor::pointerPressed(const engine::Pointer& p) {
  // A second finger while one is held: a two-finger gesture, whatever the first was doing.
  if (drag_ != Drag::None && p.id != dragPointer_ && p.id != 0) {
    if (drag_ == Drag::MovePieces) doc().endGesture();
    const bool onSelected = pressedOnSelected_;
    drag_ = Drag::TwoFingers;
    secondPointer_ = p.id;
    firstLast_ = dragLast_;
    secondLast_ = p.position;
    twoFingerTurns_ = onSelected && !doc().selection().empty();
    turnSteps_.reset();
    if (twoFingerTurns_) doc().beginGesture();
    return;
  }
  if (drag_ != Drag::None || !planTakes(p.position)) return;
  const bool mouse = p.id == 0;
  const bool adding = world().input().shiftHeld || multi_;
  const Vec2 yard = view_.toYard(p.position);
  dragPointer_ = p.id;
  dragStart_ = dragLast_ = p.position;
  dragMoved_ = false;
  pressedOnSelected_ = false;
  pressedPiece_.reset();
  if (armed_) {
    const PieceKind kind = *armed_;
    EditResult r = doc().place(kind, yard.x, yard.y, 0);
    if (!r) {
      say(r.error);
    } else {
      if (r.piece) doc().select(*r.piece);
      say(std::string(lookOf(kind).label) + " placed. Drag it to move it, Q / E to turn it.");
    }
    if (!world().input().shiftHeld) arm(std::nullopt);
    drag_ = Drag::None;
    dragPointer_ = -1;
    return;
  }
  pressedPiece_ = doc().pieceAt(yard.x, yard.y);
  if (!pressedPiece_) {
    // A cone is a few pixels across when zoomed out: a press near its centre takes it.
    const auto& pieces = doc().level().pieces;
    for (size_t i = pieces.size(); i-- > 0;) {
      const Vec2 c = view_.toScreen(
          {static_cast<float>(metres(pieces[i].x)), static_cast<float>(metres(pieces[i].z))});
      if (std::hypot(c.x - p.position.x, c.y - p.position.y) <= 10) {
        pressedPiece_ = i;
        break;
      }
    }
  }
  if (pressedPiece_) {
    const bool wasSelected = doc().selection().count(*pressedPiece_) != 0;
    if (adding) {
      doc().toggleSelected(*pressedPiece_);
      drag_ = doc().selection().count(*pressedPiece_) ? Drag::MovePieces : Drag::None;
    } else {
      if (!wasSelected) doc().select(*pressedPiece_);
      drag_ = Drag::MovePieces;
    }
    pressedOnSelected_ = doc().selection().count(*pressedPiece_) != 0;
    if (drag_ == Drag::MovePieces) {
      const Piece& anchor = doc().level().pieces[*doc().selection().begin()];
      anchorStart_ = {static_cast<float>(metres(anchor.x)), static_cast<float>(metres(anchor.z))};
      doc().beginGesture();
    }
  } else {
    drag_ = mouse ? Drag::Box : Drag::Pan;
  }
  if (drag_ == Drag::None) dragPointer_ = -1;
}

void LevelEditor::finishDrag() {
  if (drag_ == Drag::MovePieces || (drag_ == Drag::TwoFingers && twoFingerTurns_))
    doc().endGesture();
  const bool adding = world().input().shiftHeld || multi_;
  if (drag_ == Drag::Box) {
    if (dragMoved_) {
      const YardBox box = yardBoxBetween(view_, dragStart_, dragLast_);
      doc().selectInRect(box.min.x, box.min.y, box.max.x, box.max.y, adding);
      say(std::to_string(doc().selection().size()) + " selected.");
    } else if (!adding) {
      doc().clearSelection();
    }
  }
  if (drag_ == Drag::Pan && !dragMoved_ && !adding) doc().clearSelection();
  drag_ = Drag::None;
  dragPointer_ = secondPointer_ = -1;
}

void LevelEditor::redraw() {
  GameObject* p = plan.get();
  if (!p || !pieceLayer_.get()) return;
  engine::World& w = world();
  const EditorDocument& d = doc();
  const bool viewChanged = !drawnOnce_ || view_.centre != drawnView_.centre ||
                           view_.pixelsPerMetre != drawnView_.pixelsPerMetre ||
                           view_.viewportCentre != drawnView_.viewportCentre;
  const bool boxShown = drag_ == Drag::Box && dragMoved_;
  if (!viewChanged && d.revision() == drawnRevision_ && !boxShown &&
      !(boxObject_.get() && boxObject_.get()->activeSelf()))
    return;
  drawnOnce_ = true;
  drawnView_ = view_;
  drawnRevision_ = d.revision();
  const CustomLevel& level = d.level();
  const float ppm = view_.pixelsPerMetre;

  // The yard: its ground, then the grid over it.
  if (!yardObject_.get()) {
    GameObject& y = uiChild(w, *yardLayer_.get(), "Yard");
    auto& img = y.addComponent<engine::Image>();
    img.color = {0.27f, 0.29f, 0.31f, 1};
    yardObject_ = engine::Ref<GameObject>(y);
  }
  const Vec2 yardSize{static_cast<float>(metres(level.yardWidth)),
                      static_cast<float>(metres(level.yardDepth))};
  placeAt(*yardObject_.get(), planBox_, view_.toScreen({0, 0}), yardSize * ppm);

  // Grid lines every metre when close, every 5 m otherwise; every 10th metre brighter.
  const float spacing = ppm >= 14 ? 1.0f : 5.0f;
  std::vector<std::pair<bool, float>> lines;  // vertical?, position in metres
  for (float x = -yardSize.x / 2; x <= yardSize.x / 2 + 1e-3f; x += spacing) lines.push_back({true, x});
  for (float z = -yardSize.y / 2; z <= yardSize.y / 2 + 1e-3f; z += spacing) lines.push_back({false, z});
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i >= gridObjects_.size()) {
      GameObject& g = uiChild(w, *gridLayer_.get(), "Grid" + std::to_string(i + 1));
      g.addComponent<engine::Image>();
      gridObjects_.push_back(engine::Ref<GameObject>(g));
    }
    GameObject& g = *gridObjects_[i].get();
    g.setActive(true);
    const auto [vertical, at] = lines[i];
    const bool major = std::fmod(std::fabs(at + (vertical ? yardSize.x : yardSize.y) / 2), 10.0f) < 1e-3f;
    g.findComponent<engine::Image>()->color = major ? engine::Color{1, 1, 1, 0.22f}
                                                    : engine::Color{1, 1, 1, 0.09f};
    if (vertical)
      placeAt(g, planBox_, view_.toScreen({at, 0}), {major ? 2.0f : 1.0f, yardSize.y * ppm});
    else
      placeAt(g, planBox_, view_.toScreen({0, at}), {yardSize.x * ppm, major ? 2.0f : 1.0f});
  }
  for (size_t i = lines.size(); i < gridObjects_.size(); ++i)
    if (GameObject* g = gridObjects_[i].get()) g->setActive(false);

  // The pieces, in order (later ones drawn over earlier ones, as pieceAt picks them): each
  // rectangle of a footprint, outlined when selected or when a check names it.
  std::vector<bool> problem(level.pieces.size(), false);
  for (const LevelProblem& lp : checkLevel(level))
    if (lp.piece && *lp.piece < problem.size()) problem[*lp.piece] = true;
  size_t used = 0;
  // Objects are reused from frame to frame; each is named after what it shows ("Piece3" is
  // piece 3's first rectangle, "Piece3.2" its second, "Outline3", "Heading1").
  auto slot = [&](const std::string& name) -> GameObject& {
    if (used >= pieceObjects_.size()) {
      GameObject& o = uiChild(w, *pieceLayer_.get(), name);
      o.addComponent<engine::Image>();
      GameObject& label = w.createObject("Label", &o);
      auto& lr = label.addComponent<engine::UiRect>();
      lr.anchorMin = {0, 0};
      lr.anchorMax = {1, 1};
      lr.size = {0, 0};
      label.addComponent<engine::Text>().bold = true;
      pieceObjects_.push_back(engine::Ref<GameObject>(o));
    }
    GameObject& o = *pieceObjects_[used++].get();
    o.setActive(true);
    o.setName(name);
    return o;
  };
  auto label = [](GameObject& o, const std::string& text, float size) {
    for (GameObject* c : o.children())
      if (auto* t = c->findComponent<engine::Text>()) {
        t->text = text;
        t->fontSize = size;
        t->color = {0.05f, 0.07f, 0.12f, 1};
      }
  };
  for (size_t i = 0; i < level.pieces.size(); ++i) {
    const Piece& piece = level.pieces[i];
    const PieceLook look = lookOf(piece.kind);
    const bool selected = d.selection().count(i) != 0;
    const std::string number = std::to_string(i + 1);
    size_t part = 0;
    for (const auto& rect : pieceFootprint(piece)) {
      const std::string suffix = number + (part++ ? "." + std::to_string(part) : "");
      YardPoint centre{};
      for (const YardPoint& c : rect) centre.x += c.x / 4, centre.z += c.z / 4;
      const float wide = static_cast<float>(metres(static_cast<int32_t>(distance(rect[0], rect[1]))));
      const float deep = static_cast<float>(metres(static_cast<int32_t>(distance(rect[1], rect[2]))));
      const Vec2 at = view_.toScreen({static_cast<float>(centre.x / 100), static_cast<float>(centre.z / 100)});
      // The bay is drawn as painted lines round its green; a selection or a problem outlines
      // the piece in its colour.
      if (selected || problem[i] || piece.kind == PieceKind::Bay) {
        GameObject& outline = slot("Outline" + suffix);
        auto* img = outline.findComponent<engine::Image>();
        img->color = problem[i] ? kProblem : selected ? kSelected : engine::Color{0.9f, 0.95f, 0.9f, 0.8f};
        img->shape = "";
        img->rotation = static_cast<float>(piece.angle);
        label(outline, "", 1);
        const float least = piece.kind == PieceKind::Cone ? 8.0f : 3.0f;
        const float rim = selected || problem[i] ? 8.0f : 4.0f;
        placeAt(outline, planBox_, at,
                {std::max(wide * ppm, least) + rim, std::max(deep * ppm, least) + rim});
      }
      GameObject& o = slot("Piece" + suffix);
      auto* img = o.findComponent<engine::Image>();
      img->color = look.color;
      img->shape = piece.kind == PieceKind::Cone ? "circle" : "";
      img->rotation = static_cast<float>(piece.angle);
      // Small pieces keep a size a finger and an eye can find when zoomed out.
      const float least = piece.kind == PieceKind::Cone ? 8.0f : 3.0f;
      placeAt(o, planBox_, at, {std::max(wide * ppm, least), std::max(deep * ppm, least)});
      // The number scripts and the console use (1-based), where there is room for it.
      const float room = std::min(wide, deep) * ppm;
      label(o, room >= 14 ? number : "", std::clamp(room * 0.5f, 10.0f, 22.0f));
    }
    if (piece.kind == PieceKind::Start) {
      GameObject& arrow = slot("Heading" + number);
      auto* img = arrow.findComponent<engine::Image>();
      img->color = {1, 1, 1, 1};
      img->shape = "arrow-up";
      img->rotation = static_cast<float>(piece.angle);
      label(arrow, "", 1);
      placeAt(arrow, planBox_,
              view_.toScreen({static_cast<float>(metres(piece.x)), static_cast<float>(metres(piece.z))}),
              {std::max(2.0f * ppm, 12.0f), std::max(2.0f * ppm, 12.0f)});
    }
  }
  for (size_t i = used; i < pieceObjects_.size(); ++i)
    if (GameObject* o = pieceObjects_[i].get()) {
      o->setActive(false);
      o->setName("Unused");
    }

  // The drag box, over everything.
  if (!boxObject_.get()) {
    GameObject& b = uiChild(w, *boxLayer_.get(), "SelectBox");
    b.addComponent<engine::Image>().color = {1.0f, 0.84f, 0.31f, 0.25f};
    boxObject_ = engine::Ref<GameObject>(b);
  }
  GameObject& box = *boxObject_.get();
  box.setActive(boxShown);
  if (boxShown) {
    const Vec2 a = dragStart_, b = dragLast_;
    placeAt(box, planBox_, (a + b) * 0.5f, {std::fabs(a.x - b.x), std::fabs(a.y - b.y)});
  }
}

void LevelEditor::refreshLabels() {
  const EditorDocument& d = doc();
  if (engine::Text* t = textOf(title))
    t->text = d.level().name + (d.modified() ? "  (not saved)" : "");
  if (engine::Text* t = textOf(timeText)) t->text = std::to_string(d.level().timeLimit) + " s";
  if (GameObject* b = snapButton.get()) setButtonLook(*b, d.snapping() ? kArmed : kButton);
  if (GameObject* b = multiButton.get()) setButtonLook(*b, multi_ ? kArmed : kButton);
  if (GameObject* field = nameField.get())
    if (auto* entry = field->findComponent<TextEntry>(); entry && !entry->focused() &&
                                                      entry->value() != d.level().name)
      entry->setValue(d.level().name);
}

void LevelEditor::rotateLeft() {
  if (doc().selection().empty()) return say("Select a piece to turn it.");
  if (EditResult r = doc().rotateSelectionBy(-1); !r) say(r.error);
}

void LevelEditor::rotateRight() {
  if (doc().selection().empty()) return say("Select a piece to turn it.");
  if (EditResult r = doc().rotateSelectionBy(1); !r) say(r.error);
}

void LevelEditor::deleteSelected() {
  if (doc().selection().empty()) return say("Select a piece to delete it.");
  const size_t n = doc().selection().size();
  if (EditResult r = doc().removeSelection(); !r)
    say(r.error);
  else
    say(n == 1 ? "Piece deleted." : std::to_string(n) + " pieces deleted.");
}

void LevelEditor::undo() {
  say(doc().undo() ? "Undone." : "Nothing to undo.");
  afterButton();
}

void LevelEditor::redo() {
  say(doc().redo() ? "Redone." : "Nothing to redo.");
  afterButton();
}

void LevelEditor::toggleSnap() {
  doc().setSnapping(!doc().snapping());
  say(doc().snapping() ? "Snapping to the grid." : "Snapping off.");
  afterButton();
}

void LevelEditor::toggleMulti() {
  multi_ = !multi_;
  say(multi_ ? "Taps add pieces to the selection." : "Taps select one piece.");
  afterButton();
}

void LevelEditor::zoomIn() {
  view_.zoomAbout(view_.viewportCentre, 1.25f);
}

void LevelEditor::zoomOut() {
  view_.zoomAbout(view_.viewportCentre, 0.8f);
}

void LevelEditor::fitView() {
  fitted_ = false;
}

void LevelEditor::timeDown() {
  const int32_t t = doc().level().timeLimit;
  if (EditResult r = doc().setTimeLimit(std::max(kMinTimeLimit, t - (t > 120 ? 10 : 5))); !r)
    say(r.error);
  afterButton();
}

void LevelEditor::timeUp() {
  const int32_t t = doc().level().timeLimit;
  if (EditResult r = doc().setTimeLimit(std::min(kMaxTimeLimit, t + (t >= 120 ? 10 : 5))); !r)
    say(r.error);
  afterButton();
}

void LevelEditor::showChecks() {
  const std::vector<LevelProblem> problems = checkLevel(doc().level());
  std::string text;
  if (problems.empty()) text = "All checks pass: the level can be saved, shared and played.";
  for (const LevelProblem& p : problems) {
    text += (text.empty() ? "" : "\n") + std::string("- ") + p.message;
    if (p.piece) text += " (piece " + std::to_string(*p.piece + 1) + ")";
  }
  if (engine::Text* t = textOf(checksText)) t->text = text;
  if (GameObject* panel = checksPanel.get()) panel->setActive(true);
}

void LevelEditor::closeChecks() {
  if (GameObject* panel = checksPanel.get()) panel->setActive(false);
}

void LevelEditor::save() {
  EditorDocument& d = doc();
  const std::vector<LevelProblem> problems = checkLevel(d.level());
  if (!problems.empty()) {
    showChecks();
    say("Not saved yet: " + problems.front().message);
    return;
  }
  LevelLibrary& library = LevelLibrary::of(world());
  std::string id = d.id();
  if (id.empty()) id = library.freeIdFor(d.level().name);
  if (std::string error = library.save(id, d.level()); !error.empty()) {
    say("Not saved: " + error);
    return;
  }
  d.setId(id);
  d.markSaved();
  say("Saved as " + id + ".");
  afterButton();
}

void LevelEditor::testDrive() {
  engine::World& w = world();
  CustomPlay& play = CustomPlay::of(w);
  if (std::string problem = playCustomLevel(w, "", doc().level()); !problem.empty()) {
    showChecks();
    say("Cannot drive it yet: " + problem);
    return;
  }
  play.setReturnScene(kEditorScene);
  EditorScreenFlags::testDriving = 1;
}

void LevelEditor::leave() {
  if (doc().modified()) {
    if (GameObject* panel = leavePanel.get()) panel->setActive(true);
    return;
  }
  goBack();
}

void LevelEditor::leaveSave() {
  save();
  if (doc().modified()) {
    // The checks failed: the question closes and the checks panel says why.
    if (GameObject* panel = leavePanel.get()) panel->setActive(false);
    return;
  }
  goBack();
}

void LevelEditor::leaveDiscard() {
  goBack();
}

void LevelEditor::leaveCancel() {
  if (GameObject* panel = leavePanel.get()) panel->setActive(false);
}

void LevelEditor::goBack() {
  // The next level opened starts fresh.
  EditorSession::of(world()).open(EditorDocument());
  EditorScreenFlags::showMyLevels = 1;
  world().loadScene(backScene);
}

}  // namespace game
