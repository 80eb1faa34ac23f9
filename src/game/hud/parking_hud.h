// The driving screen's pieces that show the player where the bay is and how the parking goes.
// Each is a component of a HUD prefab (data/prefabs/hud_*.json) and only reads game state: the
// shown ParkingBay, the corner flags and the follow camera's target. None changes an outcome.
#pragma once

#include <string>
#include <vector>

#include "engine/core/cached_lookup.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/keep_clear.h"
#include "engine/ui/ui.h"

namespace engine {
class Camera;
class FollowCamera;
}  // namespace engine

namespace game {

// Four squares laid out as the bay seen from its entrance (P1 bottom left .. P4 top right);
// each turns `onColor` once its corner has been reached.
class CornerIndicator : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> corners;  // P1..P4, each with an Image
  engine::Color offColor{0.35f, 0.38f, 0.42f, 0.9f};
  engine::Color onColor{0.24f, 0.88f, 0.42f, 1};
  static void reflect(engine::ClassBuilder<CornerIndicator>& c);

 private:
  void update() override;
  std::vector<engine::CachedLookup<engine::Image>> images_;  // by corner
};

// A marker over the bay, drawn over the 3D view so obstacles never hide it, and an arrow at the
// screen's edge pointing towards the bay while it is out of view.
class BayIndicator : public engine::Component {
 public:
  engine::Ref<engine::GameObject> camera;     // carries the Camera and the FollowCamera
  engine::Ref<engine::GameObject> marker;     // UI object placed over the bay
  engine::Ref<engine::GameObject> edgeArrow;  // UI object with an upward arrow Image
  float markerHeight = 2.6f;                  // metres above the bay's centre the marker points at
  float hideWithin = 4.5f;  // metres: both go once the car is this close to the bay's centre
  float edgeInset = 0.1f;   // fraction of the half view kept between the arrow and the edge
  float topLimit = 0.62f;   // highest the arrow goes (-1..1), clear of the top HUD and banners
  // HUD pieces the marker and the arrow move off rather than cover (the timer, the parking bar
  // and its message, ...): the shortest move that clears those shown now.
  std::vector<engine::Ref<engine::GameObject>> keepClearOf;
  static void reflect(engine::ClassBuilder<BayIndicator>& c);

  // What the indicator shows this frame, for the console and tests.
  enum class Showing { Nothing, Marker, EdgeArrow };
  Showing showing() const { return showing_; }

 private:
  // After the camera has moved (the camera object comes first in the scene).
  void lateUpdate() override;
  void moveClearOfHud(engine::GameObject& piece, engine::UiRect& rect, engine::ClearFitter& fitter);
  // Looks again, when the world's structure or the references have changed since, for what
  // the HUD pieces are laid out and drawn with.
  void lookUpHud();
  Showing showing_ = Showing::Nothing;
  engine::CachedLookup<engine::Camera> lens_;
  engine::CachedLookup<engine::FollowCamera> follow_;
  engine::CachedLookup<engine::UiRect> markerRect_, arrowRect_;
  engine::CachedLookup<engine::Image> arrowImage_;

  // A piece of the HUD to keep clear of, with what its box and whether it is drawn are read
  // from; good while the world's structure stays as it was when they were looked up.
  struct HudPiece {
    const engine::GameObject* object = nullptr;  // none when the reference is empty or dead
    const engine::Image* image = nullptr;
    const engine::Text* text = nullptr;
    std::vector<const engine::UiRect*> chain;  // engine::layoutChainOf
    engine::KeptLayout layout;
  };
  std::vector<HudPiece> hud_;
  std::vector<engine::ObjectId> hudIds_;           // keepClearOf's as hud_ was looked up
  std::vector<const engine::UiRect*> pieceChain_;  // the marker's or the arrow's
  const engine::GameObject* chainOf_ = nullptr;    // whose pieceChain_ is
  uint64_t lookedUpAt_ = ~uint64_t{0};             // the structureVersion() they are from

  std::vector<engine::UiBox> hudBoxes_;  // moveClearOfHud's, kept to spare an allocation a frame
  engine::ClearFitter markerFit_, arrowFit_;
};

// A line saying how straight and centred the car stands, shown while it is near the bay.
class AlignmentReadout : public engine::Component {
 public:
  engine::Ref<engine::GameObject> camera;  // the follow camera's object, for its target car
  engine::Ref<engine::GameObject> label;   // a Text
  float showWithin = 9;                    // metres from the bay's centre
  float goodAngle = 4;                     // degrees: up to this the line is green
  float goodAcross = 0.25f;  // metres off the centre line: up to this the line is green
  static void reflect(engine::ClassBuilder<AlignmentReadout>& c);

  // The line for an alignment, e.g. "ANGLE 4 deg   OFF CENTRE 0.25 m".
  static std::string describe(float angleDegrees, float acrossMetres);

 private:
  void update() override;
  engine::CachedLookup<engine::Text> label_;
  engine::CachedLookup<engine::FollowCamera> follow_;
  // The last line described and what it was described from.
  std::string line_;
  float lineAngle_ = 0, lineAcross_ = 0;
  bool lineKnown_ = false;
};

}  // namespace game
