// Every drive script's attempt, recorded, written to bytes, read back and run again in a fresh
// world, must come out the same: same steps, same trigger entries and contacts at the same
// steps, same outcome at the same step, and the car within a millimetre of where it stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/automation/console.h"
#include "engine/register.h"
#include "engine/replay/recording_file.h"
#include "engine/replay/replay_system.h"
#include "engine/replay/resimulate.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_input.h"
#include "game/level/attempt_replay.h"
#include "game/register.h"
#include "game/screens/gerragecontrol.h"
#include "support/test_world.h"

namespace {

using testing_support::TestWorld;
namespace fs = std::filesystem;

fs::path scriptsDir() {
  return fs::path(FC_SOURCE_DATA_DIR).parent_path() / "tests" / "scripts";
}

std::vector<std::string> driveScripts() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(scriptsDir())) {
    std::string n = e.path().filename().string();
    if (n.rfind("drive_", 0) == 0 && e.path().extension() == ".fcs") names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

engine::Recording record(const std::string& script) {
  TestWorld t;
  std::ostringstream out, err;
  engine::Console console(t.world(), out, err);
  engine::addEngineConsoleCommands(console);
  game::addGameConsoleCommands(console);
  std::ifstream in(scriptsDir() / script);
  EXPECT_EQ(console.run(in, script), 0) << err.str();
  return engine::ReplaySystem::of(t.world()).lastRecording();
}

void expectSameRun(const engine::Recording& replayed, const engine::Recording& original) {

  EXPECT_EQ(replayed.outcome, original.outcome);
  EXPECT_EQ(replayed.outcomeStep, original.outcomeStep);
  EXPECT_EQ(replayed.steps, original.steps);
  EXPECT_EQ(replayed.frames.size(), original.frames.size());
  ASSERT_EQ(replayed.events.size(), original.events.size());
  for (size_t i = 0; i < original.events.size(); ++i) {
    EXPECT_EQ(replayed.events[i].step, original.events[i].step) << "event " << i;
    EXPECT_EQ(replayed.events[i].object, original.events[i].object) << "event " << i;
  }
  ASSERT_TRUE(replayed.finalCar);
  EXPECT_LE(engine::distance(replayed.finalCar->position, original.finalCar->position), 0.001f);
  const engine::Quat a = replayed.finalCar->rotation, b = original.finalCar->rotation;
  EXPECT_GT(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 0.99999f);
}

class Resimulation : public ::testing::TestWithParam<std::string> {};

TEST_P(Resimulation, ReplaysTheRecordedAttemptExactly) {
  const engine::Recording original = record(GetParam());
  ASSERT_FALSE(original.outcome.empty()) << "the attempt did not end";
  ASSERT_GT(original.steps, 100u);
  ASSERT_TRUE(original.finalCar);

  // Through the file format, so the file holds everything a run depends on.
  engine::DecodedRecording decoded = engine::decodeRecording(engine::encodeRecording(original));
  ASSERT_TRUE(decoded.recording) << decoded.error;

  {
    SCOPED_TRACE("in a fresh world");
    TestWorld again;
    ASSERT_TRUE(game::applyAttemptSetup(again.world(), *decoded.recording));
    expectSameRun(engine::resimulate(again.world(), *decoded.recording), original);
  }
  {
    // A world that played another level first keeps its physics world, its clocks and the
    // game's shared flags: none of it may change how the attempt goes.
    SCOPED_TRACE("after another attempt in the same world");
    TestWorld again;
    again.world().prefs().setInt("level", 6);
    again.loadScene("levlscene");
    for (int i = 0; i < 7; ++i) again.world().runFrame(0.037f);
    ASSERT_TRUE(game::applyAttemptSetup(again.world(), *decoded.recording));
    expectSameRun(engine::resimulate(again.world(), *decoded.recording), original);
  }
}

INSTANTIATE_TEST_SUITE_P(DriveScripts, Resimulation, ::testing::ValuesIn(driveScripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param.substr(0, info.param.size() - 4);
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace

namespace {

TEST(ResimulationWithRewinds, ReplaysTheRewindsAsWell) {
  TestWorld t;
  t.world().prefs().setInt("level", 4);
  game::gerragecontrol::carselection = 0;
  t.loadScene("levlscene");
  auto& in = t.world().input();
  auto& key = in.actions[static_cast<size_t>(engine::Action::Rewind)];
  in.scripted = true;
  in.script = {1, 0.3f, 0, false};
  t.seconds(2.5f, 1.0f / 60);
  key.held = true;
  t.seconds(0.7f, 1.0f / 60);
  key.held = false;
  in.script = {0.5f, -0.4f, 0, false};
  t.seconds(1.5f, 1.0f / 60);
  engine::ReplaySystem& replay = engine::ReplaySystem::of(t.world());
  replay.abandonAttempt();
  const engine::Recording original = replay.lastRecording();
  ASSERT_TRUE(std::any_of(original.frames.begin(), original.frames.end(),
                          [](const engine::RecordedFrame& f) { return f.rewinding; }));

  TestWorld again;
  ASSERT_TRUE(game::applyAttemptSetup(again.world(), original));
  expectSameRun(engine::resimulate(again.world(), original), original);
}

}  // namespace

namespace {

// A tap on a button is handled as a frame starts, after the frame's time has advanced: a
// replay must run it at that point, or pausing would freeze a frame early.
TEST(ResimulationWithTaps, ReplaysTapsAtThePointOfTheFrameTheyCameIn) {
  TestWorld t;
  t.world().addSystem(std::make_unique<engine::UiInput>()).setCanvasSize({1280, 720});
  t.world().prefs().setInt("level", 3);
  game::gerragecontrol::carselection = 1;
  t.loadScene("levlscene");
  auto& in = t.world().input();
  in.scripted = true;
  in.script = {1, 0.2f, 0, false};
  auto tap = [&](const std::string& path) {
    engine::UiBox box = engine::layoutBox(t.object(path), {1280, 720});
    engine::Pointer p;
    p.id = 7;
    p.position = {box.x + box.w / 2, box.y + box.h / 2};
    p.down = p.pressed = true;
    in.pointers = {p};
    t.frames(1, 1.0f / 60);
    p.down = p.pressed = false;
    p.released = true;
    in.pointers = {p};
    t.frames(1, 1.0f / 60);
    in.pointers.clear();
  };
  t.seconds(1.3f, 1.0f / 60);
  tap("Canvas/Hud/PauseButton");
  ASSERT_EQ(t.world().time().timeScale(), 0);
  t.seconds(0.5f, 1.0f / 60);
  tap("Canvas/PausePanel/Resume");
  ASSERT_EQ(t.world().time().timeScale(), 1);
  t.seconds(1, 1.0f / 60);
  engine::ReplaySystem& replay = engine::ReplaySystem::of(t.world());
  replay.abandonAttempt();
  const engine::Recording original = replay.lastRecording();
  ASSERT_EQ(original.presses.size(), 2u);
  EXPECT_TRUE(original.presses[0].inFrame);

  TestWorld again;
  ASSERT_TRUE(game::applyAttemptSetup(again.world(), original));
  expectSameRun(engine::resimulate(again.world(), original), original);
}

}  // namespace
