#include "game/hud/parking_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/keep_clear.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/follow_camera.h"
#include "game/mechanics/parking_bay.h"

namespace game {
namespace {

engine::GameObject* carOf(const engine::Ref<engine::GameObject>& camera) {
  engine::GameObject* cam = camera.get();
  if (!cam) return nullptr;
  auto* follow = cam->findComponent<engine::FollowCamera>();
  return follow ? follow->target.get() : nullptr;
}

// Anchors the piece at a point of the view; its offset is cleared, for the HUD fit to set.
void placeAt(engine::GameObject& ui, engine::Vec2 ndc) {
  auto* rect = ui.findComponent<engine::UiRect>();
  if (!rect) return;
  const engine::Vec2 anchor{(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f};
  rect->anchorMin = anchor;
  rect->anchorMax = anchor;
  rect->offset = {0, 0};
}

// Drawn now: shown, with a picture or some words on it (an empty message takes no room).
bool drawnNow(const engine::GameObject& o) {
  if (!o.activeInHierarchy()) return false;
  if (const auto* image = o.findComponent<engine::Image>(); image && image->isActiveAndEnabled())
    return true;
  const auto* text = o.findComponent<engine::Text>();
  return text && text->isActiveAndEnabled() && !text->text.empty();
}

void show(const engine::Ref<engine::GameObject>& o, bool shown) {
  if (engine::GameObject* g = o.get(); g && g->activeSelf() != shown) g->setActive(shown);
}

}  // namespace

// --- CornerIndicator ---

void CornerIndicator::reflect(engine::ClassBuilder<CornerIndicator>& c) {
  c.field("corners", &CornerIndicator::corners)
      .field("offColor", &CornerIndicator::offColor)
      .field("onColor", &CornerIndicator::onColor);
}

void CornerIndicator::update() {
  const auto reached = cornersReached();
  for (size_t i = 0; i < corners.size() && i < reached.size(); ++i) {
    engine::GameObject* o = corners[i].get();
    if (!o) continue;
    if (auto* image = o->findComponent<engine::Image>())
      image->color = reached[i] ? onColor : offColor;
  }
}

// --- BayIndicator ---

void BayIndicator::reflect(engine::ClassBuilder<BayIndicator>& c) {
  c.field("camera", &BayIndicator::camera)
      .field("marker", &BayIndicator::marker)
      .field("edgeArrow", &BayIndicator::edgeArrow)
      .field("markerHeight", &BayIndicator::markerHeight)
      .field("hideWithin", &BayIndicator::hideWithin)
      .field("edgeInset", &BayIndicator::edgeInset)
      .field("topLimit", &BayIndicator::topLimit)
      .field("keepClearOf", &BayIndicator::keepClearOf);
}

void BayIndicator::moveClearOfHud(engine::GameObject& piece) {
  auto* rect = piece.findComponent<engine::UiRect>();
  if (!rect) return;
  const engine::Vec2 canvas = engine::canvasSizeOf(piece);
  std::vector<engine::UiBox>& hud = hudBoxes_;
  hud.clear();
  for (const engine::Ref<engine::GameObject>& ref : keepClearOf)
    if (const engine::GameObject* o = ref.get(); o && drawnNow(*o))
      hud.push_back(engine::layoutBox(*o, canvas));
  const engine::ClearFit fit =
      engine::fitClear(engine::layoutBox(piece, canvas), hud, {0, 0, canvas.x, canvas.y}, 6);
  rect->offset = rect->offset + fit.shift;
}

void BayIndicator::lateUpdate() {
  showing_ = Showing::Nothing;
  ParkingBay* bay = ParkingBay::shown(world());
  engine::GameObject* cam = camera.get();
  const engine::Camera* lens = cam ? cam->findComponent<engine::Camera>() : nullptr;
  engine::GameObject* car = carOf(camera);
  const bool atBay = bay && car &&
                     engine::length(car->position() - bay->centre() -
                                    engine::Vec3::up() * car->position().y) <= hideWithin;
  if (bay && lens && car && !atBay) {
    const engine::Vec3 point = bay->centre() + engine::Vec3::up() * markerHeight;
    const auto p = lens->project(point);
    const bool onScreen =
        p.inFront && std::fabs(p.ndc.x) <= 1 && p.ndc.y <= 1 && p.ndc.y >= -1;
    if (onScreen) {
      showing_ = Showing::Marker;
      if (engine::GameObject* m = marker.get()) {
        placeAt(*m, p.ndc);
        moveClearOfHud(*m);
      }
    } else {
      // Behind the camera the projection is mirrored through the centre; undo that.
      engine::Vec2 d = p.inFront ? p.ndc : engine::Vec2{-p.ndc.x, -p.ndc.y};
      if (!p.inFront && std::fabs(d.x) < 1e-3f && std::fabs(d.y) < 1e-3f) d = {0, -1};
      const float reach = std::max(std::fabs(d.x), std::fabs(d.y));
      const float keep = 1 - edgeInset;
      engine::Vec2 at{d.x / reach * keep, d.y / reach * keep};
      at.y = std::min(at.y, topLimit);
      showing_ = Showing::EdgeArrow;
      if (engine::GameObject* arrow = edgeArrow.get()) {
        placeAt(*arrow, at);
        moveClearOfHud(*arrow);
        if (auto* image = arrow->findComponent<engine::Image>())
          image->rotation = std::atan2(d.x * lens->aspect, d.y) * engine::kRadToDeg;
      }
    }
  }
  show(marker, showing_ == Showing::Marker);
  show(edgeArrow, showing_ == Showing::EdgeArrow);
}

// --- AlignmentReadout ---

void AlignmentReadout::reflect(engine::ClassBuilder<AlignmentReadout>& c) {
  c.field("camera", &AlignmentReadout::camera)
      .field("label", &AlignmentReadout::label)
      .field("showWithin", &AlignmentReadout::showWithin)
      .field("goodAngle", &AlignmentReadout::goodAngle)
      .field("goodAcross", &AlignmentReadout::goodAcross);
}

std::string AlignmentReadout::describe(float angleDegrees, float acrossMetres) {
  char line[64];
  std::snprintf(line, sizeof line, "ANGLE %.0f deg   OFF CENTRE %.2f m", std::fabs(angleDegrees),
                std::fabs(acrossMetres));
  return line;
}

void AlignmentReadout::update() {
  engine::GameObject* out = label.get();
  if (!out) return;
  auto* text = out->findComponent<engine::Text>();
  if (!text) return;
  ParkingBay* bay = ParkingBay::shown(world());
  engine::GameObject* car = carOf(camera);
  if (!bay || !car) {
    text->text.clear();
    return;
  }
  const BayAlignment a = bay->alignmentOf(*car);
  if (a.offset > showWithin) {
    text->text.clear();
    return;
  }
  text->text = describe(a.angle, a.across);
  const bool good = a.angle <= goodAngle && std::fabs(a.across) <= goodAcross;
  text->color = good ? engine::Color{0.35f, 0.92f, 0.5f, 1} : engine::Color{1, 0.8f, 0.3f, 1};
}

}  // namespace game
