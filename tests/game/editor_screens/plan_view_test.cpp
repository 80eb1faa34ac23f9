// The editor's plan view: the mapping between yard metres and screen pixels under pan and
// zoom, the two-finger gesture's turn and spread, and the gathering of a twist into 15 degree
// steps.
#include "game/editor_screens/plan_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::Vec2;
using game::PlanView;

void expectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

TEST(PlanView, ScreenAndYardAreInverseAndPlusZIsUpTheScreen) {
  PlanView v;
  v.viewportCentre = {600, 340};
  v.centre = {3, -4};
  v.pixelsPerMetre = 10;
  expectNear(v.toScreen({3, -4}), {600, 340});
  // One metre north (+z) is ten pixels up; one metre east (+x) ten pixels right.
  expectNear(v.toScreen({3, -3}), {600, 350});
  expectNear(v.toScreen({4, -4}), {610, 340});
  for (Vec2 p : {Vec2{0, 0}, Vec2{-17.5f, 22}, Vec2{1000, -1000}})
    expectNear(v.toYard(v.toScreen(p)), p, 1e-2f);
}

TEST(PlanView, PanMovesThePictureWithTheFinger) {
  PlanView v;
  const Vec2 yardPoint = v.toYard({700, 400});
  v.pan({25, -10});
  expectNear(v.toScreen(yardPoint), {725, 390});
}

TEST(PlanView, ZoomKeepsThePointUnderThePinchAndStaysWithinItsLimits) {
  PlanView v;
  const Vec2 pinch{820, 200};
  const Vec2 under = v.toYard(pinch);
  v.zoomAbout(pinch, 2);
  EXPECT_FLOAT_EQ(v.pixelsPerMetre, 24);
  expectNear(v.toYard(pinch), under);
  // Far past the limit: clamped, and the pinched point still stays where it was.
  v.zoomAbout(pinch, 1000);
  EXPECT_FLOAT_EQ(v.pixelsPerMetre, PlanView::kMaxPixelsPerMetre);
  expectNear(v.toYard(pinch), under);
  v.zoomAbout(pinch, 1e-6f);
  EXPECT_FLOAT_EQ(v.pixelsPerMetre, PlanView::kMinPixelsPerMetre);
  // Nonsense factors (fingers on top of each other give 0 or NaN) change nothing.
  const PlanView before = v;
  for (float f : {0.0f, -2.0f, NAN, INFINITY}) v.zoomAbout(pinch, f);
  EXPECT_EQ(v.pixelsPerMetre, before.pixelsPerMetre);
  expectNear(v.centre, before.centre);
}

TEST(PlanView, FitShowsTheWholeYard) {
  PlanView v;
  v.fit({60, 80}, {800, 640});
  // The deeper side decides: 80 m in 640 px with a margin.
  EXPECT_NEAR(v.pixelsPerMetre, 640 * 0.9f / 80, 1e-4f);
  expectNear(v.centre, {0, 0});
}

struct TwistRow {
  const char* reason;
  Vec2 a0, b0, a1, b1;
  float turned;  // degrees, clockwise on the screen
  float spread;
  Vec2 moved;
};

TEST(TwoFingerChange, TurnSpreadAndMidpoint) {
  const std::vector<TwistRow> rows = {
      {"still fingers", {0, 0}, {100, 0}, {0, 0}, {100, 0}, 0, 1, {0, 0}},
      {"second finger swings down: clockwise", {0, 0}, {100, 0}, {0, 0}, {0, -100}, 90, 1, {-50, -50}},
      {"second finger swings up: anticlockwise", {0, 0}, {100, 0}, {0, 0}, {0, 100}, -90, 1, {-50, 50}},
      {"fingers spread to twice the distance", {0, 0}, {100, 0}, {-50, 0}, {150, 0}, 0, 2, {0, 0}},
      {"both fingers slide together", {10, 10}, {60, 10}, {30, 50}, {80, 50}, 0, 1, {20, 40}},
      {"a turn across the back stays within 180", {0, 0}, {-100, 1}, {0, 0}, {-100, -1}, -1.146f, 1, {0, -1}},
      {"fingers on top of each other: no turn, no spread", {5, 5}, {5, 5}, {5, 5}, {40, 5}, 0, 1, {17.5f, 0}},
  };
  for (const TwistRow& r : rows) {
    SCOPED_TRACE(r.reason);
    const game::TwoFingerChange c = game::twoFingerChange(r.a0, r.b0, r.a1, r.b1);
    EXPECT_NEAR(c.turnedDegrees, r.turned, 0.01f);
    EXPECT_NEAR(c.spreadFactor, r.spread, 1e-4f);
    expectNear(c.midpointMoved, r.moved);
  }
}

TEST(TurnSteps, ASlowTwistStillTurnsAndTheRestWaits) {
  game::TurnSteps steps(15);
  // Five frames of 4 degrees: the first step is reached on the fourth (16 degrees).
  std::vector<int> got;
  for (int i = 0; i < 5; ++i) got.push_back(steps.add(4));
  EXPECT_EQ(got, (std::vector<int>{0, 0, 0, 1, 0}));
  // 20 degrees gathered so far, 5 left over: a 40-degree jump the other way is -2 steps
  // (5 - 40 = -35) with -5 waiting.
  EXPECT_EQ(steps.add(-40), -2);
  EXPECT_EQ(steps.add(-10), -1);
  steps.reset();
  EXPECT_EQ(steps.add(14.9f), 0);
  EXPECT_EQ(steps.add(NAN), 0);
  EXPECT_EQ(steps.add(0.2f), 1);
}

TEST(YardBoxBetween, AnyTwoCornersGiveTheSameBox) {
  PlanView v;
  v.pixelsPerMetre = 10;
  const game::YardBox a = game::yardBoxBetween(v, {600, 300}, {700, 380});
  const game::YardBox b = game::yardBoxBetween(v, {700, 300}, {600, 380});
  expectNear(a.min, b.min);
  expectNear(a.max, b.max);
  expectNear(a.min, {-4, -6});
  expectNear(a.max, {6, 2});
  EXPECT_TRUE(a.contains({0, 0}));
  EXPECT_FALSE(a.contains({6.5f, 0}));
}

}  // namespace
