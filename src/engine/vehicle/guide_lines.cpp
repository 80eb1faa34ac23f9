#include "engine/vehicle/guide_lines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/ground_markings.h"
#include "engine/settings/settings.h"
#include "engine/vehicle/aids_cadence.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/driving_controls.h"
#include "engine/vehicle/nearby_obstacles.h"

namespace engine {
namespace {

Vec2 unit(Vec2 v) {
  // The length as the C library's hypotf works it out, in double (where the squares are
  // exact), without the call.
  const auto len = static_cast<float>(
      std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y));
  return len > 1e-6f ? v * (1.0f / len) : Vec2{0, 1};
}

}  // namespace

void GuideLines::reflect(ClassBuilder<GuideLines>& c) {
  c.field("lineWidth", &GuideLines::lineWidth)
      .field("tickLength", &GuideLines::tickLength)
      .field("lift", &GuideLines::lift)
      .field("pastTouch", &GuideLines::pastTouch)
      .field("clearColor", &GuideLines::clearColor)
      .field("closeColor", &GuideLines::closeColor)
      .field("touchColor", &GuideLines::touchColor);
}

void GuideLines::start() {
  Settings::of(world()).defineBool(kSetting, true);
}

void GuideLines::lateUpdate() {
  const bool wasShown = shown_;
  shown_ = false;
  if (!setting_.on(Settings::of(world()))) return;
  const CarController* car = gameObject().findComponent<CarController>();
  if (!car || !car->driving()) return;
  const DrivingControls* controls = car->controls.get();
  if (!controls || !controls->isActiveAndEnabled()) return;

  const uint64_t step = PhysicsWorld::of(world()).stepsTaken();
  shown_ = true;
  // Nothing moves between physics steps but what is set by hand (steering of a frozen game);
  // while the car moves, the lines look again on the aids' beat.
  const bool lookAgain =
      !wasShown || car->reversing() != predictedReversing_ ||
      (step == predictedAtStep_ ? car->steerAngle() != predictedSteer_
                                : aidsBeatOf(step) != aidsBeatOf(predictedAtStep_));
  if (!lookAgain) {
    draw();
    return;
  }
  predictedAtStep_ = step;
  predictedSteer_ = car->steerAngle();
  predictedReversing_ = car->reversing();
  const CarFootprint footprint = footprintOf(*car);
  frame_ = GroundFrame::of(gameObject().position(), gameObject().forward());
  if (poses_ == 0 || !(footprint == posesFootprint_) ||
      !(std::fabs(path_.steerAngle - predictedSteer_) < kGuideSteerStep) ||
      path_.reversing != predictedReversing_) {
    predictGuidePath(footprint, predictedSteer_, predictedReversing_, path_);
    sweptBounds(path_, footprint, sweptLo_, sweptHi_);
    posesFootprint_ = footprint;
    ++poses_;
  }
  measureClearances(
      path_, footprint,
      NearbyObstacles::of(world()).around(world(), gameObject().findComponent<Rigidbody>(), frame_,
                                          sweptLo_, sweptHi_, footprint.bottom, footprint.top),
      sweptLo_, sweptHi_);
  ++predictions_;
  draw();
}

GuideLines::Style GuideLines::style() const {
  return {lineWidth, tickLength, lift, pastTouch, clearColor, closeColor, touchColor};
}

void GuideLines::bandsDrawn(const Style& style, std::vector<GuideBand>& out) const {
  const auto& samples = path_.samples;
  size_t end = samples.size();
  if (path_.firstTouch >= 0)
    end = std::min(end, static_cast<size_t>(path_.firstTouch) + 1 +
                            static_cast<size_t>(std::lround(style.pastTouch / kGuideStep)));
  out.resize(2 * end);
  // GuidePath::band, sample by sample: Touching from the first touch on.
  const size_t touch = path_.firstTouch >= 0 ? static_cast<size_t>(path_.firstTouch) : end;
  for (size_t i = 0; i < end; ++i) {
    const bool touching = i >= touch;
    out[2 * i] = touching ? GuideBand::Touching : bandOf(samples[i].leftClearance);
    out[2 * i + 1] = touching ? GuideBand::Touching : bandOf(samples[i].rightClearance);
  }
}

void GuideLines::layOut(const Style& style) {
  // Still drawn from (a redraw of a suspended world): laid out afresh beside it.
  if (!quads_ || quads_.use_count() > 1) quads_ = std::make_shared<std::vector<FlatMarkingQuad>>();
  const auto& samples = path_.samples;
  const size_t end = drawnBands_.size() / 2;
  size_t quads = end > 0 ? end - 1 : 0;
  for (int t : path_.ticks) quads += t >= 0 && static_cast<size_t>(t) < end;
  quads_->resize(2 * quads);
  FlatMarkingQuad* out = quads_->data();
  const float half = style.lineWidth / 2;
  auto colourOf = [&](GuideBand band, float travel) {
    Color c = band == GuideBand::Touching ? style.touch
              : band == GuideBand::Close  ? style.close
                                          : style.clear;
    // Fainter far off, so the near part, which matters most, reads first.
    c.a *= 1.0f - 0.45f * travel / kGuideLength;
    return c;
  };
  // A strip of the line's width from `from` along the unit `along` to `to`.
  auto quad = [&](Vec2 from, Vec2 to, Vec2 along, Color color) {
    const Vec2 n{-along.y * half, along.x * half};
    *out++ = {{from - n, from + n, to + n, to - n}, color};
  };
  for (bool left : {true, false}) {
    const size_t side = left ? 0 : 1;
    auto corner = [&](size_t i) { return left ? samples[i].left : samples[i].right; };
    // Every step of the path is the first one turned about the turn's centre by the car's turn
    // so far (guide_path.h), so each step's direction is the first's turned with the car.
    const Vec2 first = end > 1 ? unit(corner(1) - corner(0)) : Vec2{0, 1};
    GuideBand here = end > 0 ? drawnBands_[side] : GuideBand::Clear;
    for (size_t i = 0; i + 1 < end; ++i) {
      const GuideBand next = drawnBands_[2 * (i + 1) + side];
      const float c = samples[i].forward.y, sn = -samples[i].forward.x;
      quad(corner(i), corner(i + 1), {first.x * c - first.y * sn, first.x * sn + first.y * c},
           colourOf(std::max(here, next), samples[i].travel));
      here = next;
    }
    // The ticks reach from each line towards the other.
    for (int t : path_.ticks) {
      if (t < 0 || static_cast<size_t>(t) >= end) continue;
      const auto at = static_cast<size_t>(t);
      const Vec2 from = corner(at);
      const Vec2 across = unit((left ? samples[at].right : samples[at].left) - from);
      quad(from, from + across * style.tickLength, across,
           colourOf(drawnBands_[2 * at + side], samples[at].travel));
    }
  }
}

void GuideLines::draw() {
  const Style now = style();
  if (quadsOf_ != predictions_ || !(now == quadsStyle_)) {
    quadsOf_ = predictions_;
    bandsDrawn(now, bandsNow_);
    if (quadsPoses_ != poses_ || !(now == quadsStyle_) || bandsNow_ != drawnBands_) {
      std::swap(drawnBands_, bandsNow_);
      layOut(now);
      quadsPoses_ = poses_;
      quadsStyle_ = now;
    }
  }
  // Laid under the car as it is drawn (between its physics steps), so the lines stay with it;
  // the path itself is worked out from the physics pose.
  Vec3 drawnPosition;
  Quat drawnRotation;
  world().motion().drawnPose(gameObject(), drawnPosition, drawnRotation);
  const GroundFrame drawn = GroundFrame::of(drawnPosition, drawnRotation * Vec3::forward());
  GroundMarkings::of(world()).addQuads(
      MarkingFrame{drawn.origin, drawn.forward, drawn.height, now.lift}, quads_);
}

}  // namespace engine
