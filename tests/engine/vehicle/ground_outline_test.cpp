// The flat geometry under the driving aids: gaps between outlines, what a sensor's sector sees,
// and solid shapes cut to a car's height.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/physics/shape_query.h"
#include "engine/vehicle/ground_outline.h"

using engine::GroundFrame;
using engine::GroundOutline;
using engine::SolidShape;
using engine::Vec2;
using engine::Vec3;

namespace {

GroundOutline box(float x0, float y0, float x1, float y1) {
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, 0};
}
GroundOutline circle(Vec2 c, float r) {
  return {{c}, r};
}

struct GapCase {
  const char* why;
  GroundOutline a, b;
  float gap;
};

TEST(GroundOutline, GapsBetweenOutlines) {
  const GapCase cases[] = {
      {"side by side, a metre apart", box(0, 0, 1, 1), box(2, 0, 3, 1), 1.0f},
      {"corner to corner", box(0, 0, 1, 1), box(2, 2, 3, 3), std::sqrt(2.0f)},
      {"overlapping", box(0, 0, 2, 2), box(1, 1, 3, 3), 0},
      {"one inside the other, no edges crossing", box(0, 0, 4, 4), box(1, 1, 2, 2), 0},
      {"crossing like a plus sign, no corner inside", box(-2, -0.5f, 2, 0.5f),
       box(-0.5f, -2, 0.5f, 2), 0},
      {"a circle off a side", box(0, 0, 1, 1), circle({3, 0.5f}, 0.5f), 1.5f},
      {"a circle reaching in", box(0, 0, 1, 1), circle({1.2f, 0.5f}, 0.5f), 0},
      {"a capsule seen from above, off a corner",
       box(0, 0, 1, 1),
       {{{2, 2}, {4, 2}}, 0.25f},
       std::sqrt(2.0f) - 0.25f},
  };
  for (const GapCase& c : cases) {
    EXPECT_NEAR(engine::gapBetween(c.a, c.b), c.gap, 1e-4f) << c.why;
    EXPECT_NEAR(engine::gapBetween(c.b, c.a), c.gap, 1e-4f) << c.why << ", the other way round";
    // Every first outline is an upright rectangle: the body's own case.
    EXPECT_NEAR(engine::gapToRectangle(c.a.points[0], c.a.points[2], c.b), c.gap, 1e-4f)
        << c.why << ", as a rectangle";
    // Asked only within some distance: the same gap when it is within it, and above it when
    // it is not.
    const float exact = engine::gapToRectangle(c.a.points[0], c.a.points[2], c.b);
    const auto within = [&](float limit) {
      return engine::gapToRectangle(c.a.points[0], c.a.points[2], c.b.points.data(),
                                    c.b.points.size(), c.b.radius, limit);
    };
    EXPECT_EQ(within(exact), exact) << c.why;
    EXPECT_EQ(within(exact + 0.5f), exact) << c.why;
    if (exact > 0) {
      EXPECT_GT(within(exact / 2), exact / 2) << c.why;
    }
  }
}

struct SectorCase {
  const char* why;
  GroundOutline outline;
  std::optional<float> distance;
};

// A sensor at the origin looking along +y, 30 degrees either side, out to 2.5 m.
TEST(GroundOutline, WhatASensorsSectorSees) {
  const SectorCase cases[] = {
      {"a wall across, a metre ahead", box(-5, 1, 5, 1.2f), 1.0f},
      {"a wall across, beyond the range", box(-5, 3, 5, 3.2f), std::nullopt},
      {"a post well off to the side", box(1.9f, 0.9f, 2.1f, 1.1f), std::nullopt},
      {"a post just inside the sector's edge", box(0.5f, 1.0f, 0.7f, 1.2f), std::hypot(0.5f, 1.0f)},
      // Its nearest point (0.8, 1) is 38.7 degrees off the axis; the sector's edge at 30
      // degrees meets the box's left side at y = 0.8 / tan 30.
      {"a block whose near corner is outside the sector", box(0.8f, 1, 3, 2),
       0.8f / std::sin(30 * engine::kDegToRad)},
      {"a circle straight ahead", circle({0, 1.3f}, 0.3f), 1.0f},
      {"the sensor inside an obstacle", box(-1, -1, 1, 1), 0.0f},
      {"behind the sensor", box(-1, -2, 1, -1), std::nullopt},
  };
  for (const SectorCase& c : cases) {
    const auto seen = engine::nearestInSector({0, 0}, {0, 1}, 30, 2.5f, c.outline);
    ASSERT_EQ(seen.has_value(), c.distance.has_value()) << c.why;
    if (seen) {
      EXPECT_NEAR(*seen, *c.distance, 1e-4f) << c.why;
    }
  }
}

SolidShape upright(Vec3 centre, Vec3 half) {
  SolidShape s;
  s.kind = SolidShape::Kind::Box;
  s.centre = centre;
  s.halfExtents = half;
  s.boundsMin = centre - half;
  s.boundsMax = centre + half;
  return s;
}

TEST(GroundOutline, ShapesAreCutToTheBodysHeightAndSeenInTheCarsFrame) {
  // A car at (10, 0, 10) facing +X: its right is -Z, its front +X.
  const GroundFrame frame = GroundFrame::of({10, 0, 10}, {1, 0, 0});
  // A kerb 0.15 m high passes under a body that starts 0.2 m up; a wall does not.
  GroundOutline kerb, wall;
  EXPECT_FALSE(
      engine::outlineOf(upright({12, 0.075f, 10}, {0.5f, 0.075f, 2}), frame, 0.2f, 1.4f, kerb));
  ASSERT_TRUE(engine::outlineOf(upright({13, 1, 10}, {0.5f, 1, 2}), frame, 0.2f, 1.4f, wall));
  EXPECT_EQ(wall.points.size(), 4u);  // an upright box seen from above
  // 2.5 m ahead of the car's origin, from 2 m on its left to 2 m on its right.
  EXPECT_NEAR(engine::gapBetween(wall, box(-0.1f, 0, 0.1f, 2.5f)), 0, 1e-4f);
  EXPECT_NEAR(engine::gapBetween(wall, box(-0.1f, 0, 0.1f, 2.4f)), 0.1f, 1e-4f);
  EXPECT_NEAR(engine::gapBetween(wall, box(2.1f, 2.6f, 2.3f, 2.7f)), 0.1f, 1e-4f);
  // And back into the world, on the ground under the car.
  const Vec3 w = frame.toWorld({1, 2}, 0.5f);
  EXPECT_NEAR(w.x, 12, 1e-5f);
  EXPECT_NEAR(w.y, 0.5f, 1e-5f);
  EXPECT_NEAR(w.z, 9, 1e-5f);
}

}  // namespace
