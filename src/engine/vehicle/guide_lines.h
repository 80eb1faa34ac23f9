// The guide lines of the player's car: every frame its controls are shown, the path its leading
// corners will take if the steering is held (ahead going forwards, behind in reverse), drawn on
// the ground as two lines with ticks at 1, 2 and 3 m and coloured by how close the body comes
// to anything solid along the way: green, amber under 0.5 m, red from where it would touch
// (guide_path.h). They look again on the aids' beat (aids_cadence.h) and are drawn under the car
// every frame. Off while the setting "view.guide-lines" is off.
//
// Goes on the car's object, beside its CarController. A car without controls (a parked or
// traffic car) shows none.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/render/ground_markings.h"
#include "engine/vehicle/guide_path.h"
#include "engine/vehicle/setting_switch.h"

namespace engine {

class GuideLines : public Component {
 public:
  static constexpr const char* kSetting = "view.guide-lines";

  float lineWidth = 0.12f;  // metres
  float tickLength = 0.4f;  // metres, from each line towards the other
  float lift = 0.015f;      // metres above the ground under the car
  float pastTouch = 1.0f;   // metres the lines go on, red, past where the body would touch
  Color clearColor{0.30f, 0.92f, 0.38f, 0.9f};
  Color closeColor{1.00f, 0.70f, 0.10f, 0.95f};
  Color touchColor{0.96f, 0.18f, 0.14f, 0.95f};

  // This frame's prediction (after the late pass), in `frame()`; meaningful while shown().
  bool shown() const { return shown_; }
  const GuidePath& path() const { return path_; }
  const GroundFrame& frame() const { return frame_; }
  // The physics step (PhysicsWorld::stepsTaken) the prediction was made at: while the car
  // moves, the lines look again on the aids' beat (aids_cadence.h).
  uint64_t measuredAtStep() const { return predictedAtStep_; }
  // The world point of a point of the path's ground frame, on the ground.
  Vec3 toWorld(Vec2 ground) const { return frame_.toWorld(ground); }

  static void reflect(ClassBuilder<GuideLines>& c);

 private:
  void start() override;
  // After the car's physics and its wheels: the pose the frame will show.
  void lateUpdate() override;
  void draw();

  // How the lines are drawn: the fields above, compared each frame so an edit shows at once.
  struct Style {
    float lineWidth, tickLength, lift, pastTouch;
    Color clear, close, touch;
    bool operator==(const Style&) const = default;
  };
  Style style() const;
  // The band of each side of each sample the lines are drawn through (left, right, sample by
  // sample), for the present clearances; the lines end that many samples along.
  void bandsDrawn(const Style& style, std::vector<GuideBand>& out) const;
  // The quads to paint, in the car's ground frame, into quads_: for each line, left first, one
  // per step of the path it is drawn along and one per tick, in the colours of the bands in
  // `drawnBands_`.
  void layOut(const Style& style);

  SettingSwitch setting_{kSetting};
  bool shown_ = false;
  // What the last prediction was made for. A frozen game or a frame between steps reuses it,
  // and so does every step until the aids' next beat.
  uint64_t predictedAtStep_ = ~uint64_t{0};
  float predictedSteer_ = 0;
  bool predictedReversing_ = false;
  GuidePath path_;
  GroundFrame frame_;

  // The path's poses depend only on the car's shape, its steering and its direction, so a
  // prediction with the same three (the steering within kGuideSteerStep) reuses them (and the
  // box they sweep), re-measuring only the clearances; `poses_` counts the times they were
  // worked out.
  uint64_t poses_ = 0;
  CarFootprint posesFootprint_;
  Vec2 sweptLo_, sweptHi_;

  // What is drawn: the quads, which the ground markings place under the car as it is drawn.
  // They follow from the poses, the style and the bands drawn alone, so a prediction that leaves
  // those three as they were (a car rolling on with its steering held and nothing coming
  // nearer, or standing still) keeps them.
  uint64_t predictions_ = 0;
  uint64_t quadsOf_ = 0;     // the prediction they were last checked against (0: none)
  uint64_t quadsPoses_ = 0;  // the poses they show (0: none)
  Style quadsStyle_{};
  std::vector<GuideBand> drawnBands_, bandsNow_;  // as drawn; scratch for a new prediction's
  // Shared with the ground markings, which draw it without a copy, until they are emptied.
  std::shared_ptr<std::vector<FlatMarkingQuad>> quads_;
};

}  // namespace engine
