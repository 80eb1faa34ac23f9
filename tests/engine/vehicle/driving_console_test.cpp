// The console's drive command and speed query.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "engine/automation/console.h"
#include "engine/register.h"
#include "vehicle_world.h"

using testing::HasSubstr;

namespace {

// Runs console lines against a driving world and checks both what they change and what they print.
// The first test registers the engine's commands before executing any, then compares the input
// state and the printed speed with the car itself. The error cases go through a whole script run
// instead, checking its exit status and error text.
TEST(DrivingConsole, DriveSetsThePlayersInputAndSpeedReportsTheShownCar) {
  vehicle_testing::DrivingWorld w;
  std::ostringstream out, err;
  engine::Console console(w.t.world(), out, err);
  engine::addEngineConsoleCommands(console);
  console.execute("drive 0.5 -0.25 1 on");
  const engine::InputState& in = w.input();
  EXPECT_TRUE(in.scripted);
  EXPECT_FLOAT_EQ(in.drive().throttle, 0.5f);
  EXPECT_FLOAT_EQ(in.drive().steer, -0.25f);
  EXPECT_FLOAT_EQ(in.drive().brake, 1);
  EXPECT_TRUE(in.drive().handbrake);
  console.execute("drive 1 0 0");
  w.seconds(2);
  console.execute("print speed");
  // Takes the number after the first '=' in all the output so far, so this must come before the
  // second print. Without an '=', npos + 1 wraps to 0 and stof is given the whole text.
  float reported = std::stof(out.str().substr(out.str().find('=') + 1));
  EXPECT_NEAR(reported, w.controller().speed(), 1e-3f);
  EXPECT_GT(reported, 3);
  w.car().setActive(false);
  console.execute("print speed");
  EXPECT_THAT(out.str(), HasSubstr("speed = none"));
}

struct BadDrive {
  const char* line;
  const char* message;
};

void PrintTo(const BadDrive& b, std::ostream* os) {
  *os << b.line;
}

struct DriveErrors : ::testing::TestWithParam<BadDrive> {};

TEST_P(DriveErrors, AreReportedWithTheLineAndWhatWasExpected) {
  auto r = testing_support::runScript(std::string(GetParam().line) + "\n", {}, "d.fcs");
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr(std::string("d.fcs:1: error: ") + GetParam().message));
}

// Each line breaks one rule. The last has two words after the command, one short of the minimum,
// as only the handbrake word is optional.
const BadDrive kBadDrives[] = {
    {"drive 1.5 0 0", "the throttle must be within -1..1, got 1.5"},
    {"drive 0 -2 0", "the steering must be within -1..1, got -2"},
    {"drive 0 0 -0.1", "the brake must be within 0..1, got -0.1"},
    {"drive fast 0 0", "the throttle must be a number, got 'fast'"},
    {"drive 0 0 0 yes", "expected on or off, got 'yes'"},
    {"drive 1 0", "command 'drive' takes 3 to 4 word(s), got 2"},
};

INSTANTIATE_TEST_SUITE_P(Console, DriveErrors, ::testing::ValuesIn(kBadDrives));

}  // namespace
