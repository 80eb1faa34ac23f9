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
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/driving_controls.h"

namespace engine {
namespace {

Vec2 unit(Vec2 v) {
  const float len = std::hypot(v.x, v.y);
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
  static const std::string setting = kSetting;
  if (!Settings::of(world()).getBool(setting)) return;
  const CarController* car = gameObject().findComponent<CarController>();
  if (!car || !car->driving()) return;
  const DrivingControls* controls = car->controls.get();
  if (!controls || !controls->isActiveAndEnabled()) return;

  PhysicsWorld& physics = PhysicsWorld::of(world());
  shown_ = true;
  if (wasShown && physics.stepsTaken() == predictedAtStep_ &&
      car->steerAngle() == predictedSteer_ && car->reversing() == predictedReversing_) {
    draw();
    return;
  }
  predictedAtStep_ = physics.stepsTaken();
  predictedSteer_ = car->steerAngle();
  predictedReversing_ = car->reversing();
  const CarFootprint footprint = footprintOf(*car);
  frame_ = GroundFrame::of(gameObject().position(), gameObject().forward());
  if (poses_ == 0 || !(footprint == posesFootprint_) || path_.steerAngle != predictedSteer_ ||
      path_.reversing != predictedReversing_) {
    path_ = predictGuidePath(footprint, predictedSteer_, predictedReversing_);
    sweptBounds(path_, footprint, sweptLo_, sweptHi_);
    posesFootprint_ = footprint;
    ++poses_;
  }
  outlinesAround(physics, gameObject().findComponent<Rigidbody>(), frame_, sweptLo_, sweptHi_,
                 footprint.bottom, footprint.top, obstacles_);
  measureClearances(path_, footprint, obstacles_);
  ++predictions_;
  draw();
}

GuideLines::Style GuideLines::style() const {
  return {lineWidth, tickLength, lift, pastTouch, clearColor, closeColor, touchColor};
}

void GuideLines::buildShapes(const Style& style) {
  const auto& samples = path_.samples;
  const float half = style.lineWidth / 2;
  for (bool left : {true, false}) {
    LineShape& line = shapes_[left ? 0 : 1];
    line.steps.clear();
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
      const Vec2 a = left ? samples[i].left : samples[i].right;
      const Vec2 b = left ? samples[i + 1].left : samples[i + 1].right;
      const Vec2 d = unit(b - a);
      const Vec2 n{-d.y * half, d.x * half};
      line.steps.push_back({a - n, a + n, b + n, b - n});
    }
    for (size_t k = 0; k < kGuideTicks.size(); ++k) {
      const int t = path_.ticks[k];
      if (t < 0 || static_cast<size_t>(t) >= samples.size()) continue;
      const GuidePath::Sample& s = samples[static_cast<size_t>(t)];
      const Vec2 from = left ? s.left : s.right;
      const Vec2 across = unit((left ? s.right : s.left) - from);
      const Vec2 to = from + across * style.tickLength;
      const Vec2 n{-across.y * half, across.x * half};
      line.ticks[k] = {from - n, from + n, to + n, to - n};
    }
  }
  shapesOf_ = poses_;
  shapesWidth_ = style.lineWidth;
  shapesTick_ = style.tickLength;
}

void GuideLines::buildQuads(const Style& style) {
  if (shapesOf_ != poses_ || shapesWidth_ != style.lineWidth || shapesTick_ != style.tickLength)
    buildShapes(style);
  quads_.clear();
  const auto& samples = path_.samples;
  size_t end = samples.size();
  if (path_.firstTouch >= 0)
    end = std::min(end, static_cast<size_t>(path_.firstTouch) + 1 +
                            static_cast<size_t>(std::lround(style.pastTouch / kGuideStep)));
  // GuidePath::band for every sample of the lines drawn, which lie before `end`.
  const size_t touch =
      path_.firstTouch >= 0 ? static_cast<size_t>(path_.firstTouch) : samples.size();
  auto bandOf = [&](size_t i, bool left) {
    if (i >= touch) return GuideBand::Touching;
    const float c = left ? samples[i].leftClearance : samples[i].rightClearance;
    if (c <= 0) return GuideBand::Touching;
    return c < kCloseClearance ? GuideBand::Close : GuideBand::Clear;
  };
  auto colourOf = [&](GuideBand band, float travel) {
    Color c = band == GuideBand::Touching ? style.touch
              : band == GuideBand::Close  ? style.close
                                          : style.clear;
    // Fainter far off, so the near part, which matters most, reads first.
    c.a *= 1.0f - 0.45f * travel / kGuideLength;
    return c;
  };
  for (bool left : {true, false}) {
    const LineShape& line = shapes_[left ? 0 : 1];
    GuideBand here = end > 0 ? bandOf(0, left) : GuideBand::Clear;
    for (size_t i = 0; i + 1 < end; ++i) {
      const GuideBand next = bandOf(i + 1, left);
      quads_.push_back({&line.steps[i], colourOf(std::max(here, next), samples[i].travel)});
      here = next;
    }
    for (size_t k = 0; k < kGuideTicks.size(); ++k) {
      const int t = path_.ticks[k];
      if (t < 0 || static_cast<size_t>(t) >= end) continue;
      const auto at = static_cast<size_t>(t);
      quads_.push_back({&line.ticks[k], colourOf(bandOf(at, left), samples[at].travel)});
    }
  }
}

void GuideLines::paint(const GroundFrame& at, float lift, MarkingVertex* out) const {
  for (const Quad& q : quads_) {
    const Corners& corners = *q.corners;
    const Vec3 a = at.toWorld(corners[0], lift);
    const Vec3 b = at.toWorld(corners[1], lift);
    const Vec3 c = at.toWorld(corners[2], lift);
    const Vec3 d = at.toWorld(corners[3], lift);
    // Two triangles, a-b-c and a-c-d.
    *out++ = {a, q.color};
    *out++ = {b, q.color};
    *out++ = {c, q.color};
    *out++ = {a, q.color};
    *out++ = {c, q.color};
    *out++ = {d, q.color};
  }
}

void GuideLines::draw() {
  const Style now = style();
  if (quadsOf_ != predictions_ || !(now == quadsStyle_)) {
    buildQuads(now);
    quadsOf_ = predictions_;
    quadsStyle_ = now;
    paintedKnown_ = false;
  }
  // Painted under the car as it is drawn (between its physics steps), so the lines stay with
  // it; the path itself is worked out from the physics pose.
  Vec3 drawnPosition;
  Quat drawnRotation;
  world().motion().drawnPose(gameObject(), drawnPosition, drawnRotation);
  const GroundFrame painted = GroundFrame::of(drawnPosition, drawnRotation * Vec3::forward());
  GroundMarkings& marks = GroundMarkings::of(world());
  const size_t count = quads_.size() * 6;
  if (paintedKnown_ && painted == paintedFrame_) {
    // Drawn where the last frame was: from the second such frame on, the same vertices.
    if (!keptKnown_) {
      kept_.resize(count);
      paint(painted, now.lift, kept_.data());
      keptKnown_ = true;
    }
    marks.addTriangles(kept_);
    return;
  }
  paint(painted, now.lift, marks.addVertices(count).data());
  paintedFrame_ = painted;
  paintedKnown_ = true;
  keptKnown_ = false;
}

}  // namespace engine
