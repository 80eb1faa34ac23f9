// The replay viewer on the driving screen, after a level-1 attempt driven into its bay: the
// panel's Replay button opens it, its bar marks the corners reached, a tap on the bar seeks,
// its buttons change speed and view, and closing it brings the panel and the car back.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/automation/console.h"
#include "engine/register.h"
#include "engine/replay/replay_player.h"
#include "engine/replay/replay_scrub_bar.h"
#include "engine/replay/replay_system.h"
#include "engine/ui/ui.h"
#include "game/register.h"
#include "support/test_world.h"

namespace {

constexpr const char* kDriveIntoTheBay = R"(set-pref level 1
set-flag gerragecontrol.carselection 2
scene levlscene
dt 0.05
frames 1
tap gamemanag.off
drive 1 0 0
seconds 2
drive 0.2 0 0
seconds 2.2
drive 0 0 0.7
seconds 1.5
drive 0 0 0
until active @gamemanag.levelcompletePanel true 5
)";

struct Viewer : ::testing::Test {
  testing_support::TestWorld t;
  std::ostringstream out, err;
  engine::Console console{t.world(), out, err};
  void SetUp() override {
    engine::addEngineConsoleCommands(console);
    game::addGameConsoleCommands(console);
    std::istringstream script(kDriveIntoTheBay);
    ASSERT_EQ(console.run(script, "drive.fcs"), 0) << err.str();
  }
  engine::ReplayPlayer& player() { return engine::ReplayPlayer::of(t.world()); }
  // A finger down on `path`'s box at `across` (0..1) of its width, for one frame, then up.
  void tap(const std::string& path, float across) {
    engine::GameObject& o = t.object(path);
    engine::UiBox box = engine::layoutBox(o, {1280, 720});
    engine::Pointer p;
    p.id = 1;
    p.position = {box.x + box.w * across, box.y + box.h / 2};
    p.down = p.pressed = true;
    t.world().input().pointers = {p};
    t.frames(1, 0.05f);
    t.world().input().pointers.clear();
    t.frames(1, 0.05f);
  }
};

TEST_F(Viewer, MarksTheCornersAndSeeksWhereTheBarIsTapped) {
  const engine::Recording& attempt = engine::ReplaySystem::of(t.world()).lastRecording();
  const engine::Vec3 carAtTheEnd = attempt.finalCar->position;
  console.execute("press Canvas/LevelCompletePanel/Replay");
  t.frames(2, 0.05f);  // the viewer shows at the end of the first, its bar starts in the next
  ASSERT_TRUE(player().playing());
  EXPECT_TRUE(t.object("Canvas/ReplayViewer").activeSelf());
  EXPECT_FALSE(t.object("Canvas/Hud").activeSelf());

  auto& bar = t.object("Canvas/ReplayViewer/Bar/Track").component<engine::ReplayScrubBar>();
  size_t corners = 0;
  for (const auto& e : attempt.events) corners += e.tag == "ParkingCorner" ? 1 : 0;
  EXPECT_GE(corners, 4u);  // all four corners, at least once each
  EXPECT_EQ(bar.markerCount(), corners);

  tap("Canvas/ReplayViewer/Bar/Track", 0.5f);
  // Half way along, then one frame of playing on at 1x.
  EXPECT_NEAR(player().time(), player().duration() / 2 + 0.05f, 0.06f);

  console.execute("press Canvas/ReplayViewer/Bar/Speed");
  console.execute("press Canvas/ReplayViewer/Bar/View");
  t.frames(1, 0.05f);
  EXPECT_EQ(player().speed(), 2);
  EXPECT_EQ(player().view(), engine::ReplayPlayer::View::Orbit);
  EXPECT_EQ(t.object("Canvas/ReplayViewer/Bar/Speed/Label").component<engine::Text>().text, "2x");

  console.execute("press Canvas/ReplayViewer/Bar/Close");
  t.frames(1, 0.05f);
  EXPECT_FALSE(player().playing());
  EXPECT_FALSE(t.object("Canvas/ReplayViewer").activeSelf());
  EXPECT_TRUE(t.object("Canvas/Hud").activeSelf());
  EXPECT_LT(engine::distance(t.object("Cars/SUV").position(), carAtTheEnd), 0.01f);
  // The panel is back where it was and can be pressed again.
  console.execute("press Canvas/LevelCompletePanel/Replay");
}

}  // namespace
