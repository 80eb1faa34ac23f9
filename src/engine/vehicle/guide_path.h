// Guide lines: where a car's leading corners will go if it keeps its steering, and how close
// its body comes to anything solid on the way. Pure functions of the car's setup and the
// obstacles around it; the GuideLines component feeds them and draws the result.
//
// All positions are in the car's ground frame at the moment of the prediction (ground_outline.h:
// metres, x to its right, y towards its front).
#pragma once

#include <array>
#include <limits>
#include <vector>

#include "engine/core/math.h"
#include "engine/vehicle/ground_outline.h"

namespace engine {

class CarController;

// What of a car the prediction needs, in the car's own axes (metres, x right, z forward, y up
// from its origin on the ground).
struct CarFootprint {
  float left = -0.9f, right = 0.9f;  // the body's sides (x)
  float back = -2.3f, front = 2.3f;  // its ends (z)
  float bottom = 0.2f, top = 1.4f;   // its underside and roof (y): what it can touch
  float frontAxle = 1.3f;            // z of the front wheels, which steer
  float rearAxle = -1.25f;           // z of the rear wheels, which do not
  bool operator==(const CarFootprint&) const = default;
};

// The car's footprint from its CarController (the axles) and the first solid box Collider on
// its object (the body); a car is built at scale 1. Without such a collider the body is taken
// as the wheels' rectangle.
CarFootprint footprintOf(const CarController& car);

// How far the lines reach and where their distance ticks are, metres of travel of the middle
// of the leading bumper.
constexpr float kGuideLength = 8;
constexpr float kGuideStep = 0.25f;
constexpr std::array<float, 3> kGuideTicks = {1, 2, 3};
// The lines are predicted again once the steering at the front wheels has moved this many
// degrees from what they show: at 8 m out that moves them under 2 cm, less than the prediction
// itself is true to (it leaves out the tyres' slip), and a steering that drifts with the speed
// does not redraw them at every look.
constexpr float kGuideSteerStep = 0.1f;
// Under this much clearance (metres) the lines turn amber; at none they turn red.
constexpr float kCloseClearance = 0.5f;
// Clearances are looked for this far out from the body; anything farther counts as clear. A
// clearance at or past the amber band's edge draws the same as none, so the search stops there.
constexpr float kClearanceReach = kCloseClearance;

enum class GuideBand { Clear, Close, Touching };

struct GuidePath {
  bool reversing = false;
  float steerAngle = 0;  // degrees at the front wheels, positive right
  struct Sample {
    float travel = 0;    // metres the middle of the leading bumper has come
    Vec2 position;       // the car's origin
    Vec2 forward{0, 1};  // unit: where the car's front points
    Vec2 left, right;    // the leading left and right corners of the body
    // Metres between each half of the body (split down its middle) and the nearest obstacle;
    // infinity when none is within kClearanceReach. Past the first touch the car cannot go, so
    // both are 0 there, unmeasured.
    float leftClearance = std::numeric_limits<float>::infinity();
    float rightClearance = std::numeric_limits<float>::infinity();
  };
  std::vector<Sample> samples;  // from the car's place now, every kGuideStep
  int firstTouch = -1;          // the first sample where the body touches something, or -1
  std::array<int, kGuideTicks.size()> ticks{};  // the sample at each distance tick

  // A sample's band on one side. Every sample from the first touch on is Touching: the car
  // cannot get past it.
  GuideBand band(size_t sample, bool leftSide) const;
};

// The band of a clearance in metres (before the first touch).
inline GuideBand bandOf(float clearance) {
  if (clearance <= 0) return GuideBand::Touching;
  return clearance < kCloseClearance ? GuideBand::Close : GuideBand::Clear;
}

// The path for the car going forwards (or backwards) with its front wheels at `steerAngle`
// degrees: the rear axle's middle rolls on a circle through the turn's centre on the rear
// axle's line, L / tan(angle) to the side, L the wheelbase; straight at no angle. Each sample is
// the one before carried on by the same turn (or the same shift), so every step of the path is
// the first one turned with the car. Clearances are left at infinity.
GuidePath predictGuidePath(const CarFootprint& car, float steerAngle, bool reversing);
// The same into `path`, its storage reused.
void predictGuidePath(const CarFootprint& car, float steerAngle, bool reversing, GuidePath& path);

// The box in the ground frame that the body sweeps along the path, grown by kClearanceReach:
// where obstacles can matter.
void sweptBounds(const GuidePath& path, const CarFootprint& car, Vec2& lo, Vec2& hi);

// Fills in each sample's clearances and the first touch from the obstacles' outlines (ground
// frame of the prediction, cut to the body's height). The samples after the first touch are not
// measured: their clearances are set to 0, as their bands are Touching whatever stands there.
void measureClearances(GuidePath& path, const CarFootprint& car,
                       const std::vector<GroundOutline>& obstacles);
// The same, passing over the obstacles wholly outside the box `lo`..`hi` of sweptBounds, which
// nothing within reach of the body lies beyond.
void measureClearances(GuidePath& path, const CarFootprint& car,
                       const std::vector<GroundOutline>& obstacles, Vec2 lo, Vec2 hi);

}  // namespace engine
