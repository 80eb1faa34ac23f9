// The car on its raycast vehicle: top speed, brakes, the automatic reverse, steering, a kerb,
// and its wheel models. Every case runs on each of the three car setups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/render/car_model.h"
#include "engine/render/material.h"
#include "vehicle_world.h"

using vehicle_testing::DrivingWorld;

namespace {

// Drives each car by setting throttle, steering, brake and handbrake on a DrivingWorld, advancing
// physics, then reading back the controller, the car's position and its lamps. An input stays in
// force until the next drive call, so one call covers the many steps that follow it. CarSetup
// holds the limits that the speed checks use, EachCar runs a case per car, and Steering pairs each
// car with each turn. The last test stands apart, loading its own scene to see what happens when a
// body or controls are lacking.
struct CarSetup {
  const char* prefab;
  float topSpeed;         // metres per second, as the prefab sets it
  float reverseTopSpeed;  // metres per second
};

// GoogleTest finds this by argument-dependent lookup, so a failing case shows the prefab's name,
// not the raw bytes of the struct.
void PrintTo(const CarSetup& c, std::ostream* os) {
  *os << c.prefab;
}

const CarSetup kCars[] = {
    {"car_compact", 8.5f, 3.5f}, {"car_saloon", 9.5f, 3.5f}, {"car_suv", 8.5f, 3.2f}};

// GoogleTest sets the parameter before it constructs the fixture, so the member initialiser can
// read it. Each test gets a new world, and nothing carries over from the one before.
struct EachCar : ::testing::TestWithParam<CarSetup> {
  DrivingWorld w{GetParam().prefab};
};

TEST_P(EachCar, SettlesOnItsWheelsWithItsOriginOnTheGround) {
  w.seconds(1);
  EXPECT_EQ(w.controller().wheelsOnGround(), 4);
  EXPECT_NEAR(w.car().position().y, 0, 0.06f);
  EXPECT_GT(w.uprightness(), 0.999f);
  EXPECT_NEAR(w.controller().speed(), 0, 0.05f);
}

// A step counts as 0.02 s, so the 600 steps cover 12 s. For car_compact the top speed counts as
// reached above 8.4 m/s, and no step may exceed 8.52. If the car never gets there, reachedAt keeps
// its -1 and fails the lower bound below.
TEST_P(EachCar, AcceleratesToItsTopSpeedAndNoFurther) {
  w.drive(1, 0, 0);
  float fastest = 0;
  float reachedAt = -1;
  for (int i = 0; i < 600; ++i) {
    w.steps(1);
    float v = w.controller().forwardSpeed();
    fastest = std::max(fastest, v);
    if (reachedAt < 0 && v > GetParam().topSpeed - 0.1f) reachedAt = static_cast<float>(i) * 0.02f;
  }
  EXPECT_LE(fastest, GetParam().topSpeed + 0.02f);
  EXPECT_GT(reachedAt, 1.0f);  // it accelerates, it does not jump
  EXPECT_LT(reachedAt, 6.0f);
  EXPECT_NEAR(w.car().position().x, 0, 0.1f);  // straight on
  EXPECT_GT(w.uprightness(), 0.99f);
}

TEST_P(EachCar, BrakesToAStopThenBacksUpWhileTheBrakeIsHeldAndCoastsToRest) {
  w.drive(1, 0, 0);
  w.seconds(6);
  const float from = w.car().position().z;
  w.drive(0, 0, 1);
  float stoppedAfter = -1;
  float stoppedAt = 0;
  // Stops at the first step slower than 0.05 m/s, or gives up after 150 steps (3 s) with
  // stoppedAfter still -1, which the assertion catches. The time uses i + 1 because step i has
  // already run: a stop seen at i = 49 took 1 s.
  for (int i = 0; i < 150 && stoppedAfter < 0; ++i) {
    w.steps(1);
    if (w.controller().forwardSpeed() < 0.05f) {
      stoppedAfter = static_cast<float>(i + 1) * 0.02f;
      stoppedAt = w.car().position().z;
    }
  }
  ASSERT_GT(stoppedAfter, 0) << "still rolling at " << w.controller().forwardSpeed();
  EXPECT_LT(stoppedAfter, 1.6f);
  EXPECT_LT(stoppedAt - from, 7.0f);
  // Still holding the brake: it backs up, no faster than its reverse top speed.
  float slowest = 0;
  for (int i = 0; i < 250; ++i) {
    w.steps(1);
    slowest = std::min(slowest, w.controller().forwardSpeed());
  }
  EXPECT_LT(w.car().position().z, stoppedAt - 3);
  EXPECT_GE(slowest, -GetParam().reverseTopSpeed - 0.02f);
  // After 5 s of held brake the speed must have settled at the reverse limit; the check above only
  // proves that it was not exceeded.
  EXPECT_NEAR(w.controller().forwardSpeed(), -GetParam().reverseTopSpeed, 0.15f);
  // Let go: it rolls to rest and stays there.
  w.drive(0, 0, 0);
  w.seconds(5);
  EXPECT_NEAR(w.controller().speed(), 0, 0.05f);
  const engine::Vec3 rest = w.car().position();
  w.seconds(2);
  EXPECT_NEAR(distance(w.car().position(), rest), 0, 0.01f);
}

TEST_P(EachCar, ThrottleWhileRollingBackwardsBrakesFirstThenDrivesOn) {
  w.drive(0, 0, 1);
  w.seconds(4);
  ASSERT_LT(w.controller().forwardSpeed(), -2);
  w.drive(1, 0, 0);
  w.seconds(0.3f);
  // Braking, not yet driving: slower backwards, the engine not pulling.
  EXPECT_LT(w.controller().forwardSpeed(), 0);
  EXPECT_GT(w.controller().forwardSpeed(), -2);
  w.seconds(3);
  EXPECT_GT(w.controller().forwardSpeed(), 4);
}

TEST_P(EachCar, TheHandbrakeStopsItSoonerThanCoasting) {
  // Each call builds its own world, so both runs brake from the same start. The car must be at
  // rest after the 12 s, or the distance returned would not be its full stopping distance.
  auto stoppingDistance = [&](bool handbrake) {
    DrivingWorld run{GetParam().prefab};
    run.drive(1, 0, 0);
    run.seconds(4);
    const float from = run.car().position().z;
    run.drive(0, 0, 0, handbrake);
    run.seconds(12);
    EXPECT_NEAR(run.controller().speed(), 0, 0.05f);
    return run.car().position().z - from;
  };
  EXPECT_LT(stoppingDistance(true), 0.5f * stoppingDistance(false));
}

struct SteerCase {
  float steer;
  float turnSign;  // the heading grows (right) or shrinks (left)
  const char* name;
};

void PrintTo(const SteerCase& c, std::ostream* os) {
  *os << c.name;
}

// The tuple's order, car then turn, must match the order of the generators given to Combine and
// the indices used to name the cases.
struct Steering : ::testing::TestWithParam<std::tuple<CarSetup, SteerCase>> {};

TEST_P(Steering, TurnsTheWayTheWheelsPoint) {
  const auto& [car, turn] = GetParam();
  DrivingWorld w{car.prefab};
  w.drive(0.5f, turn.steer, 0);
  w.seconds(2.5f);
  // Multiplying by turnSign lets one set of bounds serve both directions: a left turn with a steer
  // angle of -25 gives -1 * -25 = 25, which passes the bound of 20.
  EXPECT_GT(turn.turnSign * w.controller().steerAngle(), 20);
  EXPECT_GT(turn.turnSign * w.heading(), 25);
  EXPECT_GT(turn.turnSign * w.car().position().x, 1);
  EXPECT_GT(w.uprightness(), 0.98f);
  // Let go of the wheel: the wheels come straight and the heading holds.
  w.drive(0.5f, 0, 0);
  w.seconds(1);
  EXPECT_NEAR(w.controller().steerAngle(), 0, 1e-3f);
  const float heading = w.heading();
  w.seconds(1);
  EXPECT_NEAR(w.heading(), heading, 1.0f);
}

TEST_P(EachCar, StaysUprightOverAKerbTakenAtAnAngle) {
  // The text opens with a comma because it continues a list of scene objects. The kerb is 0.15
  // high and centred at 0.075, so it stands on the ground at height 0, and its 30 degree turn
  // makes the left and right wheels meet it at different moments.
  DrivingWorld kerb{GetParam().prefab, R"(,
    {"name": "Kerb", "position": [0, 0.075, 12], "rotation": [0, 30, 0],
     "components": [{"type": "Collider", "size": [12, 0.15, 0.3]}]})"};
  kerb.drive(1, 0, 0);
  float leastUpright = 1;
  // The lowest uprightness over all steps is kept, because a car that tipped on the kerb could be
  // level again by the end.
  for (int i = 0; i < 300; ++i) {
    kerb.steps(1);
    leastUpright = std::min(leastUpright, kerb.uprightness());
  }
  EXPECT_GT(kerb.car().position().z, 25);  // over it and on
  EXPECT_GT(leastUpright, 0.96f);
  EXPECT_EQ(kerb.controller().wheelsOnGround(), 4);
  EXPECT_NEAR(kerb.heading(), 0, 5);
}

TEST_P(EachCar, WheelModelsSitOnTheWheelsTurnWithTheSteeringAndSpinWithTheRoad) {
  w.seconds(0.5f);
  engine::GameObject& frontLeft = w.t.object("Car/WheelFL");
  engine::GameObject& rearLeft = w.t.object("Car/WheelRL");
  const float radius = frontLeft.position().y;
  EXPECT_GT(radius, 0.25f);  // at its centre, above the ground by its radius
  EXPECT_LT(frontLeft.position().x, -0.6f);
  EXPECT_GT(frontLeft.position().z, 1);
  w.drive(0, 1, 0);
  w.seconds(0.5f);
  // With y up and z forwards, a wheel turned 30 degrees to the right has its axle at x = 0.87, z =
  // -0.5, so negating z makes the angle +30, the same sign as steerAngle.
  auto yawOf = [](engine::GameObject& o) {
    engine::Vec3 axle = o.right();  // the axle keeps level while the wheel spins
    return std::atan2(-axle.z, axle.x) * engine::kRadToDeg;
  };
  EXPECT_NEAR(yawOf(frontLeft), w.controller().steerAngle(), 1);
  EXPECT_NEAR(yawOf(rearLeft), 0, 1);
  // Rolling forwards, the top of the wheel moves forwards: it pitches nose down.
  w.drive(0.3f, 0, 0);
  w.seconds(0.3f);
  // The comparison spans a single step after a short run-up. The wheel's own up direction moves
  // forwards only while it is within a quarter turn of upright; past that it swings back and the
  // sign of the check would flip.
  const engine::Quat before = rearLeft.rotation();
  w.steps(1);
  const engine::Vec3 topBefore = before * engine::Vec3::up();
  const engine::Vec3 topAfter = rearLeft.rotation() * engine::Vec3::up();
  EXPECT_GT(dot(topAfter - topBefore, w.car().forward()), 0.01f);
}

TEST_P(EachCar, BrakeLightsLightWhileThePedalsBrakeAndReversingLampsWhileItBacksUp) {
  const auto& model = *w.car().findComponent<engine::CarModel>();
  // Joins both flags into one text, so a single comparison checks the pair and a failure shows
  // both.
  auto lamps = [&] {
    return std::string(model.braking() ? "brake" : "-") + " " +
           (model.reversing() ? "reverse" : "-");
  };
  // Reads the material the lamp is drawn with, which shows that the flags also reach the visible
  // model.
  auto material = [&](const char* lamp) {
    return w.t.object(std::string("Car/") + lamp).component<engine::MeshRenderer>().materialName;
  };
  w.drive(1, 0, 0);
  w.seconds(2);
  EXPECT_EQ(lamps(), "- -") << "driving on";
  w.drive(0, 0, 1);
  w.steps(2);
  EXPECT_EQ(lamps(), "brake -") << "braking while rolling forwards";
  EXPECT_EQ(material("TaillightL"), "car-brakelight");
  EXPECT_EQ(material("TaillightR"), "car-brakelight");
  w.seconds(3);  // stopped, and the held brake backs it up
  ASSERT_LT(w.controller().forwardSpeed(), -0.5f);
  EXPECT_EQ(lamps(), "- reverse");
  EXPECT_EQ(material("ReverseLightL"), "car-reverse-light-on");
  EXPECT_EQ(material("TaillightL"), "car-taillight");
  w.drive(1, 0, 0);
  w.steps(2);
  EXPECT_EQ(lamps(), "brake reverse") << "the throttle brakes it while it still rolls back";
  w.seconds(3);
  EXPECT_EQ(lamps(), "- -");
  EXPECT_EQ(material("ReverseLightR"), "car-reverse-light");
  // Coasting or on the handbrake alone, the brake lights stay off.
  w.drive(0, 0, 0, true);
  w.steps(5);
  EXPECT_FALSE(model.braking());
  // Out of the physics world, every lamp the car drove goes out.
  w.drive(0, 0, 1);
  w.steps(2);
  ASSERT_TRUE(model.braking());
  // No step runs between disabling the controller and the check, so the lamps must go out as part
  // of disabling it, not at the next update.
  w.controller().setEnabled(false);
  EXPECT_EQ(lamps(), "- -");
}

// Names each case after its prefab instead of an index. GoogleTest needs such names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cars, EachCar, ::testing::ValuesIn(kCars),
                         [](const auto& info) { return std::string(info.param.prefab); });

const SteerCase kTurns[] = {{1, 1, "right"}, {-1, -1, "left"}};

// Yields six cases, three cars by two turns, with names such as car_compact_right.
INSTANTIATE_TEST_SUITE_P(
    Cars, Steering, ::testing::Combine(::testing::ValuesIn(kCars), ::testing::ValuesIn(kTurns)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).prefab) + "_" + std::get<1>(info.param).name;
    });

TEST(CarController, ACarWithoutABodyOrControlsSaysSoAndStandsStill) {
  testing_support::TestWorld t;
  // Capturing starts before the scene is loaded, so messages logged during loading are caught too.
  engine::CaptureSink log{t.log()};
  t.loadSceneText("lonely", R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "Collider", "size": [50, 1, 50]}]},
    {"name": "Cart", "components": [{"type": "CarController"}]},
    {"prefab": "car_compact", "name": "Free"}]})");
  // Full throttle is scripted so that standing still can only come from the missing controls, not
  // from a lack of input.
  t.world().input().scripted = true;
  t.world().input().script = {1, 0, 0, false};
  t.frames(60, vehicle_testing::kStep);
  EXPECT_TRUE(log.contains("CarController on 'Cart' needs a dynamic Rigidbody on the same object"));
  EXPECT_TRUE(
      log.contains("CarController on 'Free': no controls are set, so the car takes no input"));
  // One message after 60 frames shows that the complaint is not repeated every frame.
  EXPECT_EQ(log.count("CarController on 'Cart' needs a dynamic Rigidbody on the same object"), 1);
  EXPECT_NEAR(t.object("Free").position().z, 0, 0.01f);
}

}  // namespace
