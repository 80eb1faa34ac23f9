// The guide lines and the parking sensors share one query for the obstacles around the car:
// each must still see, at every step it looks, just what a query of its own would have shown
// it, when the car moves, turns (the lines then sweep somewhere new) and backs up.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/settings/settings.h"
#include "engine/vehicle/aids_cadence.h"
#include "engine/vehicle/guide_lines.h"
#include "engine/vehicle/nearby_obstacles.h"
#include "engine/vehicle/parking_sensors.h"
#include "vehicle_world.h"

using engine::GroundOutline;
using engine::Vec2;
using vehicle_testing::DrivingWorld;

namespace {

std::string box(const char* name, float x, float z, float sx, float sz) {
  return std::string(R"(, {"name": ")") + name + R"(", "position": [)" + std::to_string(x) +
         ", 1, " + std::to_string(z) + R"(], "components": [{"type": "Collider", "size": [)" +
         std::to_string(sx) + ", 2, " + std::to_string(sz) + "]}]}";
}

// Walls behind and beside the car, which only the sensors reach at first, and posts ahead to the
// right and left that the lines sweep over only once the car turns.
const std::string kYard = box("Behind", 0, -3.6f, 6, 0.4f) + box("Beside", -2.2f, 0, 0.4f, 6) +
                          box("RightPost", 4.5f, 5, 0.6f, 0.6f) +
                          box("LeftPost", -3.5f, 1.5f, 0.6f, 0.6f) +
                          box("Far", 0.5f, 9.5f, 3, 0.4f);

struct Own {
  engine::SensorReadings readings;
  engine::GuidePath path;
};

// What the car's aids would show with a query each, for its pose now (the lines for the
// steering they were predicted for).
Own ownQueries(DrivingWorld& w) {
  engine::PhysicsWorld& physics = engine::PhysicsWorld::of(w.t.world());
  const engine::CarController& car = w.controller();
  const engine::CarFootprint f = engine::footprintOf(car);
  const auto frame = engine::GroundFrame::of(w.car().position(), w.car().forward());
  const auto* body = w.car().findComponent<engine::Rigidbody>();
  std::vector<GroundOutline> outlines;
  Vec2 lo, hi;
  Own own;
  engine::sensorBounds(f, lo, hi);
  engine::outlinesAround(physics, body, frame, lo, hi, f.bottom, f.top, outlines);
  own.readings = engine::readSensors(f, outlines);
  const float steer = w.car().findComponent<engine::GuideLines>()->path().steerAngle;
  own.path = engine::predictGuidePath(f, steer, car.reversing());
  engine::sweptBounds(own.path, f, lo, hi);
  engine::outlinesAround(physics, body, frame, lo, hi, f.bottom, f.top, outlines);
  engine::measureClearances(own.path, f, outlines);
  return own;
}

TEST(SharedObstacleQuery, EachAidSeesWhatItsOwnQueryWouldAsTheCarMovesTurnsAndBacksUp) {
  DrivingWorld w{"car_saloon", kYard};
  const auto& sensors = *w.car().findComponent<engine::ParkingSensors>();
  const auto& lines = *w.car().findComponent<engine::GuideLines>();
  engine::Settings& settings = engine::Settings::of(w.t.world());
  const engine::NearbyObstacles& shared = engine::NearbyObstacles::of(w.t.world());
  struct Leg {
    const char* what;
    float throttle, steer;
    int steps;
  };
  const Leg legs[] = {{"creeping ahead", 0.3f, 0, 40},
                      {"turning right", 0.3f, 1, 60},
                      {"turning left", 0.3f, -1, 40},
                      {"backing up to the right", -0.4f, 1, 80},
                      {"backing up straight", -0.4f, 0, 40}};
  const engine::PhysicsWorld& physics = engine::PhysicsWorld::of(w.t.world());
  int touched = 0, read = 0, checked = 0, sensorLooks = 0, lineLooks = 0;
  for (const Leg& leg : legs) {
    w.drive(leg.throttle, leg.steer, 0);
    for (int i = 0; i < leg.steps; ++i) {
      // Now and then one aid goes off for a step: back on, it asks for much that the other
      // alone did not the step before.
      const bool linesOff = i % 15 == 7, sensorsOff = i % 15 == 11;
      settings.setBool(engine::GuideLines::kSetting, !linesOff);
      settings.setBool(engine::ParkingSensors::kSetting, !sensorsOff);
      w.steps(1);
      if (linesOff || sensorsOff) continue;
      ASSERT_TRUE(sensors.active() && lines.shown()) << leg.what;
      // Between the aids' beats each shows what it saw last; the steps they look are checked.
      const bool sensorsLooked = sensors.measuredAtStep() == physics.stepsTaken();
      const bool linesLooked = lines.measuredAtStep() == physics.stepsTaken();
      ++checked, sensorLooks += sensorsLooked, lineLooks += linesLooked;
      const Own own = ownQueries(w);
      for (size_t s = 0; s < own.readings.size() && sensorsLooked; ++s) {
        EXPECT_EQ(sensors.readings()[s], own.readings[s])
            << leg.what << " step " << i << " sensor " << s;
        read += own.readings[s].has_value();
      }
      if (!linesLooked) continue;
      EXPECT_LT(std::fabs(lines.path().steerAngle - w.controller().steerAngle()),
                engine::kGuideSteerStep)
          << leg.what << " step " << i;
      ASSERT_EQ(lines.path().samples.size(), own.path.samples.size());
      EXPECT_EQ(lines.path().firstTouch, own.path.firstTouch) << leg.what << " step " << i;
      touched += own.path.firstTouch >= 0;
      for (size_t s = 0; s < own.path.samples.size(); ++s) {
        EXPECT_EQ(lines.path().samples[s].leftClearance, own.path.samples[s].leftClearance)
            << leg.what << " step " << i << " sample " << s;
        EXPECT_EQ(lines.path().samples[s].rightClearance, own.path.samples[s].rightClearance)
            << leg.what << " step " << i << " sample " << s;
      }
    }
  }
  // The drive is a real one: the sensors read walls and the lines ran into posts on the way;
  // and the aids looked on about every other step of it, not once and not at every step.
  EXPECT_GT(read, 0);
  EXPECT_GT(touched, 0);
  for (int looks : {sensorLooks, lineLooks}) {
    EXPECT_GT(looks, checked / 3);
    EXPECT_LT(looks, checked * 2 / 3);
  }

  // Driving on with the steering held, one query a beat serves both aids.
  w.drive(0.3f, 0, 0);
  w.steps(5);
  const uint64_t before = shared.queries();
  w.steps(10 * engine::kAidsStride);
  EXPECT_EQ(shared.queries() - before, 10u);
}

// What the shared query keeps of the scenery from step to step never outlives what it saw: a
// post moved by a script is seen where it went at the aids' next beat, and the scene built
// again (with a physics world of its own) is seen afresh.
TEST(SharedObstacleQuery, APostMovedByAScriptAndTheSceneBuiltAgainAreSeenAtOnce) {
  DrivingWorld w{"car_saloon", box("Post", 0.3f, 3.6f, 0.4f, 0.4f)};
  auto expectOwnQueries = [&](const char* when) {
    const auto& sensors = *w.car().findComponent<engine::ParkingSensors>();
    const auto& lines = *w.car().findComponent<engine::GuideLines>();
    ASSERT_TRUE(sensors.active() && lines.shown()) << when;
    const Own own = ownQueries(w);
    for (size_t s = 0; s < own.readings.size(); ++s)
      EXPECT_EQ(sensors.readings()[s], own.readings[s]) << when << ", sensor " << s;
    EXPECT_EQ(lines.path().firstTouch, own.path.firstTouch) << when;
  };
  // Steps on until both aids have just looked: within a beat.
  auto stepToTheAidsBeat = [&] {
    const auto& physics = engine::PhysicsWorld::of(w.t.world());
    for (uint64_t i = 0; i < engine::kAidsStride; ++i) {
      w.steps(1);
      if (w.car().findComponent<engine::ParkingSensors>()->measuredAtStep() ==
              physics.stepsTaken() &&
          w.car().findComponent<engine::GuideLines>()->measuredAtStep() == physics.stepsTaken())
        return;
    }
    ADD_FAILURE() << "the aids did not look again within a beat";
  };
  auto readsSomething = [&] {
    for (const auto& r : w.car().findComponent<engine::ParkingSensors>()->readings())
      if (r) return true;
    return false;
  };
  // Long enough for the scenery to settle into the broadphase's still set.
  w.steps(30);
  stepToTheAidsBeat();
  expectOwnQueries("standing before the post");
  EXPECT_TRUE(readsSomething());
  w.t.object("Post").setPosition({0.3f, 1, -30});
  stepToTheAidsBeat();
  expectOwnQueries("the post taken away");
  EXPECT_FALSE(readsSomething());
  w.t.object("Post").setPosition({0.3f, 1, 3.6f});
  w.steps(30);
  w.t.loadScene("driving");
  w.steps(30);
  stepToTheAidsBeat();
  expectOwnQueries("the scene built again");
  EXPECT_TRUE(readsSomething());
}

}  // namespace
