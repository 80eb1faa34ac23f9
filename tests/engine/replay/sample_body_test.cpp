// Watching back and the ghost read the car's pose between half-second snapshots.
#include <gtest/gtest.h>

#include "engine/replay/recording.h"

namespace {

TEST(SampleBody, FollowsSteadyMotionExactlyAndHoldsAtTheEnds) {
  engine::Recording r;
  r.bodies = {"Car", "Cone"};
  // The car drives at 4 m/s along +Z; the cone is in one snapshot only.
  for (uint32_t step = 1; step <= 101; step += 25) {
    const float t = static_cast<float>(step) * engine::GameTime::kFixedStep;
    engine::Snapshot s;
    s.step = step;
    s.bodies.push_back({0, {{0, 0, 4 * t}, {0, 0, 0, 1}, {0, 0, 4}, {}}});
    if (step == 51) s.bodies.push_back({1, {{5, 0, 5}, {0, 0, 0, 1}, {}, {}}});
    r.snapshots.push_back(s);
  }
  struct Case {
    float seconds;
    float z;
    const char* why;
  };
  for (const Case& c : {Case{0.77f, 3.08f, "between two snapshots"},
                        Case{1.02f, 4.08f, "on a snapshot"},
                        Case{0.0f, 0.08f, "before the first: held at it"},
                        Case{9.0f, 8.08f, "after the last: held at it"}}) {
    auto s = engine::sampleBody(r, 0, c.seconds);
    ASSERT_TRUE(s) << c.why;
    EXPECT_NEAR(s->position.z, c.z, 1e-4) << c.why;
  }
  auto cone = engine::sampleBody(r, 1, 3);
  ASSERT_TRUE(cone);
  EXPECT_EQ(cone->position.x, 5);
  EXPECT_FALSE(engine::sampleBody(r, 2, 1));
}

}  // namespace
