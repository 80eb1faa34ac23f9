#include "engine/vehicle/guide_lines.h"

#include <algorithm>
#include <cmath>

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
  if (!Settings::of(world()).getBool(kSetting)) return;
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
  path_ = predictGuidePath(footprint, car->steerAngle(), car->reversing());
  Vec2 lo, hi;
  sweptBounds(path_, footprint, lo, hi);
  outlinesAround(physics, gameObject().findComponent<Rigidbody>(), frame_, lo, hi, footprint.bottom,
                 footprint.top, obstacles_);
  measureClearances(path_, footprint, obstacles_);
  draw();
}

void GuideLines::draw() const {
  GroundMarkings& marks = GroundMarkings::of(world());
  const auto& samples = path_.samples;
  size_t end = samples.size();
  if (path_.firstTouch >= 0)
    end = std::min(end, static_cast<size_t>(path_.firstTouch) + 1 +
                            static_cast<size_t>(std::lround(pastTouch / kGuideStep)));
  auto colourOf = [&](GuideBand band, float travel) {
    Color c = band == GuideBand::Touching ? touchColor
              : band == GuideBand::Close  ? closeColor
                                          : clearColor;
    // Fainter far off, so the near part, which matters most, reads first.
    c.a *= 1.0f - 0.45f * travel / kGuideLength;
    return c;
  };
  // Painted under the car as it is drawn (between its physics steps), so the lines stay with
  // it; the path itself is worked out from the physics pose.
  Vec3 drawnPosition;
  Quat drawnRotation;
  world().motion().drawnPose(gameObject(), drawnPosition, drawnRotation);
  const GroundFrame painted = GroundFrame::of(drawnPosition, drawnRotation * Vec3::forward());
  auto vertex = [&](Vec2 g, Color c) { return MarkingVertex{painted.toWorld(g, lift), c}; };
  const float half = lineWidth / 2;
  for (bool left : {true, false}) {
    for (size_t i = 0; i + 1 < end; ++i) {
      const Vec2 a = left ? samples[i].left : samples[i].right;
      const Vec2 b = left ? samples[i + 1].left : samples[i + 1].right;
      const Vec2 d = unit(b - a);
      const Vec2 n{-d.y * half, d.x * half};
      const GuideBand band = std::max(path_.band(i, left), path_.band(i + 1, left));
      const Color c = colourOf(band, samples[i].travel);
      marks.addQuad(vertex(a - n, c), vertex(a + n, c), vertex(b + n, c), vertex(b - n, c));
    }
    for (int t : path_.ticks) {
      if (t < 0 || static_cast<size_t>(t) >= end) continue;
      const GuidePath::Sample& s = samples[static_cast<size_t>(t)];
      const Vec2 from = left ? s.left : s.right;
      const Vec2 across = unit((left ? s.right : s.left) - from);
      const Vec2 to = from + across * tickLength;
      const Vec2 n{-across.y * half, across.x * half};
      const Color c = colourOf(path_.band(static_cast<size_t>(t), left), s.travel);
      marks.addQuad(vertex(from - n, c), vertex(from + n, c), vertex(to + n, c), vertex(to - n, c));
    }
  }
}

}  // namespace engine
