// Guide lines on a real car: the corners go where the lines said they would, the lines turn
// amber and red by what stands along the way, and the setting switches them off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/ground_markings.h"
#include "engine/settings/settings.h"
#include "engine/vehicle/guide_lines.h"
#include "vehicle_world.h"

using engine::GuideBand;
using engine::GuideLines;
using engine::GuidePath;
using engine::Vec2;
using engine::Vec3;
using vehicle_testing::DrivingWorld;

namespace {

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  const Vec2 q = a + ab * t;
  return std::hypot(p.x - q.x, p.y - q.y);
}

float polylineDistance(Vec2 p, const std::vector<Vec2>& line) {
  float best = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i + 1 < line.size(); ++i)
    best = std::min(best, segmentDistance(p, line[i], line[i + 1]));
  return best;
}

Vec2 flat(Vec3 v) {
  return {v.x, v.z};
}

struct Drive {
  const char* prefab;
  float steer;   // the held steering input, -1..1
  bool reverse;  // backing up
};

std::string nameOf(const ::testing::TestParamInfo<Drive>& info) {
  std::string steer = std::to_string(static_cast<int>(std::lround(info.param.steer * 100)));
  std::replace(steer.begin(), steer.end(), '-', 'm');
  return std::string(info.param.prefab) + (info.param.reverse ? "_reverse_" : "_forward_") + steer;
}

struct HonestLines : ::testing::TestWithParam<Drive> {
  DrivingWorld w{GetParam().prefab};

  // Holds the car near `speed` m/s along its axis (negative backs up) with the steering held.
  void cruise(float speed, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / vehicle_testing::kStep + 0.5f); ++i) {
      const float v = w.controller().forwardSpeed();
      const float pedal = std::clamp(0.25f + 1.5f * (std::fabs(speed) - std::fabs(v)), 0.0f, 1.0f);
      w.drive(speed > 0 ? pedal : -pedal, GetParam().steer, 0);
      w.steps(1);
    }
  }

  // The body's leading corners in the world (its collider's box at ground level).
  std::pair<Vec2, Vec2> leadingCorners() {
    const engine::CarFootprint f = engine::footprintOf(w.controller());
    const float lead = GetParam().reverse ? f.back : f.front;
    const engine::GameObject& car = w.car();
    auto at = [&](float x) { return flat(car.position() + car.rotation() * Vec3{x, 0, lead}); };
    return {at(f.left), at(f.right)};
  }
};

// Each car at a steady walking pace with the steering held: its leading corners stay on the
// lines drawn at the start for the 2 s that follow.
TEST_P(HonestLines, TheLeadingCornersFollowTheLinesPredictedAtTheStart) {
  const float speed = GetParam().reverse ? -1.3f : 1.5f;
  cruise(speed, 3);  // wheels turned and speed settled
  const GuideLines& lines = *w.car().findComponent<GuideLines>();
  ASSERT_TRUE(lines.shown());
  ASSERT_EQ(lines.path().reversing, GetParam().reverse);
  std::vector<Vec2> left, right;
  for (const GuidePath::Sample& s : lines.path().samples) {
    left.push_back(flat(lines.toWorld(s.left)));
    right.push_back(flat(lines.toWorld(s.right)));
  }
  const auto [startLeft, startRight] = leadingCorners();
  float worst = 0;
  for (int i = 0; i < 100; ++i) {
    cruise(speed, vehicle_testing::kStep);
    const auto [l, r] = leadingCorners();
    worst = std::max({worst, polylineDistance(l, left), polylineDistance(r, right)});
  }
  const auto [endLeft, endRight] = leadingCorners();
  // The car really went somewhere: a car standing still would sit on its lines' first points.
  EXPECT_GT(std::hypot(endLeft.x - startLeft.x, endLeft.y - startLeft.y), 2.0f);
  EXPECT_LE(worst, 0.3f) << "steering " << lines.path().steerAngle << " degrees";
}

std::vector<Drive> drives() {
  std::vector<Drive> out;
  for (const char* car : {"car_compact", "car_saloon", "car_suv"})
    for (bool reverse : {false, true})
      for (float steer : {-1.0f, -0.5f, 0.0f, 0.3f, 0.7f, 1.0f})
        out.push_back({car, steer, reverse});
  return out;
}

INSTANTIATE_TEST_SUITE_P(EachCar, HonestLines, ::testing::ValuesIn(drives()), nameOf);

}  // namespace

namespace {

// A wall 3 m ahead of the saloon's bumper and a trigger volume just in front of it.
const char* kWallAhead = R"(,
  {"name": "Wall", "position": [0, 1, 6.3], "components": [
    {"type": "Collider", "size": [10, 2, 1]}]},
  {"name": "Zone", "position": [0, 1, 3.5], "components": [
    {"type": "Collider", "isTrigger": true, "size": [10, 2, 1]}]})";

TEST(GuideLinesInTheWorld, TurnRedWhereTheBodyWouldMeetAWallAndIgnoreTriggerVolumes) {
  DrivingWorld w{"car_saloon", kWallAhead};
  w.seconds(0.5f);
  const GuideLines& lines = *w.car().findComponent<GuideLines>();
  ASSERT_TRUE(lines.shown());
  const GuidePath& p = lines.path();
  // The wall's near face is 3.5 m past the bumper (2.3 m ahead of the car's origin); the
  // trigger 1.2 m past it changes nothing.
  ASSERT_GE(p.firstTouch, 0);
  EXPECT_NEAR(p.samples[static_cast<size_t>(p.firstTouch)].travel, 3.5f, engine::kGuideStep);
  EXPECT_EQ(p.band(0, true), GuideBand::Clear);
  EXPECT_EQ(p.band(static_cast<size_t>(p.ticks[0]), true), GuideBand::Clear);
  EXPECT_FALSE(engine::GroundMarkings::of(w.t.world()).vertices().empty());
}

TEST(GuideLinesInTheWorld, TheSettingSwitchesThemOffAndOn) {
  DrivingWorld w{"car_saloon"};
  w.seconds(0.2f);
  engine::Settings::of(w.t.world()).setBool(GuideLines::kSetting, false);
  w.steps(1);
  EXPECT_FALSE(w.car().findComponent<GuideLines>()->shown());
  EXPECT_TRUE(engine::GroundMarkings::of(w.t.world()).vertices().empty());
  engine::Settings::of(w.t.world()).setBool(GuideLines::kSetting, true);
  w.steps(1);
  EXPECT_TRUE(w.car().findComponent<GuideLines>()->shown());
  EXPECT_FALSE(engine::GroundMarkings::of(w.t.world()).vertices().empty());
}

}  // namespace

namespace {

// A frozen game predicts nothing anew, yet what is drawn keeps up: a new colour shows at once
// and a car moved by hand takes its lines with it.
TEST(GuideLinesInTheWorld, WhileFrozenTheLinesTakeANewColourAndFollowAMovedCar) {
  DrivingWorld w{"car_saloon"};
  w.seconds(0.2f);
  w.t.world().time().setTimeScale(0);
  w.steps(2);
  const auto& marks = engine::GroundMarkings::of(w.t.world());
  const std::vector<engine::MarkingVertex> before = marks.vertices();
  ASSERT_FALSE(before.empty());

  // Nothing stands near on the open ground: every quad is in the clear colour. (Two frames: the
  // second is drawn where the first was.)
  w.car().findComponent<GuideLines>()->clearColor = {0, 0, 1, 1};
  w.steps(2);
  ASSERT_EQ(marks.vertices().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    const engine::MarkingVertex& v = marks.vertices()[i];
    EXPECT_EQ(v.position, before[i].position) << "vertex " << i;
    EXPECT_EQ(v.color.r, 0) << "vertex " << i;
    EXPECT_EQ(v.color.b, 1) << "vertex " << i;
  }

  w.car().setPosition(w.car().position() + Vec3{3, 0, 0});
  w.steps(2);
  ASSERT_EQ(marks.vertices().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(marks.vertices()[i].position.x, before[i].position.x + 3, 1e-4f) << "vertex " << i;
    EXPECT_NEAR(marks.vertices()[i].position.z, before[i].position.z, 1e-4f) << "vertex " << i;
  }
}

}  // namespace

namespace {

// How many of the lines' vertices are in `c`'s colour (alpha aside: it fades along the lines).
size_t verticesIn(const engine::GroundMarkings& marks, engine::Color c) {
  size_t n = 0;
  for (const engine::MarkingVertex& v : marks.vertices())
    n += v.color.r == c.r && v.color.g == c.g && v.color.b == c.b;
  return n;
}

// A car standing still keeps its poses, so only the clearances can change what the lines show:
// a post brought up beside it, and taken away again, recolours them at once.
TEST(GuideLinesInTheWorld, AStandingCarsLinesTakeTheColourOfWhatComesNearAndGoes) {
  DrivingWorld w{"car_saloon", R"(,
  {"name": "Post", "position": [30, 1, 0], "components": [
    {"type": "Collider", "size": [0.5, 2, 0.5]}]})"};
  w.seconds(0.5f);
  const GuideLines& lines = *w.car().findComponent<GuideLines>();
  const auto& marks = engine::GroundMarkings::of(w.t.world());
  ASSERT_TRUE(lines.shown());
  const size_t all = marks.vertices().size();
  ASSERT_GT(all, 0u);
  EXPECT_EQ(verticesIn(marks, lines.clearColor), all);

  // 0.3 m off the body's right side, level with the car's middle.
  const Vec3 beside = w.car().position() + Vec3{0.9f + 0.3f + 0.25f, 1, 0};
  w.t.object("Post").setPosition(beside);
  w.steps(2);
  EXPECT_GT(verticesIn(marks, lines.closeColor), 0u);
  EXPECT_LT(verticesIn(marks, lines.clearColor), all);

  w.t.object("Post").setPosition(beside + Vec3{30, 0, 0});
  w.steps(2);
  EXPECT_EQ(verticesIn(marks, lines.closeColor), 0u);
  EXPECT_EQ(verticesIn(marks, lines.clearColor), all);
}

}  // namespace
