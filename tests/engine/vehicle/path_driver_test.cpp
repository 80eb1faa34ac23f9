// The closed-loop driver: drive-to and drive-path take a real car, with its own handling, to
// the points asked, forwards and in reverse; they stop there (or hand on between the points of
// a path); a car that cannot get there fails with the point named; bad words are errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "engine/automation/console.h"
#include "engine/register.h"
#include "engine/vehicle/path_driver.h"
#include "vehicle_world.h"

using testing::HasSubstr;

namespace {

struct DriveRun {
  int status;
  std::string err;
};

// Runs `lines` on a DrivingWorld, one physics step per frame, watching every frame.
DriveRun drive(vehicle_testing::DrivingWorld& w, const std::string& lines,
          const std::function<void()>& eachFrame = {}) {
  std::ostringstream out, err;
  engine::Console console(w.t.world(), out, err, [&](float dt) {
    w.t.world().runFrame(dt);
    if (eachFrame) eachFrame();
  });
  engine::addEngineConsoleCommands(console);
  std::istringstream in("scene driving\ndt 0.02\nframes 1\n" + lines + "\n");
  const int status = console.run(in, "p.fcs");
  return {status, err.str()};
}

float groundDistance(engine::Vec3 p, float x, float z) {
  return std::hypot(p.x - x, p.z - z);
}

struct Target {
  const char* prefab;
  float x, z;
  const char* direction;
};

void PrintTo(const Target& t, std::ostream* os) {
  *os << t.prefab << " to " << t.x << " " << t.z << " " << t.direction;
}

class DriveTo : public ::testing::TestWithParam<Target> {};

TEST_P(DriveTo, StopsTheCarsCentreOnThePoint) {
  const Target t = GetParam();
  vehicle_testing::DrivingWorld w(t.prefab);
  bool reversed = false;
  const DriveRun r = drive(w,
                      "drive-to " + std::to_string(t.x) + " " + std::to_string(t.z) + " " +
                          t.direction,
                      [&] { reversed |= w.controller().forwardSpeed() < -0.5f; });
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_LT(groundDistance(w.car().position(), t.x, t.z), 0.35f);
  EXPECT_LT(std::fabs(w.controller().forwardSpeed()), 0.1f) << "it stopped there";
  EXPECT_EQ(reversed, std::string(t.direction) == "reverse");
}

// Straight on, off to either side, and behind in reverse, with the three cars' handling.
const Target kTargets[] = {
    {"car_compact", 0, 25, "forward"}, {"car_saloon", 9, 30, "forward"},
    {"car_suv", -9, 30, "forward"},    {"car_compact", 0, -12, "reverse"},
    {"car_saloon", 6, -15, "reverse"}, {"car_suv", -6, -15, "reverse"},
};
INSTANTIATE_TEST_SUITE_P(Cars, DriveTo, ::testing::ValuesIn(kTargets));

TEST(DrivePath, PassesThePointsOnTheWayAtSpeedAndEndsLinedUpWithTheLastLeg) {
  vehicle_testing::DrivingWorld w("car_saloon");
  // Up, a right-angle turn to the right, and along.
  const float points[][2] = {{0, 20}, {12, 32}, {30, 32}};
  float nearest[3] = {1e9f, 1e9f, 1e9f};
  float speedAtSecond = 0;
  const DriveRun r = drive(w, "drive-speed 5\ndrive-path 0 20 12 32 30 32", [&] {
    for (int i = 0; i < 3; ++i) {
      const float d = groundDistance(w.car().position(), points[i][0], points[i][1]);
      if (d < nearest[i]) {
        nearest[i] = d;
        if (i == 1) speedAtSecond = w.controller().forwardSpeed();
      }
    }
  });
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_LT(nearest[0], 1.0f);
  EXPECT_LT(nearest[1], 1.5f);
  EXPECT_GT(speedAtSecond, 2.0f) << "it did not stop at the point on the way";
  EXPECT_LT(groundDistance(w.car().position(), 30, 32), 0.35f);
  EXPECT_NEAR(w.heading(), 90, 6) << "lined up along +X, the last leg";
}

TEST(DriveTo, ReversesIntoABayBesideTheRoadLikeAPlayer) {
  // Past a side bay, then backwards round into it: the path a level's script gives.
  vehicle_testing::DrivingWorld w("car_compact");
  const DriveRun r = drive(w, "drive-to 0 14\ndrive-path 0 9 -3 6 -6 6 -9 6 reverse");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_LT(groundDistance(w.car().position(), -9, 6), 0.35f);
  EXPECT_NEAR(std::fabs(w.heading()), 90, 8) << "nose out, across the road";
}

TEST(DriveTo, FailsNamingThePointWhenAWallStopsTheCar) {
  vehicle_testing::DrivingWorld w(
      "car_compact",
      R"(, {"name": "Wall", "position": [0, 1, 10], "components": [{"type": "Collider", "size": [20, 2, 0.5]}]})");
  const DriveRun r = drive(w, "drive-to 0 20");
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("p.fcs:4: expected drive-to 0 20 to reach (0, 20), but the car is stuck"));
  EXPECT_THAT(r.err, HasSubstr("m short, with the car at (0"));
  EXPECT_LT(w.car().position().z, 10) << "it stayed behind the wall";
}

TEST(DriveTo, DrivesOnlyThroughTheDrivingControls) {
  vehicle_testing::DrivingWorld w("car_compact");
  // As at the end of a level: the controls panel is hidden after the first frame.
  const DriveRun r = drive(w, "drive-to 0 20", [&] { w.panel().setActive(false); });
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("but the car takes no input: its driving controls are hidden"));
}

struct BadLine {
  const char* line;
  const char* message;
};

void PrintTo(const BadLine& b, std::ostream* os) {
  *os << b.line;
}

class DriverErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(DriverErrors, AreReportedWithTheLineAndWhatWasExpected) {
  vehicle_testing::DrivingWorld w;
  const DriveRun r = drive(w, GetParam().line);
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr(std::string("p.fcs:4: error: ") + GetParam().message));
}

const BadLine kBadLines[] = {
    {"drive-to 1", "command 'drive-to' takes 2 to 3 word(s), got 1"},
    {"drive-to a 2", "a point's X must be a number, got 'a'"},
    {"drive-to 1 nan", "a point's Z must be a number, got 'nan'"},
    {"drive-to 1 2 sideways", "drive-to: the direction must be forward or reverse, got 'sideways'"},
    {"drive-path 1 2 3", "drive-path: the direction must be forward or reverse, got '3'"},
    {"drive-path 1 2 3 reverse", "drive-path takes X Z pairs of ground points, got an X without its Z"},
    {"drive-path reverse 1 2", "drive-path: the direction goes after the points, got 'reverse' as word 1"},
    {"drive-speed 0", "the speed must be within 0.5..15 metres per second, got 0"},
    {"drive-speed fast", "the speed must be a number, got 'fast'"},
};
INSTANTIATE_TEST_SUITE_P(Console, DriverErrors, ::testing::ValuesIn(kBadLines));

TEST(DriveTo, NeedsAShownCarWithDrivingControls) {
  vehicle_testing::DrivingWorld w;
  const DriveRun r = drive(w, "drive-to 0 5", [&] { w.car().setActive(false); });
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("p.fcs:4: error: drive-to 0 5: no car with driving controls is shown"));
}

// The steering's sign, without physics: a point off to one side is steered towards with the
// wheels turned to that side, nose first or tail first.
TEST(PathDriverSteering, TurnsTheWheelsTowardsTheSideOfThePoint) {
  struct Case {
    engine::DriveDirection direction;
    float x, z;
    float sign;
  };
  const Case cases[] = {
      {engine::DriveDirection::Forward, 5, 10, 1},
      {engine::DriveDirection::Forward, -5, 10, -1},
      {engine::DriveDirection::Reverse, 5, -10, 1},
      {engine::DriveDirection::Reverse, -5, -10, -1},
  };
  for (const Case& c : cases) {
    engine::PathDriver d({0, 0}, {{c.x, c.z}}, c.direction, {}, {});
    const engine::DriveCommand cmd = d.step({{0, 0, 0}, {0, 0, 1}, 0}, 0.02f);
    EXPECT_EQ(std::copysign(1.0f, cmd.steer), c.sign) << c.x << " " << c.z;
    EXPECT_GT(std::fabs(cmd.steer), 0.2f);
    // From a standstill: forwards is throttle, backwards is the throttle below zero.
    EXPECT_EQ(cmd.throttle > 0, c.direction == engine::DriveDirection::Forward);
    EXPECT_EQ(cmd.throttle < 0, c.direction == engine::DriveDirection::Reverse);
  }
}

}  // namespace
