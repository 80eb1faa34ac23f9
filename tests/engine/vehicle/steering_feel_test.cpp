// Sensitivity and dead zone: how far a given travel of the wheel, tilt or stick steers, and
// how quickly a held key builds up to full lock.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/vehicle/steering_feel.h"

namespace {

using engine::SteeringFeel;

TEST(SteeringFeel, TravelBecomesSteering) {
  struct Case {
    int sensitivity, deadzone;
    float raw, steer;
  };
  const Case cases[] = {
      {50, 0, 0.5f, 0.5f},        // straight through
      {50, 0, -0.25f, -0.25f},    // either way
      {50, 20, 0.2f, 0},          // inside the dead zone
      {50, 20, 0.6f, 0.5f},       // the rest of the travel spread over 0..1
      {50, 20, 1, 1},             // full travel is still full lock
      {100, 0, 0.0625f, 0.5f},    // most sensitive: ^0.25
      {0, 0, 0.5f, 0.0625f},      // least: ^4
      {75, 0, 0.25f, 0.5f},       // ^0.5
      {50, 100, 0.95f, 0.5f},     // the dead zone stops at 90% of the travel
      {50, 0, 1.5f, 1},           // beyond full travel
      {50, 0, NAN, 0},            // a broken reading steers nothing
  };
  for (const Case& c : cases) {
    SteeringFeel feel{c.sensitivity, c.deadzone};
    EXPECT_NEAR(feel.shape(c.raw), c.steer, 1e-4f)
        << "sensitivity " << c.sensitivity << ", dead zone " << c.deadzone << ", raw " << c.raw;
  }
}

TEST(SteeringFeel, KeysBuildUpFasterWhenMoreSensitive) {
  float last = 0;
  for (int s : {0, 25, 50, 75, 99}) {
    const float rate = SteeringFeel{s, 5}.keyRate();
    EXPECT_GT(rate, last) << "sensitivity " << s;
    last = rate;
  }
  EXPECT_GT((SteeringFeel{0, 0}.keyRate()), 1) << "full lock within a second even at the least";
  EXPECT_GT((SteeringFeel{100, 0}.keyRate() / 60), 2) << "at the most, full lock in one frame";
}

}  // namespace
