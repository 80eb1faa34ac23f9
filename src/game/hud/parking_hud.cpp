/*
 * Turns the state of the parking into UI changes each frame: corner colours, a marker or an edge
 * arrow, and a line of text. The indicator for the bay works in lateUpdate: it projects a point
 * above the bay through the camera, picks marker or arrow, anchors that piece, shifts it off the
 * other HUD pieces and finally switches the two objects on or off. Both it and the readout reach
 * the car through the follow camera's target, and show nothing without a bay or a car.
 */
#include "game/hud/parking_hud.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/core/same_bits.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/keep_clear.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/follow_camera.h"
#include "game/mechanics/parking_bay.h"

namespace game {
namespace {

// Anchors a piece at a point of the view; its offset is cleared, for the HUD fit to set.
void placeAt(engine::UiRect& rect, engine::Vec2 ndc) {
  // View coordinates run from -1 to 1 and anchors from 0 to 1, so an x of 0.5 becomes 0.75.
  const engine::Vec2 anchor{(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f};
  rect.anchorMin = anchor;
  rect.anchorMax = anchor;
  rect.offset = {0, 0};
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
  // Lookups pair with corners by index, so the two lists must have the same length before the
  // loop.
  if (images_.size() != corners.size()) images_.resize(corners.size());
  for (size_t i = 0; i < corners.size() && i < reached.size(); ++i)
    if (engine::Image* image = images_[i].of(corners[i], world()))
      image->color = reached[i] ? onColor : offColor;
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

// hud_ holds raw pointers, good only while the world's structure and the referenced ids stay the
// same; a change in either rebuilds the whole list.
void BayIndicator::lookUpHud() {
  const uint64_t version = world().structureVersion();
  bool same = version == lookedUpAt_ && hudIds_.size() == keepClearOf.size();
  for (size_t i = 0; same && i < keepClearOf.size(); ++i) same = hudIds_[i] == keepClearOf[i].id();
  if (same) return;
  lookedUpAt_ = version;
  // pieceChain_ holds raw pointers from the same structure, so it is marked stale along with them.
  chainOf_ = nullptr;
  hudIds_.resize(keepClearOf.size());
  hud_.resize(keepClearOf.size());
  for (size_t i = 0; i < keepClearOf.size(); ++i) {
    hudIds_[i] = keepClearOf[i].id();
    HudPiece& piece = hud_[i];
    piece.object = keepClearOf[i].get();
    piece.image = piece.object ? piece.object->findComponent<engine::Image>() : nullptr;
    piece.text = piece.object ? piece.object->findComponent<engine::Text>() : nullptr;
    piece.chain.clear();
    if (piece.object) engine::layoutChainOf(*piece.object, piece.chain);
  }
}

void BayIndicator::moveClearOfHud(engine::GameObject& piece, engine::UiRect& rect,
                                  engine::ClearFitter& fitter) {
  // Must come before the chainOf_ test, since it may clear chainOf_ and so force the piece's own
  // chain to be gathered again.
  lookUpHud();
  if (chainOf_ != &piece) {
    chainOf_ = &piece;
    engine::layoutChainOf(piece, pieceChain_);
  }
  const engine::Vec2 canvas = engine::canvasSizeOf(piece);
  std::vector<engine::UiBox>& boxes = hudBoxes_;
  boxes.clear();
  for (HudPiece& p : hud_) {
    // Drawn now: shown, with a picture or some words on it (an empty message takes no room).
    if (!p.object || !p.object->activeInHierarchy()) continue;
    const bool drawn = (p.image && p.image->isActiveAndEnabled()) ||
                       (p.text && p.text->isActiveAndEnabled() && !p.text->text.empty());
    if (drawn) boxes.push_back(p.layout.of(p.chain, canvas));
  }
  const engine::UiBox box = engine::layOutChain(pieceChain_, canvas);
  const engine::ClearFit fit = fitter.fit(box, boxes, {0, 0, canvas.x, canvas.y}, 6);
  // The shift adds to an offset that placeAt has just zeroed; without that, shifts would pile up
  // from frame to frame.
  rect.offset = rect.offset + fit.shift;
}

void BayIndicator::lateUpdate() {
  showing_ = Showing::Nothing;
  ParkingBay* bay = ParkingBay::shown(world());
  const engine::Camera* lens = lens_.of(camera, world());
  const engine::FollowCamera* follow = follow_.of(camera, world());
  engine::GameObject* car = follow ? follow->target.get() : nullptr;
  const bool atBay = bay && car &&
                     engine::length(car->position() - bay->centre() -
                                    engine::Vec3::up() * car->position().y) <= hideWithin;
  if (bay && lens && car && !atBay) {
    const engine::Vec3 point = bay->centre() + engine::Vec3::up() * markerHeight;
    const auto p = lens->project(point);
    const bool onScreen = p.inFront && std::fabs(p.ndc.x) <= 1 && p.ndc.y <= 1 && p.ndc.y >= -1;
    if (onScreen) {
      showing_ = Showing::Marker;
      if (engine::UiRect* rect = markerRect_.of(marker, world())) {
        placeAt(*rect, p.ndc);
        moveClearOfHud(*markerRect_.object(), *rect, markerFit_);
      }
    } else {
      // Behind the camera the projection is mirrored through the centre; undo that.
      engine::Vec2 d = p.inFront ? p.ndc : engine::Vec2{-p.ndc.x, -p.ndc.y};
      // A bay almost straight behind gives no usable direction, and dividing by its tiny reach
      // would make the arrow jump about, so it goes to the bottom.
      if (!p.inFront && std::fabs(d.x) < 1e-3f && std::fabs(d.y) < 1e-3f) d = {0, -1};
      // Dividing by the larger component pushes the point out to the view's edge: (3, 1.5) has
      // reach 3 and, with an edgeInset of 0.1, lands at (0.9, 0.45). reach cannot be 0: in front,
      // an off-screen point has a component beyond 1, and behind, the near-zero case was replaced
      // above.
      const float reach = std::max(std::fabs(d.x), std::fabs(d.y));
      const float keep = 1 - edgeInset;
      engine::Vec2 at{d.x / reach * keep, d.y / reach * keep};
      at.y = std::min(at.y, topLimit);
      showing_ = Showing::EdgeArrow;
      if (edgeArrow.get()) {
        if (engine::UiRect* rect = arrowRect_.of(edgeArrow, world())) {
          placeAt(*rect, at);
          moveClearOfHud(*arrowRect_.object(), *rect, arrowFit_);
        }
        // The angle is measured from straight up, so (0, 1) gives 0 and (1, 0) gives 90. x is
        // scaled by the aspect because view coordinates squeeze the wider axis. It uses d rather
        // than the placed point, so topLimit and the HUD shift do not change where the arrow
        // points.
        if (engine::Image* image = arrowImage_.of(edgeArrow, world()))
          image->rotation = std::atan2(d.x * lens->aspect, d.y) * engine::kRadToDeg;
      }
    }
  }
  // Runs on each pass, so a piece no longer chosen is hidden, and a chosen one is already in place
  // when it appears.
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
#if defined(__cpp_lib_to_chars)
  // "ANGLE %.0f deg   OFF CENTRE %.2f m" as printf writes it (to_chars rounds the same way), a
  // good deal faster: the line changes in most frames near the bay.
  // Room for the longest floats written out in full (39 digits and the decimals).
  char line[160];
  char* at = line;
  char* const end = line + sizeof line;
  // put does not check for room: the longest line is 26 fixed characters plus 39 and 42 for the
  // numbers, 107 in all, and longer wording must still fit in the 160.
  const auto put = [&](std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  put("ANGLE ");
  // Signs are dropped, so -3.6 and -0.254 read "ANGLE 4 deg   OFF CENTRE 0.25 m".
  at = std::to_chars(at, end, std::fabs(angleDegrees), std::chars_format::fixed, 0).ptr;
  put(" deg   OFF CENTRE ");
  at = std::to_chars(at, end, std::fabs(acrossMetres), std::chars_format::fixed, 2).ptr;
  put(" m");
  return std::string(line, at);
#else
  // A C++ library without to_chars for floats (the browser build's).
  char line[160];
  std::snprintf(line, sizeof line, "ANGLE %.0f deg   OFF CENTRE %.2f m", std::fabs(angleDegrees),
                std::fabs(acrossMetres));
  return line;
#endif
}

void AlignmentReadout::update() {
  engine::Text* text = label_.of(label, world());
  if (!text) return;
  ParkingBay* bay = ParkingBay::shown(world());
  const engine::FollowCamera* follow = follow_.of(camera, world());
  engine::GameObject* car = follow ? follow->target.get() : nullptr;
  if (!bay || !car) {
    text->text.clear();
    return;
  }
  // Far from the bay the line stays empty, which the distance alone says.
  if (bay->groundDistanceTo(*car) > showWithin) {
    text->text.clear();
    return;
  }
  const BayAlignment a = bay->alignmentOf(*car);
  // The line is written afresh only when what it says could have changed.
  if (!lineKnown_ || !engine::sameBits(a.angle, lineAngle_) ||
      !engine::sameBits(a.across, lineAcross_)) {
    line_ = describe(a.angle, a.across);
    lineAngle_ = a.angle;
    lineAcross_ = a.across;
    // Needed because the remembered values start at 0: a car first seen at exactly 0 and 0 would
    // otherwise match them and leave line_ empty.
    lineKnown_ = true;
  }
  // Compared on its own, since the label is cleared while the car is far away but line_ is kept;
  // coming back with the same alignment must still restore the text.
  if (text->text != line_) text->text = line_;
  // Both limits must hold: 3 degrees with -0.2 m across is green by default, 3 degrees with 0.3 m
  // is not.
  const bool good = a.angle <= goodAngle && std::fabs(a.across) <= goodAcross;
  text->color = good ? engine::Color{0.35f, 0.92f, 0.5f, 1} : engine::Color{1, 0.8f, 0.3f, 1};
}

}  // namespace game
