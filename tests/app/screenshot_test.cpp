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

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "stb_image.h"
#include "support/test_world.h"

namespace {

using testing::HasSubstr;

const std::string kSource = FC_SOURCE_DIR;
const std::string kFixture = kSource + "/tests/fixtures/parking_lot.json";

struct GameRun {
  int status;
  std::string err;
};

// Runs the game under its own Xvfb. Under AddressSanitizer the leak check is off for these
// runs (memory errors are still caught): Mesa's GL driver and SDL's D-Bus connection leave
// allocations at exit, and the driver is unloaded before the check runs, so its frames have
// no module name a suppression could match. The engine's own code is leak-checked by the
// headless and unit tests.
GameRun runGame(const std::string& env, const std::string& args, const std::string& inXvfb = "") {
  static testing_support::TempDir dir;
  static int n = 0;
  const std::string err = (dir.path() / ("err" + std::to_string(++n))).string();
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string game = "env ASAN_OPTIONS=" + std::string(asan ? asan : "") +
                           ":detect_leaks=0 " + env + " " + FC_GAME_EXE + " " + args;
  const std::string inner = inXvfb.empty() ? game : inXvfb + "; " + game;
  const std::string command =
      "cd " + kSource + " && xvfb-run -a -s '-screen 0 1280x720x24' sh -c '" + inner + "' 2>" + err;
  int raw = std::system(command.c_str());
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  explicit Image(const std::string& file) {
    int n = 0;
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 3);
    if (data) rgb.assign(data, data + static_cast<size_t>(w) * h * 3);
    stbi_image_free(data);
  }
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
  // Pixels in [x0, x1) x [y0, y1) (window pixels, y down) that `match`.
  template <typename F>
  int count(int x0, int y0, int x1, int y1, F match) const {
    int c = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) c += match(at(x, y)) ? 1 : 0;
    return c;
  }
};

// The fixture's layout box of `path`, in window pixels at 1280 x 720.
struct Box {
  int x0, y0, x1, y1;
};
Box layout(const std::string& path) {
  testing_support::TestWorld t;
  t.scenes().addSceneFile(kFixture);
  t.world().buildSceneNow("parking_lot");
  engine::UiBox b = engine::layoutBox(t.object(path), {1280, 720});
  return {static_cast<int>(b.x), static_cast<int>(720 - b.y - b.h), static_cast<int>(b.x + b.w),
          static_cast<int>(720 - b.y)};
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
  std::set<int> colours;
  double sum = 0, sum2 = 0;
  for (size_t i = 0; i < img.rgb.size(); i += 3) {
    colours.insert((img.rgb[i] >> 3) << 10 | (img.rgb[i + 1] >> 3) << 5 | img.rgb[i + 2] >> 3);
    double l = 0.3 * img.rgb[i] + 0.59 * img.rgb[i + 1] + 0.11 * img.rgb[i + 2];
    sum += l, sum2 += l * l;
  }
  const double n = static_cast<double>(img.rgb.size() / 3);
  EXPECT_GT(colours.size(), 300u);
  EXPECT_GT(std::sqrt(sum2 / n - (sum / n) * (sum / n)), 20.0);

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
    ::testing::Values(Setting{"default", "", "[info] Window: "},
                      Setting{"es", "FOURCORNERS_GL=es", "OpenGL ES 3"},
                      Setting{"full", "FOURCORNERS_RENDER_QUALITY=full", "4x multisampling"},
                      Setting{"light", "FOURCORNERS_RENDER_QUALITY=light", "3D at 75%"}),
    [](const auto& info) { return std::string(info.param.name); });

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
  // is drawn last, so a click there opens the door. xdotool clicks once the window is up.
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "door.fcs") << "frames 1\n"
                                            "until forward Door \"1 0 0\" 30\n";
  GameRun r =
      runGame("",
              "--script " + (dir.path() / "door.fcs").string() +
                  " --scene-file tests/fixtures/door.json --data-dir " + dir.path().string(),
              "(xdotool search --sync --name \"^Four Corners$\" mousemove --window %1 640 360 "
              "sleep 0.3 click 1 >/dev/null &)");
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
