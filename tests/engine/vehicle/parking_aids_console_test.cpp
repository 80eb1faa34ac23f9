// The console's queries of the driving aids: what a sensor reads and where the guide lines go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "engine/automation/console.h"
#include "engine/register.h"
#include "engine/settings/settings.h"
#include "engine/vehicle/guide_lines.h"
#include "vehicle_world.h"

using testing::HasSubstr;

namespace {

// Reading stops at the first word that is not a number, so an answer of "none" gives an empty
// vector, which a check of the size then catches.
std::vector<float> numbersIn(const std::string& text) {
  std::istringstream in(text);
  std::vector<float> out;
  for (float v; in >> v;) out.push_back(v);
  return out;
}

struct AidsConsole : ::testing::Test {
  // A wall 1 m ahead of the saloon's bumper.
  vehicle_testing::DrivingWorld w{"car_saloon", R"(, {"name": "Wall", "position": [0, 1, 3.55],
    "components": [{"type": "Collider", "size": [10, 2, 0.5]}]})"};
  std::ostringstream out, err;
  // Declared after the world and both streams because members are built in order and the console
  // is constructed from all three.
  engine::Console console{w.t.world(), out, err};
  AidsConsole() {
    engine::addEngineConsoleCommands(console);
    // The world has to run before a test asks anything, so that the aids have looked at the wall.
    w.seconds(0.3f);
  }
  // Splits the text at whitespace into the words evaluate() takes; the count it hands back in
  // `used` is not checked, and a ConsoleError passes through to the test.
  std::string query(const std::string& q) {
    size_t used = 0;
    std::istringstream words(q);
    engine::Console::Args a;
    for (std::string word; words >> word;) a.push_back(word);
    return console.evaluate(a, used);
  }
};

TEST_F(AidsConsole, SensorGivesMetresOrNone) {
  // The wall's near face is at z = 3.55 - 0.25 = 3.3 and the bumper at 2.3, which leaves 1 m.
  EXPECT_NEAR(std::stof(query("sensor front-centre-left")), 1.0f, 0.05f);
  EXPECT_EQ(query("sensor rear-centre-right"), "none");
  engine::Settings::of(w.t.world()).setBool("view.parking-sensors", false);
  // The setting is switched between steps, so one step runs before the query is expected to show
  // it.
  w.steps(1);
  EXPECT_EQ(query("sensor front-centre-left"), "none");
}

TEST_F(AidsConsole, AnUnknownSensorNameIsAnErrorThatListsTheNames) {
  try {
    query("sensor front-middle");
    FAIL() << "no error";
  } catch (const engine::ConsoleError& e) {
    EXPECT_THAT(e.what(), HasSubstr("front-middle"));
    EXPECT_THAT(e.what(), HasSubstr("rear-centre-right"));
  }
}

TEST_F(AidsConsole, GuidePathGivesTheLeftThenTheRightLineMetreByMetre) {
  const auto& lines = *w.car().findComponent<engine::GuideLines>();
  const std::vector<float> n = numbersIn(query("guide-path"));
  // Nine points of three numbers per line: 0, 1, .. 8 m.
  ASSERT_EQ(n.size(), 2u * 9 * 3);
  const engine::Vec3 leftStart = lines.toWorld(lines.path().samples.front().left);
  const engine::Vec3 rightEnd = lines.toWorld(lines.path().samples.back().right);
  EXPECT_NEAR(n[0], leftStart.x, 1e-3f);
  EXPECT_NEAR(n[2], leftStart.z, 1e-3f);
  // The right line comes second, so the last three numbers are the x, y and z of its far end.
  EXPECT_NEAR(n[n.size() - 3], rightEnd.x, 1e-3f);
  EXPECT_NEAR(n[n.size() - 1], rightEnd.z, 1e-3f);
  // Straight ahead from the bumper's corners.
  EXPECT_NEAR(n[0], -0.91f, 0.05f);
  EXPECT_NEAR(n[2], 2.3f, 0.05f);
  // The bumper's 2.3 plus the line's 8 m.
  EXPECT_NEAR(n[n.size() - 1], 10.3f, 0.05f);
  engine::Settings::of(w.t.world()).setBool("view.guide-lines", false);
  w.steps(1);
  EXPECT_EQ(query("guide-path"), "none");
}

}  // namespace
