// The driving controls: each steering mode steers the car, the touch controls of the mode are
// the ones shown, pedals drive in every mode, and a hidden panel gives the car no input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/settings/settings.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_input.h"
#include "engine/vehicle/vehicle_switches.h"
#include "vehicle_world.h"

using engine::Vec2;
using vehicle_testing::DrivingWorld;
using vehicle_testing::kStep;

namespace {

constexpr float kG = 9.80665f;

struct ModeCase {
  const char* name;
  bool wheel, tilt;  // the run-wide switches, as the level controller sets them
  // Asks for a turn to the right the way this mode is steered.
  void (*steerRight)(DrivingWorld&);
  const char* shown;   // a steering control shown in this mode
  const char* hidden;  // one that is not
};

void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.name;
}

void dragWheelClockwise(DrivingWorld& w) {
  w.touch(vehicle_testing::kWheelCentre + Vec2{0, 100}, true);  // the wheel's top
  w.steps(1);
  w.touch(vehicle_testing::kWheelCentre + Vec2{100, 0}, false);  // round to its right
}

void tiltRight(DrivingWorld& w) {
  w.input().hasAccelerometer = true;
  const float roll = 20 * engine::kDegToRad;
  w.input().acceleration = {kG * std::sin(roll), -kG * std::cos(roll), 0};
}

void holdRightButton(DrivingWorld& w) {
  w.touch(vehicle_testing::kRightButton, true);
}

const ModeCase kModes[] = {
    {"wheel", true, false, dragWheelClockwise, "Canvas/Controls/Wheel", "Canvas/Controls/Right"},
    {"tilt", false, true, tiltRight, nullptr, "Canvas/Controls/Wheel"},
    {"buttons", false, false, holdRightButton, "Canvas/Controls/Right", "Canvas/Controls/Wheel"},
};

struct EachMode : ::testing::TestWithParam<ModeCase> {
  DrivingWorld w;
  void SetUp() override {
    engine::VehicleSwitches::of(w.t.world()) = {GetParam().wheel, GetParam().tilt};
    w.steps(1);
  }
};

TEST_P(EachMode, SteersTheCarAndShowsOnlyItsOwnSteeringControls) {
  if (GetParam().shown) {
    EXPECT_TRUE(w.t.object(GetParam().shown).activeInHierarchy());
  }
  EXPECT_FALSE(w.t.object(GetParam().hidden).activeInHierarchy());
  EXPECT_TRUE(w.t.object("Canvas/Controls/Gas").activeInHierarchy());
  w.drive(0.5f, 0, 0);  // keys give throttle only
  GetParam().steerRight(w);
  w.seconds(2);
  EXPECT_GT(w.controller().lastCommand().steer, 0.3f);
  EXPECT_GT(w.controller().steerAngle(), 10);
  EXPECT_GT(w.heading(), 15);
}

TEST_P(EachMode, TheKeyboardSteersInEveryModeAndWinsWhileItSteers) {
  GetParam().steerRight(w);
  w.drive(0.5f, -1, 0);
  w.seconds(2);
  EXPECT_FLOAT_EQ(w.controller().lastCommand().steer, -1);
  EXPECT_LT(w.heading(), -15);
}

TEST_P(EachMode, AHiddenPanelGivesTheCarNoInput) {
  w.drive(1, 1, 0);
  w.touch(vehicle_testing::kThrottlePedal, true);
  w.panel().setActive(false);
  w.seconds(2);
  EXPECT_NEAR(w.controller().speed(), 0, 0.05f);
  EXPECT_NEAR(w.car().position().z, 0, 0.05f);
  EXPECT_FLOAT_EQ(w.controller().lastCommand().throttle, 0);
  // Shown again, the same input drives it.
  w.panel().setActive(true);
  w.seconds(1);
  EXPECT_GT(w.controller().speed(), 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, EachMode, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrivingControls, HidingThePanelWhileDrivingLeavesTheCarToRollToAStop) {
  DrivingWorld w;
  w.drive(1, 0, 0);
  w.seconds(3);
  ASSERT_GT(w.controller().speed(), 6);
  w.panel().setActive(false);  // the level is over
  w.seconds(0.5f);
  EXPECT_FLOAT_EQ(w.controller().lastCommand().throttle, 0);
  const float rolling = w.controller().speed();
  w.seconds(9);
  EXPECT_LT(w.controller().speed(), std::min(rolling, 0.05f));
}

struct PedalCase {
  const char* name;
  Vec2 where;
  float throttle, brake;
  bool handbrake;
};

void PrintTo(const PedalCase& c, std::ostream* os) {
  *os << c.name;
}

struct Pedals : ::testing::TestWithParam<PedalCase> {};

TEST_P(Pedals, AHeldPedalDrivesInEveryModeAndALiftedOneLetsGo) {
  for (bool wheel : {true, false}) {
    DrivingWorld w;
    engine::VehicleSwitches::of(w.t.world()) = {wheel, false};
    w.touch(GetParam().where, true);
    w.steps(2);
    const engine::DriveCommand& c = w.controller().lastCommand();
    EXPECT_FLOAT_EQ(c.throttle, GetParam().throttle);
    EXPECT_FLOAT_EQ(c.brake, GetParam().brake);
    EXPECT_EQ(c.handbrake, GetParam().handbrake);
    w.lift();
    w.steps(1);
    EXPECT_FALSE(w.controller().lastCommand().active());
  }
}

const PedalCase kPedals[] = {
    {"throttle", vehicle_testing::kThrottlePedal, 1, 0, false},
    {"brake", vehicle_testing::kBrakePedal, 0, 1, false},
    {"handbrake", vehicle_testing::kHandbrakeButton, 0, 0, true},
    {"beside_the_pedals", {900, 150}, 0, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Controls, Pedals, ::testing::ValuesIn(kPedals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrivingControls, TheThrottlePedalAloneDrivesTheCarForwardsAndTheBrakePedalBacksItUp) {
  DrivingWorld w;
  w.touch(vehicle_testing::kThrottlePedal, true);
  w.seconds(2);
  EXPECT_GT(w.controller().forwardSpeed(), 3);
  w.touch(vehicle_testing::kBrakePedal, true);
  w.seconds(4);
  EXPECT_LT(w.controller().forwardSpeed(), -1);
}

struct Wheel : ::testing::Test {
  DrivingWorld w;
  engine::SteeringWheel& wheel() {
    return *w.t.object("Canvas/Controls/Wheel").findComponent<engine::SteeringWheel>();
  }
  // The wheel's rim, a picture under the wheel's own object.
  engine::Image& picture() {
    return w.t.object("Canvas/Controls/Wheel/Rim").component<engine::Image>();
  }
};

TEST_F(Wheel, TurnsWithTheFingerUpToItsLockAndSpringsBackWhenLetGo) {
  const Vec2 c = vehicle_testing::kWheelCentre;
  w.touch(c + Vec2{0, 100}, true);
  w.steps(1);
  EXPECT_TRUE(wheel().held());
  w.touch(c + Vec2{100, 0}, false);  // a quarter turn clockwise
  w.steps(1);
  EXPECT_NEAR(wheel().angle(), 90, 0.01f);
  EXPECT_NEAR(wheel().steer(), 0.5f, 1e-4f);
  EXPECT_NEAR(picture().rotation, 90, 0.01f) << "the wheel's picture turns with it";
  w.touch(c + Vec2{0, -100}, false);
  w.steps(1);
  w.touch(c + Vec2{-100, 0}, false);  // on round: three quarters, beyond the lock of 180
  w.steps(1);
  EXPECT_NEAR(wheel().angle(), 180, 0.01f);
  w.touch(c + Vec2{0, -100}, false);  // back the other way: a quarter less
  w.steps(1);
  EXPECT_NEAR(wheel().angle(), 90, 0.01f);
  w.lift();
  w.steps(1);
  EXPECT_FALSE(wheel().held());
  EXPECT_LT(wheel().angle(), 90);
  w.seconds(0.5f);
  EXPECT_EQ(wheel().angle(), 0);
  EXPECT_EQ(picture().rotation, 0);
}

TEST_F(Wheel, ThePictureTurnsWithTheKeysAndControllerButTheCarTakesTheirSteeringStraight) {
  struct Steer {
    float steer;
    float rotation;  // degrees the picture settles at
  };
  for (Steer s : {Steer{1, 180}, Steer{-0.5f, -90}, Steer{0, 0}}) {
    SCOPED_TRACE(s.steer);
    w.drive(0, s.steer, 0);
    w.seconds(1);
    EXPECT_NEAR(picture().rotation, s.rotation, 0.01f);
    EXPECT_EQ(wheel().steer(), 0) << "the wheel itself is not turned, so it adds no steering";
  }
  w.drive(0, 1, 0);
  w.steps(1);
  EXPECT_GT(picture().rotation, 0);
  EXPECT_LT(picture().rotation, 180) << "it turns at the wheel's own speed, not in one jump";
}

TEST_F(Wheel, APictureAddedUnderTheWheelTurnsWithItAndOneTakenAwayIsLeftAlone) {
  w.drive(0, 1, 0);
  w.seconds(1);
  ASSERT_NEAR(picture().rotation, 180, 0.01f);
  // A second picture (a hub) put on the wheel while it is turned is turned with it at once.
  engine::GameObject& hub =
      w.t.world().createObject("Hub", &w.t.object("Canvas/Controls/Wheel"));
  engine::Image& hubPicture = hub.addComponent<engine::Image>();
  w.steps(1);
  EXPECT_NEAR(hubPicture.rotation, 180, 0.01f);
  // The rim taken away: the wheel goes on turning what is left (and nothing that is gone).
  w.t.world().destroy(w.t.object("Canvas/Controls/Wheel/Rim"));
  w.drive(0, -0.5f, 0);
  w.seconds(1);
  EXPECT_NEAR(hubPicture.rotation, -90, 0.01f);
}

TEST_F(Wheel, AFingerThatLandsElsewhereOrOnlySlidesOnDoesNotTurnIt) {
  const Vec2 c = vehicle_testing::kWheelCentre;
  w.touch(c + Vec2{0, 300}, true);  // above the wheel
  w.steps(1);
  w.touch(c + Vec2{100, 0}, false);  // slides onto it
  w.steps(1);
  w.touch(c + Vec2{0, -100}, false);
  w.steps(1);
  EXPECT_FALSE(wheel().held());
  EXPECT_EQ(wheel().angle(), 0);
}

TEST(DrivingControls, TiltSteersInProportionToTheRollWithADeadZoneAndNothingLyingFlat) {
  DrivingWorld w;
  auto& panel = *w.panel().findComponent<engine::DrivingControls>();
  auto rolled = [&](float degrees) {
    w.input().hasAccelerometer = true;
    w.input().acceleration = {kG * std::sin(degrees * engine::kDegToRad),
                              -kG * std::cos(degrees * engine::kDegToRad), 0};
    return panel.tiltSteer();
  };
  EXPECT_EQ(rolled(1), 0);
  EXPECT_NEAR(rolled(16), 0.5f, 1e-4f);
  EXPECT_NEAR(rolled(-16), -0.5f, 1e-4f);
  EXPECT_EQ(rolled(45), 1);
  w.input().acceleration = {0.1f, -0.2f, -kG};  // face up on a table
  EXPECT_EQ(panel.tiltSteer(), 0);
  rolled(30);
  w.input().hasAccelerometer = false;  // a desktop
  EXPECT_EQ(panel.tiltSteer(), 0);
}

TEST(DrivingControls, AChangedSteeringSettingShapesTheNextFramesSteering) {
  DrivingWorld w;
  engine::VehicleSwitches::of(w.t.world()) = {false, true};  // tilt: shaped by the settings
  tiltRight(w);
  auto& panel = *w.panel().findComponent<engine::DrivingControls>();
  auto& settings = engine::Settings::of(w.t.world());
  w.steps(1);
  const float before = panel.command().steer;
  EXPECT_GT(before, 0);
  settings.setInt("steering.deadzone", 90);  // more than this roll reaches
  w.steps(1);
  EXPECT_EQ(panel.command().steer, 0) << "the dead zone set during the drive is used at once";
  settings.setInt("steering.deadzone", 5);
  settings.setInt("steering.sensitivity", 100);
  w.steps(1);
  EXPECT_GT(panel.command().steer, before) << "and so is a higher sensitivity";
}

}  // namespace

// A phone is wider than 16:9: the canvas grows (1412x652 for 844x390 points at twice the
// density) and the pedals, anchored to its right edge, move with it. A finger must find them
// where they are drawn, not where they would be on the 1280x720 reference.
TEST(DrivingControls, PedalsAnchoredToTheEdgeAreHitWhereAWiderCanvasDrawsThem) {
  struct Case {
    const char* name;
    Vec2 canvas;
    Vec2 finger;
    float throttle;
  };
  const Vec2 wide{1412, 652};
  const float shift = wide.x - 1280;  // how far the right edge moved
  const Case cases[] = {
      {"on the pedal, drawn at the wide canvas's edge", wide,
       vehicle_testing::kThrottlePedal + Vec2{shift, 0}, 1},
      {"where the pedal would be on the reference canvas", wide,
       vehicle_testing::kThrottlePedal, 0},
      {"on the pedal of a reference-sized window", {1280, 720}, vehicle_testing::kThrottlePedal, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrivingWorld w;
    w.t.world().addSystem(std::make_unique<engine::UiInput>()).setCanvasSize(c.canvas);
    w.touch(c.finger, true);
    w.steps(2);
    EXPECT_FLOAT_EQ(w.controller().lastCommand().throttle, c.throttle);
  }
}
