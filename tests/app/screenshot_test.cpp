// The game in a real window under Xvfb: screenshots of a fixture scene show the 3D scene and
// the UI where the layout puts it, on OpenGL and OpenGL ES, at both render qualities; the
// console's screenshot command saves the state of the moment; a mouse click reaches the
// topmost button. Each test starts the game binary the way a player or CI would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "app/game_run.h"
#include "support/test_world.h"

namespace {

using testing::HasSubstr;

using app_testing::Box;
using app_testing::GameRun;
using app_testing::kSource;
using app_testing::runGame;
using Image = app_testing::Picture;

const std::string kFixture = kSource + "/tests/fixtures/parking_lot.json";

Box layout(const std::string& path) {
  return app_testing::layout(kFixture, path);
}

bool yellow(const unsigned char* p) {
  return p[0] > 200 && p[1] > 160 && p[2] < 110;
}
bool white(const unsigned char* p) {
  return p[0] > 225 && p[1] > 225 && p[2] > 225;
}
bool grey(const unsigned char* p) {
  int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
  return hi - lo < 20 && lo > 40 && hi < 150;
}

void expectTheFixtureLooksRight(const Image& img) {
  ASSERT_EQ(img.w, 1280);
  ASSERT_EQ(img.h, 720);
  // Not one flat colour: many distinct colours and a wide spread of brightness.
  EXPECT_GT(img.colours(), 300);
  EXPECT_GT(img.brightnessSpread(), 20.0);

  // The level label, yellow on its dark panel, is inside the box the layout gives it, and its
  // panel holds no yellow outside the label's box.
  Box level = layout("Canvas/Hud/LevelPanel/Level");
  EXPECT_GT(img.count(level.x0, level.y0, level.x1, level.y1, yellow), 300);
  Box panel = layout("Canvas/Hud/LevelPanel");
  EXPECT_EQ(img.count(panel.x0, panel.y1 + 2, panel.x1, panel.y1 + 40, yellow), 0)
      << "nothing yellow right below the panel";
  // The timer's white digits on their dark panel.
  Box timer = layout("Canvas/Hud/TimerPanel/Timer");
  EXPECT_GT(img.count(timer.x0, timer.y0, timer.x1, timer.y1, white), 300);
  // The 3D scene: the middle of the picture is the parking lot's grey asphalt.
  EXPECT_GT(img.count(440, 420, 840, 470, grey), 400 * 50 / 2);
}

struct Setting {
  const char* name;
  const char* env;
  const char* logged;  // a part of the window's log line
};
void PrintTo(const Setting& s, std::ostream* os) {
  *os << s.name;
}

class Screenshots : public ::testing::TestWithParam<Setting> {};

TEST_P(Screenshots, ShowTheSceneAndTheLabelsWhereTheLayoutPutsThem) {
  testing_support::TempDir dir;
  const std::string png = (dir.path() / "shot.png").string();
  GameRun r = runGame(GetParam().env, "--scene-file " + kFixture + " --screenshot " + png +
                                          " --frames 5 --data-dir " + dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr(GetParam().logged));
  EXPECT_THAT(r.err, testing::Not(HasSubstr("[error]")));
  expectTheFixtureLooksRight(Image(png));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "window.json"))
      << "a screenshot run does not change the player's window size";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Screenshots,
    ::testing::Values(Setting{"default", "", "3D at 75% (quality auto)"},
                      Setting{"es", "FOURCORNERS_GL=es", "OpenGL ES 3"},
                      Setting{"full", "FOURCORNERS_RENDER_QUALITY=full",
                              "4x multisampling, trilinear"},
                      Setting{"medium", "FOURCORNERS_RENDER_QUALITY=medium",
                              "soft shadows, 2048 shadow map, 3D at 90% (quality medium)"},
                      Setting{"light", "FOURCORNERS_RENDER_QUALITY=light", "3D at 75%"},
                      Setting{"unknown", "FOURCORNERS_RENDER_QUALITY=ultra",
                              "[warning] FOURCORNERS_RENDER_QUALITY: expected auto, light, medium "
                              "or full, got 'ultra'; the quality setting is used"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Screenshot, TheFrameRateShowsAtTheBottomOnlyWhileItsSettingIsOn) {
  testing_support::TempDir dir;
  const std::string off = (dir.path() / "off.png").string();
  const std::string on = (dir.path() / "on.png").string();
  std::ofstream(dir.path() / "s.fcs")
      << "frames 3\nscreenshot " << off << "\nset-setting view.show-fps on\nframes 3\nscreenshot "
      << on << "\n";
  GameRun r = runGame("", "--script " + (dir.path() / "s.fcs").string() + " --scene-file " +
                              kFixture + " --data-dir " + dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  // The line's white figures, in the middle of the bottom edge, over whatever the scene shows.
  auto white = [](const unsigned char* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; };
  const Image before(off), after(on);
  EXPECT_GT(after.count(560, 680, 720, 716, white), before.count(560, 680, 720, 716, white) + 60);
}

TEST(Screenshot, TheConsoleCommandSavesTheStateOfTheMoment) {
  testing_support::TempDir dir;
  const std::string empty = (dir.path() / "empty.png").string();
  const std::string full = (dir.path() / "full.png").string();
  std::ofstream(dir.path() / "s.fcs") << "frames 2\n"
                                         "set-fill Canvas/Hud/ParkingBar/Fill 0\n"
                                         "screenshot "
                                      << empty
                                      << "\n"
                                         "set-fill Canvas/Hud/ParkingBar/Fill 1\n"
                                         "screenshot "
                                      << full << "\n"
                                      << "expect fill Canvas/Hud/ParkingBar/Fill 1\n";
  GameRun r = runGame("", "--script " + (dir.path() / "s.fcs").string() + " --scene-file " +
                              kFixture + " --data-dir " + dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  Box bar = layout("Canvas/Hud/ParkingBar");
  auto green = [](const unsigned char* p) { return p[1] > 180 && p[0] < 120 && p[2] < 150; };
  int before = Image(empty).count(bar.x0, bar.y0, bar.x1, bar.y1, green);
  int after = Image(full).count(bar.x0, bar.y0, bar.x1, bar.y1, green);
  EXPECT_LT(before, 50) << "an empty parking bar";
  EXPECT_GT(after, (bar.x1 - bar.x0) * (bar.y1 - bar.y0) / 2) << "a full one";
}

TEST(Screenshot, AFileThatCannotBeWrittenFailsTheRunWithItsName) {
  testing_support::TempDir dir;
  GameRun r = runGame("", "--scene-file " + kFixture + " --screenshot /nonexistent/dir/shot.png " +
                              "--frames 1 --data-dir " + dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("Screenshot /nonexistent/dir/shot.png could not be written"));
}

TEST(Screenshot, ARunWithoutAWindowSaysHowToTakeOne) {
  int raw = std::system(
      (std::string(FC_GAME_EXE) + " --headless --screenshot x.png 2>/dev/null >/dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 2) << "a usage error, before any window would open";
}

TEST(Screenshot, TheDebugViewAddsItsFiguresOverTheGame) {
  testing_support::TempDir dir;
  const std::string off = (dir.path() / "off.png").string();
  const std::string on = (dir.path() / "on.png").string();
  std::ofstream(dir.path() / "s.fcs")
      << "frames 1\nscreenshot " << off << "\ndebug-view on\nframes 1\nscreenshot " << on << "\n";
  GameRun r =
      runGame("", "--script " + (dir.path() / "s.fcs").string() +
                      " --scene-file tests/fixtures/door.json --data-dir " + dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  // The door fixture has no camera: a plain sky colour, and the figures' dark box at the
  // top-left only in the debug view.
  auto dark = [](const unsigned char* p) { return p[0] < 110 && p[1] < 110 && p[2] < 110; };
  EXPECT_EQ(Image(off).count(0, 0, 200, 60, dark), 0);
  EXPECT_GT(Image(on).count(0, 0, 200, 60, dark), 2000);
}

TEST(Screenshot, WindowCommandsSayTheyNeedAWindowInAHeadlessRun) {
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "s.fcs") << "frames 1\ndebug-view on\n";
  std::string command = std::string(FC_GAME_EXE) + " --headless --script " +
                        (dir.path() / "s.fcs").string() + " --scene-file " + kSource +
                        "/tests/fixtures/door.json --data-dir " + dir.path().string() + " 2>" +
                        (dir.path() / "err").string();
  int raw = std::system(command.c_str());
  std::ifstream in(dir.path() / "err");
  std::string err((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  EXPECT_THAT(err, HasSubstr("s.fcs:2: error: debug-view needs a window: run the script without "
                             "--headless"));
}

TEST(WindowedPlay, F11GoesFullscreenAndTheWindowIsRememberedWhenTheGameEnds) {
  // A player's run: the window opens at the size remembered in the data folder, F11 switches
  // to fullscreen, and the game ends on a termination request (as when the session logs out)
  // writing what it will open as next time.
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "window.json") << R"({"width": 900, "height": 500})";
  const std::string window = "xdotool search --sync --name \"^Four Corners$\"";
  GameRun r =
      runGame("", "--scene-file tests/fixtures/door.json --data-dir " + dir.path().string() +
                      " & game=$!; " + window + " getwindowgeometry >" +
                      (dir.path() / "geometry").string() + "; " + window +
                      " windowfocus --sync key F11; sleep 0.5; kill -TERM $game; wait $game");
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream geometry(dir.path() / "geometry");
  std::string opened((std::istreambuf_iterator<char>(geometry)), {});
  EXPECT_THAT(opened, HasSubstr("Geometry: 900x500"));
  std::ifstream saved(dir.path() / "window.json");
  std::string text((std::istreambuf_iterator<char>(saved)), {});
  EXPECT_THAT(text, HasSubstr("\"fullscreen\": true"));
  EXPECT_THAT(text, HasSubstr("\"width\": 900")) << "the windowed size is kept for later";
}

TEST(WindowInput, AMouseClickPressesTheTopmostButton) {
  // The door fixture stacks its label, bar and button at the centre of the screen; the button
  // is drawn last, so a click there opens the door. The window shows before its first frame
  // has built the scene, and a click that arrives before the button exists reaches nothing,
  // so xdotool clicks every half second (a click on the playing animation only starts it
  // again); the script waits long in game time and ends as soon as the door has opened.
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "door.fcs") << "frames 1\n"
                                            "until forward Door \"1 0 0\" 600\n";
  GameRun r =
      runGame("",
              "--script " + (dir.path() / "door.fcs").string() +
                  " --scene-file tests/fixtures/door.json --data-dir " + dir.path().string(),
              "((xdotool search --sync --onlyvisible --name \"^Four Corners$\" mousemove --window "
              "%1 640 360; for i in $(seq 40); do sleep 0.5; xdotool click 1; done) "
              ">/dev/null 2>&1 &)");
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
