// Parking sensors on the saloon standing among walls at known distances, their beeps, and the
// display that shows them.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include <cctype>

#include "engine/core/game_time.h"
#include "engine/settings/settings.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/parking_sensor_display.h"
#include "engine/vehicle/parking_sensors.h"
#include "vehicle_world.h"

using engine::ParkingSensorDisplay;
using engine::ParkingSensors;
using vehicle_testing::DrivingWorld;

namespace {

// The saloon's body is 1.82 m wide and 4.6 m long about its origin: bumpers at z = +-2.3, sides
// at x = +-0.91. Its sensors sit on the bumpers at x = +-0.273 (looking straight out) and
// x = +-0.728 (looking 40 degrees outwards), each seeing 30 degrees either side.
std::string wall(const char* name, float x, float y, float z, float sx, float sy, float sz,
                 bool trigger = false) {
  return std::string(R"(, {"name": ")") + name + R"(", "position": [)" + std::to_string(x) + ", " +
         std::to_string(y) + ", " + std::to_string(z) +
         R"(], "components": [{"type": "Collider", )" + (trigger ? R"("isTrigger": true, )" : "") +
         R"("size": [)" + std::to_string(sx) + ", " + std::to_string(sy) + ", " +
         std::to_string(sz) + "]}]}";
}

constexpr float kNone = -1;

struct Fixture {
  const char* why;
  std::string objects;
  // front-left, front-centre-left, front-centre-right, front-right, then the rear ones.
  float expected[engine::kSensorCount];
};

std::string nameOf(const ::testing::TestParamInfo<Fixture>& info) {
  std::string n;
  for (const char* p = info.param.why; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
  return n;
}

const Fixture kFixtures[] = {
    // Straight-on sensors see the wall square on; the corner ones see it first along the inner
    // edge of their cones, 10 degrees off straight ahead: 1 / cos 10 = 1.0154.
    {"a wall across the front 1 m from the bumper",
     wall("Wall", 0, 1, 3.55f, 10, 2, 0.5f),
     {1.0154f, 1.0f, 1.0f, 1.0154f, kNone, kNone, kNone, kNone}},
    {"a wall across the back 0.5 m from the bumper",
     wall("Wall", 0, 1, -3.05f, 10, 2, 0.5f),
     {kNone, kNone, kNone, kNone, 0.5077f, 0.5f, 0.5f, 0.5077f}},
    // A wall along the left side 0.4 m out (x = -1.31): the corner sensors reach it along the
    // outer edge of their cones, 70 degrees out: 0.582 / sin 70 = 0.6194; the left centre
    // sensors along their cones' left edges, 30 degrees out: 1.037 / sin 30 = 2.074.
    {"a wall along the left side 0.4 m out",
     wall("Wall", -1.56f, 1, 0, 0.5f, 2, 20),
     {0.6194f, 2.074f, kNone, kNone, 0.6194f, 2.074f, kNone, kNone}},
    // A post whose nearest corner (1.4, 2.9) is 48 degrees right of straight ahead from the
    // front-right sensor: hypot(0.672, 0.6) = 0.9009. A trigger volume fills the space right
    // in front of the middle sensors and is not seen.
    {"a post off the front right corner and a trigger volume ahead",
     wall("Post", 1.5f, 1, 3, 0.2f, 2, 0.2f) + wall("Zone", 0, 1, 3.3f, 1.6f, 2, 1, true),
     {kNone, kNone, kNone, 0.9009f, kNone, kNone, kNone, kNone}},
    {"a kerb across the front that the body clears",
     wall("Kerb", 0, 0.075f, 2.8f, 10, 0.15f, 0.3f),
     {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {"a wall beyond the range",
     wall("Wall", 0, 1, 5.1f, 10, 2, 0.5f),
     {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
};

struct SensorFixture : ::testing::TestWithParam<Fixture> {};

TEST_P(SensorFixture, EverySensorReadsTheDistanceToWhatItsConeSees) {
  DrivingWorld w{"car_saloon", GetParam().objects};
  w.seconds(0.5f);
  const ParkingSensors& sensors = *w.car().findComponent<ParkingSensors>();
  ASSERT_TRUE(sensors.active());
  for (int i = 0; i < engine::kSensorCount; ++i) {
    const auto& reading = sensors.readings()[static_cast<size_t>(i)];
    const float want = GetParam().expected[i];
    const char* name = engine::kSensorNames[static_cast<size_t>(i)];
    if (want == kNone) {
      EXPECT_FALSE(reading) << name << " reads " << (reading ? *reading : 0);
    } else {
      ASSERT_TRUE(reading) << name;
      EXPECT_NEAR(*reading, want, 0.05f) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Walls, SensorFixture, ::testing::ValuesIn(kFixtures), nameOf);

TEST(ParkingBeeps, QuickenAsTheNearestReadingFallsAndHoldASteadyToneUnder30cm) {
  EXPECT_FALSE(engine::beepInterval(std::nullopt));
  EXPECT_FALSE(engine::beepInterval(2.6f));
  EXPECT_EQ(engine::beepInterval(0.29f), 0.0f);
  float last = *engine::beepInterval(2.5f);
  EXPECT_NEAR(last, 0.9f, 1e-5f);
  for (float d = 2.4f; d >= 0.3f; d -= 0.1f) {
    const float now = *engine::beepInterval(d);
    EXPECT_LT(now, last) << d;
    EXPECT_GT(now, 0) << d;
    last = now;
  }
}

TEST(ParkingBeeps, TheRearBeepsInReverseAndTheFrontOnlyWhileCreepingForwards) {
  // Walls 1 m behind and 1 m to the left of the car's whole length.
  DrivingWorld w{"car_saloon", wall("Back", 0, 1, -3.55f, 10, 2, 0.5f) +
                                   wall("Side", -2.16f, 1, 20, 0.5f, 2, 60)};
  w.seconds(0.5f);
  const ParkingSensors& sensors = *w.car().findComponent<ParkingSensors>();
  // Standing in forward gear: the front sensors listen, and see the side wall.
  const auto front = sensors.beeping();
  ASSERT_TRUE(front);
  // In reverse the rear ones take over: the wall behind is nearer than the side wall.
  w.drive(0, 0, 1);
  w.steps(3);
  ASSERT_TRUE(w.controller().reversing());
  ASSERT_TRUE(sensors.beeping());
  EXPECT_LT(*sensors.beeping(), *front);
  // Forwards, past 8 km/h, the front sensors fall silent although the side wall is still seen.
  w.drive(1, 0, 0);
  bool beepedSlow = false;
  for (int i = 0; i < 300 && w.controller().forwardSpeed() < engine::kCreepSpeed + 0.5f; ++i) {
    w.steps(1);
    if (w.controller().forwardSpeed() > 0.5f && w.controller().forwardSpeed() < 2)
      beepedSlow = beepedSlow || sensors.beeping().has_value();
  }
  EXPECT_TRUE(beepedSlow);
  ASSERT_GT(w.controller().forwardSpeed(), engine::kCreepSpeed);
  EXPECT_TRUE(sensors.readings()[0]);
  EXPECT_FALSE(sensors.beeping());
  // A frozen game beeps not at all.
  w.drive(0, 0, 1);
  w.seconds(3);
  w.t.world().time().setTimeScale(0);
  w.steps(1);
  EXPECT_FALSE(sensors.beeping());
}

TEST(ParkingSensorsSetting, SwitchesTheSensorsAndTheirDisplayOff) {
  const std::string display = R"(, {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
    {"name": "Sensors", "components": [{"type": "UiRect", "size": [160, 160]},
                                        {"type": "ParkingSensorDisplay"}]}]})";
  DrivingWorld w{"car_saloon", wall("Wall", 0, 1, 3.55f, 10, 2, 0.5f) + display};
  w.seconds(0.3f);
  const auto& shown = *w.t.object("Hud/Sensors").findComponent<ParkingSensorDisplay>();
  ASSERT_TRUE(shown.showing());
  // 1.0 m and 1.015 m fall in the band from 0.6 to 1.2 m; the rear sees nothing.
  EXPECT_EQ(shown.litBands()[1], 2);
  EXPECT_EQ(shown.litBands()[3], 2);
  EXPECT_EQ(shown.litBands()[5], -1);
  EXPECT_TRUE(w.t.object("Hud/Sensors/FrontCentreLeft/Band2").activeInHierarchy());

  // The lit arc takes its band's colour and keeps up with an edit of it while the reading
  // holds.
  auto colourOf = [&](const char* arc) {
    return w.t.object(std::string("Hud/Sensors/FrontCentreLeft/") + arc)
        .findComponent<engine::Image>()
        ->color;
  };
  EXPECT_EQ(colourOf("Band2"), shown.bandColors[2]);
  EXPECT_EQ(colourOf("Band1"), shown.idleColor);
  w.t.object("Hud/Sensors").findComponent<ParkingSensorDisplay>()->bandColors[2] = {0, 0, 1, 1};
  w.steps(1);
  ASSERT_EQ(shown.litBands()[1], 2);
  EXPECT_EQ(colourOf("Band2"), (engine::Color{0, 0, 1, 1}));

  engine::Settings::of(w.t.world()).setBool(ParkingSensors::kSetting, false);
  w.steps(1);
  EXPECT_FALSE(w.car().findComponent<ParkingSensors>()->active());
  EXPECT_FALSE(w.car().findComponent<ParkingSensors>()->beeping());
  EXPECT_FALSE(shown.showing());
  EXPECT_FALSE(w.t.object("Hud/Sensors/FrontCentreLeft/Band2").activeInHierarchy());
}

TEST(ParkingSensorDisplay, BandsOfReadings) {
  struct Case {
    std::optional<float> reading;
    int band;
  } cases[] = {{std::nullopt, -1}, {0.0f, 0},  {0.29f, 0}, {0.3f, 1}, {0.59f, 1},
               {0.6f, 2},          {1.19f, 2}, {1.2f, 3},  {2.5f, 3}, {2.6f, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(ParkingSensorDisplay::bandOf(c.reading), c.band) << (c.reading ? *c.reading : -1);
}

}  // namespace
