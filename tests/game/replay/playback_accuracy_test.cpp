// Watching back and the ghost draw the car from the half-second snapshots: between them the
// car must stay close to where it really was, through the turns and the reversing of the
// levels' drives (4.5 cm at worst on level 6 when this was written).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/automation/console.h"
#include "engine/register.h"
#include "engine/replay/replay_system.h"
#include "game/register.h"
#include "support/test_world.h"

namespace {

struct Seen {
  float seconds;
  engine::Vec3 position;
};

class PlaybackAccuracy : public ::testing::TestWithParam<const char*> {};

TEST_P(PlaybackAccuracy, TheSampledCarStaysWithinFiveCentimetresOfTheRealOne) {
  testing_support::TestWorld t;
  engine::ReplaySystem& replay = engine::ReplaySystem::of(t.world());
  std::vector<Seen> seen;
  engine::Console console(t.world(), std::cout, std::cerr, [&](float dt) {
    t.world().runFrame(dt);
    if (!replay.recording()) return;
    const engine::Recording& r = replay.lastRecording();
    if (engine::GameObject* car = t.world().findPath(r.car))
      // The car's pose is that of the last physics step.
      seen.push_back({static_cast<float>(replay.recordedSteps()) * engine::GameTime::kFixedStep,
                      car->position()});
  });
  engine::addEngineConsoleCommands(console);
  game::addGameConsoleCommands(console);
  const auto file = std::filesystem::path(FC_SOURCE_DATA_DIR).parent_path() / "tests" /
                    "scripts" / GetParam();
  std::ifstream in(file);
  ASSERT_EQ(console.run(in, GetParam()), 0);
  const engine::Recording& r = replay.lastRecording();
  ASSERT_FALSE(r.outcome.empty());

  float worst = 0;
  for (const Seen& s : seen) {
    if (s.seconds > r.duration()) break;
    auto sampled = engine::sampleBody(r, 0, s.seconds);
    ASSERT_TRUE(sampled);
    worst = std::max(worst, engine::distance(sampled->position, s.position));
  }
  RecordProperty("worst_cm", std::to_string(worst * 100));
  EXPECT_LT(worst, 0.05f) << "worst " << worst * 100 << " cm";
}

INSTANTIATE_TEST_SUITE_P(Drives, PlaybackAccuracy,
                         ::testing::Values("drive_level06.fcs", "drive_level09.fcs",
                                           "drive_level10.fcs"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(6, 7);
                         });

}  // namespace
