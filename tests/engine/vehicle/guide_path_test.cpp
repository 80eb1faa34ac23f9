// The guide lines' prediction on its own: the arcs against a step-by-step drive of the same
// wheels, the ticks, and the clearance bands by what stands near the path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/vehicle/guide_path.h"

using engine::CarFootprint;
using engine::GroundOutline;
using engine::GuideBand;
using engine::GuidePath;
using engine::Vec2;

namespace {

// The saloon's body and axles.
CarFootprint saloon() {
  CarFootprint f;
  f.left = -0.91f;
  f.right = 0.91f;
  f.back = -2.3f;
  f.front = 2.3f;
  f.bottom = 0.2f;
  f.top = 1.45f;
  f.frontAxle = 1.42f;
  f.rearAxle = -1.38f;
  return f;
}

GroundOutline box(float x0, float y0, float x1, float y1) {
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, 0};
}

// A square post of side 0.4 m turned 45 degrees, off the saloon's front right corner along its
// diagonal, with one of its sides facing the corner `gap` metres away; its points go round
// either way.
GroundOutline turnedPostOffTheCorner(float gap, bool counterClockwise) {
  const float out = (gap + 0.2f) / std::sqrt(2.0f), h = 0.2f * std::sqrt(2.0f);
  const engine::Vec2 c{0.91f + out, 2.3f + out};
  std::vector<engine::Vec2> points = {
      {c.x + h, c.y}, {c.x, c.y + h}, {c.x - h, c.y}, {c.x, c.y - h}};
  if (!counterClockwise) std::reverse(points.begin(), points.end());
  return {points, 0};
}

TEST(GuidePath, StraightLinesRunFromTheLeadingCornersForEightMetresWithTicksAtOneTwoThree) {
  const CarFootprint car = saloon();
  for (bool reversing : {false, true}) {
    const GuidePath p = engine::predictGuidePath(car, 0, reversing);
    const float lead = reversing ? car.back : car.front, way = reversing ? -1.0f : 1.0f;
    ASSERT_FALSE(p.samples.empty());
    EXPECT_NEAR(p.samples.front().left.x, car.left, 1e-5f);
    EXPECT_NEAR(p.samples.front().right.x, car.right, 1e-5f);
    EXPECT_NEAR(p.samples.front().left.y, lead, 1e-5f);
    EXPECT_NEAR(p.samples.back().left.y, lead + way * 8, 1e-4f);
    EXPECT_NEAR(p.samples.back().right.x, car.right, 1e-5f);
    for (size_t t = 0; t < engine::kGuideTicks.size(); ++t)
      EXPECT_NEAR(p.samples.at(static_cast<size_t>(p.ticks[t])).left.y,
                  lead + way * engine::kGuideTicks[t], 1e-4f);
  }
}

// The same wheels driven in small steps: the rear axle's middle moves along the car's heading,
// which turns at speed * tan(angle) / wheelbase. The closed-form arcs must land on that drive.
TEST(GuidePath, ArcsMatchTheWheelsDrivenStepByStep) {
  const CarFootprint car = saloon();
  const float wheelbase = car.frontAxle - car.rearAxle;
  for (float angle : {-33.0f, -12.0f, 5.0f, 20.0f, 33.0f})
    for (bool reversing : {false, true}) {
      const GuidePath p = engine::predictGuidePath(car, angle, reversing);
      const float lead = reversing ? car.back : car.front;
      const float way = reversing ? -1.0f : 1.0f;
      // Heading measured from +y towards +x (right), as a positive steering angle turns it.
      Vec2 rear{0, car.rearAxle};
      float heading = 0;
      const float ds = 0.0005f;  // metres of the rear axle per step
      size_t next = 1;
      float bumperTravel = 0;
      Vec2 lastBumper{0, lead};
      while (next < p.samples.size()) {
        rear = rear + Vec2{std::sin(heading), std::cos(heading)} * (way * ds);
        heading += way * ds * std::tan(angle * engine::kDegToRad) / wheelbase;
        const Vec2 f{std::sin(heading), std::cos(heading)};
        const Vec2 r{f.y, -f.x};
        const Vec2 bumper = rear + f * (lead - car.rearAxle);
        bumperTravel += std::hypot(bumper.x - lastBumper.x, bumper.y - lastBumper.y);
        lastBumper = bumper;
        if (bumperTravel >= p.samples[next].travel) {
          const Vec2 left = bumper + r * car.left, right = bumper + r * car.right;
          EXPECT_NEAR(p.samples[next].left.x, left.x, 0.01f) << angle << " at " << next;
          EXPECT_NEAR(p.samples[next].left.y, left.y, 0.01f) << angle << " at " << next;
          EXPECT_NEAR(p.samples[next].right.x, right.x, 0.01f) << angle << " at " << next;
          EXPECT_NEAR(p.samples[next].right.y, right.y, 0.01f) << angle << " at " << next;
          ++next;
        }
      }
    }
}

struct ClearanceCase {
  const char* why;
  GroundOutline obstacle;
  GuideBand leftNear, rightNear;  // at the car's place now
  int firstTouch;                 // sample index, -1 for none
};

TEST(GuidePath, ClearanceBandsFollowWhatStandsBesideAndAcrossThePath) {
  const CarFootprint car = saloon();
  const float inf = std::numeric_limits<float>::infinity();
  const ClearanceCase cases[] = {
      {"a wall 1.2 m to the left, beyond the reach", box(-3, -10, -2.11f, 20), GuideBand::Clear,
       GuideBand::Clear, -1},
      {"a parked car 0.3 m to the right", box(1.21f, -3, 3, 3), GuideBand::Clear, GuideBand::Close,
       -1},
      {"a wall across the road 3.9 m ahead", box(-5, 6.2f, 5, 7), GuideBand::Clear,
       GuideBand::Clear, 16},
      {"a post just off the left front corner, in the way", box(-1.2f, 3.3f, -0.8f, 3.5f),
       GuideBand::Clear, GuideBand::Clear, 4},
      // Its box comes within 0.1 m (0.4 m) of the corner; its facing side is what counts.
      {"a turned post 0.3 m off the right front corner", turnedPostOffTheCorner(0.3f, true),
       GuideBand::Clear, GuideBand::Close, -1},
      {"the same post, its points the other way round", turnedPostOffTheCorner(0.3f, false),
       GuideBand::Clear, GuideBand::Close, -1},
      {"a turned post 0.6 m off the right front corner", turnedPostOffTheCorner(0.6f, true),
       GuideBand::Clear, GuideBand::Clear, -1},
      {"the same post, its points the other way round", turnedPostOffTheCorner(0.6f, false),
       GuideBand::Clear, GuideBand::Clear, -1},
  };
  for (const ClearanceCase& c : cases) {
    GuidePath p = engine::predictGuidePath(car, 0, false);
    engine::measureClearances(p, car, {c.obstacle});
    EXPECT_EQ(p.band(0, true), c.leftNear) << c.why;
    EXPECT_EQ(p.band(0, false), c.rightNear) << c.why;
    EXPECT_EQ(p.firstTouch, c.firstTouch) << c.why;
    if (c.firstTouch > 0) {
      // Amber just short of it, red from it to the end.
      const auto before = static_cast<size_t>(c.firstTouch - 1);
      EXPECT_TRUE(p.band(before, true) == GuideBand::Close ||
                  p.band(before, false) == GuideBand::Close)
          << c.why;
      EXPECT_EQ(p.band(p.samples.size() - 1, true), GuideBand::Touching) << c.why;
      EXPECT_EQ(p.band(p.samples.size() - 1, false), GuideBand::Touching) << c.why;
      // Where the car cannot get, nothing is measured.
      EXPECT_EQ(p.samples.back().leftClearance, 0) << c.why;
      EXPECT_EQ(p.samples.back().rightClearance, 0) << c.why;
    }
  }
  GuidePath open = engine::predictGuidePath(car, 20, true);
  engine::measureClearances(open, car, {});
  EXPECT_EQ(open.samples[5].leftClearance, inf);
  EXPECT_EQ(open.firstTouch, -1);
}

}  // namespace

namespace {

// Each sample's clearances the plain way: every obstacle against each half of the body at that
// pose, in the body's axes, kept when within reach; nothing measured past the first touch.
GuidePath measuredOneByOne(GuidePath p, const CarFootprint& car,
                           const std::vector<GroundOutline>& obstacles) {
  const float inf = std::numeric_limits<float>::infinity();
  const float middle = (car.left + car.right) / 2;
  p.firstTouch = -1;
  for (size_t i = 0; i < p.samples.size(); ++i) {
    GuidePath::Sample& s = p.samples[i];
    if (p.firstTouch >= 0) {
      s.leftClearance = s.rightClearance = 0;
      continue;
    }
    const Vec2 right{s.forward.y, -s.forward.x};
    float best[2] = {inf, inf};
    for (const GroundOutline& o : obstacles) {
      std::vector<Vec2> local;
      for (Vec2 q : o.points) {
        const Vec2 d = q - s.position;
        local.push_back({d.x * right.x + d.y * right.y, d.x * s.forward.x + d.y * s.forward.y});
      }
      const float x0s[2] = {car.left, middle}, x1s[2] = {middle, car.right};
      for (int h = 0; h < 2; ++h) {
        const float gap = engine::gapToRectangle({x0s[h], car.back}, {x1s[h], car.front},
                                                 local.data(), local.size(), o.radius,
                                                 engine::kClearanceReach);
        if (gap <= engine::kClearanceReach) best[h] = std::min(best[h], gap);
      }
    }
    s.leftClearance = best[0];
    s.rightClearance = best[1];
    if (best[0] <= 0 || best[1] <= 0) p.firstTouch = static_cast<int>(i);
  }
  return p;
}

// What the search passes over (whole obstacles by their box, obstacles by their circle at a
// pose, parts of the body beyond an obstacle's side) never changes a clearance: among scattered
// posts, walls and turned boxes, forwards and backwards at many steering angles, every sample
// reads what measuring each obstacle at each pose reads.
TEST(GuidePath, ClearancesAreWhatEveryObstacleMeasuredAtEveryPoseGives) {
  const CarFootprint car = saloon();
  std::mt19937 random(20261225);
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  int touched = 0, close = 0;
  for (int scene = 0; scene < 60; ++scene) {
    std::vector<GroundOutline> obstacles;
    for (int k = 0; k < 12; ++k) {
      const Vec2 c{uniform(-9, 9), uniform(-9, 11)};
      const int kind = k % 3;
      if (kind == 0) {  // a round post
        obstacles.push_back({{c}, uniform(0.05f, 0.3f)});
      } else {  // a box turned any way, a wall when long
        const float a = uniform(0, 6.2832f), hx = uniform(0.1f, kind == 1 ? 0.6f : 4),
                    hy = uniform(0.1f, 0.6f);
        const Vec2 u{std::cos(a), std::sin(a)}, v{-u.y, u.x};
        obstacles.push_back({{c + u * hx + v * hy, c - u * hx + v * hy, c - u * hx - v * hy,
                              c + u * hx - v * hy},
                             kind == 2 ? 0.0f : uniform(0, 0.05f)});
      }
    }
    for (float steer : {-35.0f, -12.5f, -0.05f, 0.0f, 3.3f, 20.0f, 35.0f})
      for (bool reversing : {false, true}) {
        const GuidePath poses = engine::predictGuidePath(car, steer, reversing);
        const GuidePath expected = measuredOneByOne(poses, car, obstacles);
        Vec2 lo, hi;
        engine::sweptBounds(poses, car, lo, hi);
        GuidePath got = poses;
        engine::measureClearances(got, car, obstacles, lo, hi);
        ASSERT_EQ(got.firstTouch, expected.firstTouch) << scene << " " << steer << " " << reversing;
        for (size_t i = 0; i < got.samples.size(); ++i) {
          EXPECT_EQ(got.samples[i].leftClearance, expected.samples[i].leftClearance)
              << scene << " " << steer << " " << reversing << " sample " << i;
          EXPECT_EQ(got.samples[i].rightClearance, expected.samples[i].rightClearance)
              << scene << " " << steer << " " << reversing << " sample " << i;
          close += std::isfinite(expected.samples[i].leftClearance) &&
                   expected.samples[i].leftClearance > 0;
        }
        touched += expected.firstTouch >= 0;
      }
  }
  // The scenes are real tests of it: paths run into things and pass close by others.
  EXPECT_GT(touched, 100);
  EXPECT_GT(close, 100);
}

}  // namespace
