// The game as a desktop program: its version, the folders it keeps a player's files in, its
// log and crash reports, its window icon, and the window size carried over from where earlier
// versions kept it. Each test starts the game's binary as a player or a launcher would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game_icon.h"
#include "app/game_run.h"
#include "support/test_world.h"

namespace {

using app_testing::kSource;
using testing::HasSubstr;
using testing::Not;

const std::string kVersion = FC_TEST_PROJECT_VERSION;

// A file that cannot be opened reads as "", so a check for some text in it fails as an ordinary
// expectation.
std::string read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A player's environment: a home of its own and the XDG variables as given (none of the
// caller's), so nothing lands in the real home folder.
std::string playerEnv(const std::filesystem::path& root, const std::string& xdg = "") {
  // The variables are unset first and `xdg` is added last, so only those a test passes in are set
  // again. The result is a prefix: a caller puts a space and the command after it.
  return "env -u FOURCORNERS_DATA_DIR -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_STATE_HOME "
         "HOME=" +
         (root / "home").string() + " " + xdg;
}

struct ShellRun {
  int status;
  std::string out, err;
};

// Runs a shell command from the source tree with its output captured.
ShellRun shell(const std::filesystem::path& dir, const std::string& command) {
  // The counter gives each call its own pair of files, out1 and err1, then out2 and err2, so runs
  // in one folder do not overwrite each other's output.
  static int n = 0;
  const auto out = dir / ("out" + std::to_string(++n)), err = dir / ("err" + std::to_string(n));
  // The redirections bind to the last command of the string. A test that chains several has to
  // redirect the earlier ones itself, as the crash test does with its "ready" file.
  int raw = std::system(
      ("cd " + kSource + " && " + command + " >" + out.string() + " 2>" + err.string()).c_str());
  // The files are read only after the command has ended. A shell that did not exit normally gives
  // -1.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(out), read(err)};
}

// A folder that does not exist gives an empty list, through `ec`, not an exception. Searching
// backwards from position 0 can match only there, which makes it a test for the prefix.
std::vector<std::filesystem::path> crashReports(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind("crash-", 0) == 0) found.push_back(e.path());
  return found;
}

TEST(Desktop, VersionAndTheMainMenuShowTheProjectsVersion) {
  testing_support::TempDir dir;
  ShellRun v = shell(dir.path(), std::string(FC_GAME_EXE) + " --version");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "fourcorners " + kVersion + "\n");
  // The script waits for the main panel before printing, since the label is read from the running
  // menu. The whole output is compared, so any extra line on standard output fails the test too.
  std::ofstream(dir.path() / "menu.fcs") << "until active Canvas/MainPanel true 10\n"
                                            "print text Canvas/MainPanel/Version\n";
  ShellRun menu = shell(dir.path(), std::string(FC_GAME_EXE) + " --headless --script " +
                                        (dir.path() / "menu.fcs").string() + " --data-dir " +
                                        dir.path().string());
  EXPECT_EQ(menu.status, 0) << menu.err;
  EXPECT_EQ(menu.out, "text Canvas/MainPanel/Version = v" + kVersion + "\n");
}

TEST(Desktop, ACopyMovedAwayFromItsBuildTreeWithoutDataSaysWhereItLookedAndStops) {
  // Never the source tree's data behind its back: that is only for the build tree's binary.
  testing_support::TempDir dir;
  // The binary sits in a "bin" folder because the places searched are relative to it: for
  // copy/bin/fourcorners they are copy/share/fourcorners and copy/bin/data, in the order the
  // message lists them.
  const auto bin = dir.path() / "copy" / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::copy_file(FC_GAME_EXE, bin / "fourcorners");
  std::ofstream(dir.path() / "one.fcs") << "frames 1\n";
  // The variable is unset so that a value from the caller's own environment cannot supply the data
  // this run has to miss.
  ShellRun r = shell(dir.path(), "env -u FOURCORNERS_ASSETS " + (bin / "fourcorners").string() +
                                     " --headless --script " + (dir.path() / "one.fcs").string() +
                                     " --data-dir " + (dir.path() / "user").string());
  // Missing data ends with 1, apart from the 2 that the command-line tests expect for a usage
  // error.
  EXPECT_EQ(r.status, 1);
  const std::string where =
      (dir.path() / "copy/share/fourcorners").string() + ", " + (bin / "data").string() + ";";
  EXPECT_THAT(r.err, HasSubstr("fourcorners: no game data (a folder with scenes/ in it) at " +
                               where + " set FOURCORNERS_ASSETS to the folder that holds it"));
  // The log is written even though the run stopped early, in the folder given by --data-dir.
  EXPECT_THAT(read(dir.path() / "user/fourcorners.log"), HasSubstr("[error] no game data"));
  // Given its data beside it, the same copy runs.
  std::filesystem::copy(kSource + "/data", bin / "data", std::filesystem::copy_options::recursive);
  r = shell(dir.path(), (bin / "fourcorners").string() + " --headless --script " +
                            (dir.path() / "one.fcs").string() + " --data-dir " +
                            (dir.path() / "user").string());
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Desktop, EachFileGoesToItsOwnXdgFolderAndOnlyTheLastFewLogsAreKept) {
  testing_support::TempDir dir;
  const auto root = dir.path();
  std::ofstream(root / "pref.fcs") << "set-pref level 3\nframes 1\n";
  const std::string run = playerEnv(root, "XDG_STATE_HOME=" + (root / "state").string()) + " " +
                          FC_GAME_EXE + " --headless --script " + (root / "pref.fcs").string();
  // Seven runs are enough to overflow the five that are kept: the current log and .1 to .4.
  // Without a limit the older six would reach .6, so finding .4 but no .5 below pins the count
  // from both sides.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(shell(root, run).status, 0);
  // Progress under the default data folder, logs in the state folder given.
  EXPECT_TRUE(std::filesystem::exists(root / "home/.local/share/fourcorners"));
  EXPECT_FALSE(std::filesystem::exists(root / "home/.local/state")) << "XDG_STATE_HOME is used";
  const auto logs = root / "state/fourcorners";
  EXPECT_THAT(read(logs / "fourcorners.log"), HasSubstr("Four Corners " + kVersion + " started"));
  EXPECT_TRUE(std::filesystem::exists(logs / "fourcorners.log.4"));
  EXPECT_FALSE(std::filesystem::exists(logs / "fourcorners.log.5")) << "five runs are kept";
}

TEST(Desktop, ACrashLeavesAReportAndTheNextStartSaysWhereItIsOnce) {
  testing_support::TempDir dir;
  const auto root = dir.path(), state = root / "data";
  // Killed while it runs a long script, once it is up (it has printed the scene).
  const std::string game = std::string(FC_GAME_EXE) + " --headless --data-dir " + state.string();
  // The frame count is far beyond what the test waits for, so the run is still busy when the
  // signal comes and does not end by itself.
  std::ofstream(root / "long.fcs") << "print scene\nframes 100000000\n";
  const std::string ready = (root / "ready").string();
  // Polls for the printed scene at most 600 times, 0.05 s apart, so about 30 seconds of sleeping
  // bounds a start that hangs. The final wait hands on the status of the killed run, which is why
  // it must not be 0.
  ShellRun crashed = shell(root, game + " --script " + (root / "long.fcs").string() + " >" + ready +
                                     " & pid=$!; i=0; while ! grep -q scene " + ready +
                                     " && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done; "
                                     "kill -SEGV $pid; wait $pid");
  EXPECT_NE(crashed.status, 0);
  auto reports = crashReports(state);
  // An assertion, not an expectation, because reports[0] is read next and would not exist in an
  // empty list.
  ASSERT_EQ(reports.size(), 1u) << crashed.err;
  const std::string report = read(reports[0]);
  EXPECT_THAT(report, HasSubstr("Four Corners " + kVersion + " crashed\n"));
  EXPECT_THAT(report, HasSubstr("signal: SIGSEGV"));
  EXPECT_THAT(report, HasSubstr("backtrace"));
  EXPECT_THAT(read(state / "fourcorners.log"),
              HasSubstr("[error] crashed; the report is " + reports[0].string()));

  std::ofstream(root / "one.fcs") << "frames 1\n";
  const std::string again = game + " --script " + (root / "one.fcs").string();
  // The first start after the crash must give the notice and still succeed; the one after it must
  // be silent. Both use the crashed run's data folder, where the report lies.
  ShellRun next = shell(root, again);
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_THAT(next.err,
              HasSubstr("[warning] The last run crashed; its report is " + reports[0].string()));
  EXPECT_THAT(read(state / "fourcorners.log"), HasSubstr("The last run crashed"));
  ShellRun later = shell(root, again);
  EXPECT_EQ(later.status, 0) << later.err;
  EXPECT_THAT(later.err, Not(HasSubstr("crashed"))) << "said once";
  // Comparing whole lists shows both that the first report was not removed and that the two later
  // starts added none.
  EXPECT_EQ(crashReports(state), reports) << "the report itself stays";
}

TEST(Desktop, AnUpdatedGameOpensAtTheOldWindowSizeWithItsIconAndKeepsTheSizeInConfig) {
  testing_support::TempDir dir;
  const auto root = dir.path();
  std::filesystem::create_directories(root / "data/fourcorners");
  // The old place is the data folder and the new one the config folder. The two are kept apart
  // here so that the move from one to the other can be seen.
  std::ofstream(root / "data/fourcorners/window.json") << R"({"width": 900, "height": 500})";
  const std::string xdg = "XDG_DATA_HOME=" + (root / "data").string() +
                          " XDG_CONFIG_HOME=" + (root / "config").string() +
                          " XDG_STATE_HOME=" + (root / "state").string();
  // With --sync the search waits until a window matches, so no sleep is needed before it. The
  // anchors keep out windows whose title merely contains the name.
  const std::string window = "xdotool search --sync --name \"^Four Corners$\"";
  // The argument string runs on into shell code: the game goes to the background, its geometry is
  // taken, and the icon is polled at most 100 times, 0.1 s apart. Only then is the game ended with
  // SIGTERM, and the closing wait makes its exit status that of the whole line.
  app_testing::GameRun r = app_testing::runGame(
      playerEnv(root, xdg),
      "--scene-file tests/fixtures/door.json & game=$!; " + window + " getwindowgeometry >" +
          (root / "geometry").string() + "; id=$(" + window + " | head -n 1); i=0; " +
          // The icon is set just after the window appears: give it a moment.
          "while ! xprop -id $id -notype _NET_WM_ICON | head -n 1 >" + (root / "icon").string() +
          " || ! grep -q Icon " + (root / "icon").string() +
          " && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done; kill -TERM $game; wait $game");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(read(root / "geometry"), HasSubstr("Geometry: 900x500"));
  EXPECT_THAT(read(root / "icon"), HasSubstr("Icon (64 x 64)"));
  // The old file has to be gone, so that it cannot be taken up again on a later start over the
  // size kept in config.
  EXPECT_FALSE(std::filesystem::exists(root / "data/fourcorners/window.json"))
      << "read from the old place once";
  EXPECT_THAT(read(root / "config/fourcorners/window.json"), HasSubstr("\"width\": 900"));
}

// With no session bus, libdbus would fork a launcher from inside the starting game (whose
// other threads are running); a stand-in launcher first on PATH records whether it was run.
// With a session bus named, the game leaves its address alone.
TEST(Desktop, StartsNoMessageBusOfItsOwnWhereNoneRuns) {
  testing_support::TempDir dir;
  const auto root = dir.path();
  std::filesystem::create_directories(root / "bin");
  std::filesystem::create_directories(root / "runtime");
  const auto launcher = root / "bin/dbus-launch";
  // Each call adds a line to "launched", so the file's existence proves a call and its length
  // tells how many. Exiting with 1 makes the launch look failed, so no bus address comes from it.
  std::ofstream(launcher) << "#!/bin/sh\necho launched >> '" << (root / "launched").string()
                          << "'\nexit 1\n";
  // A file written by a stream is not executable, and the PATH search would pass over it; the test
  // would then succeed without having watched anything.
  std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
  const std::string env =
      "env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR=" + (root / "runtime").string() +
      " PATH=" + (root / "bin").string() + ":$PATH";
  // Started without --headless, so that the windowed start is the one tested; a single frame is
  // enough to end it.
  const std::string args = "--data-dir " + (root / "data").string() +
                           " --scene-file tests/fixtures/door.json --screenshot " +
                           (root / "shot.png").string() + " --frames 1";
  app_testing::GameRun r = app_testing::runGame(env, args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(root / "launched")) << read(root / "launched");
}

// The icon's drawing, at the sizes a desktop shows it.
class GameIcon : public testing::TestWithParam<int> {};

TEST_P(GameIcon, ShowsACarInABayWithItsFourCornersOnARoundedSquare) {
  const int size = GetParam();
  const std::vector<uint8_t> icon = app::drawGameIcon(size);
  ASSERT_EQ(icon.size(), static_cast<size_t>(size * size * 4));
  // Takes a place as fractions of the icon's width and height, so the same points serve all sizes:
  // 0.27 is pixel 4 of 16 and 69 of 256. The result points at four bytes, red, green, blue and
  // alpha, inside `icon`. The clamp keeps a fraction of 1 on the last pixel.
  auto at = [&](float x, float y) {
    const int px = std::min(size - 1, static_cast<int>(x * size));
    const int py = std::min(size - 1, static_cast<int>(y * size));
    return &icon[(static_cast<size_t>(py) * size + px) * 4];
  };
  // 0.999 lands on the last pixel at each tested size: 15 of 16, 47 of 48 and 255 of 256.
  for (auto [x, y] : {std::pair{0.0f, 0.0f}, {0.999f, 0.0f}, {0.0f, 0.999f}, {0.999f, 0.999f}})
    EXPECT_EQ(at(x, y)[3], 0) << "transparent outside the rounded corners, at " << x << "," << y;
  // Loose bounds instead of exact colours leave room for shading and for edges blended into their
  // surroundings at small sizes.
  auto isYellow = [](const uint8_t* p) { return p[0] > 200 && p[1] > 130 && p[2] < 90; };
  for (auto [x, y] : {std::pair{0.27f, 0.17f}, {0.73f, 0.17f}, {0.27f, 0.86f}, {0.73f, 0.86f}})
    EXPECT_TRUE(isYellow(at(x, y))) << "a corner marker at " << x << "," << y << " of " << size;
  const uint8_t* car = at(0.5f, 0.56f);
  EXPECT_TRUE(car[0] > 170 && car[1] < 90 && car[3] == 255) << "the car's red body";
  if (size >= 32) {
    const uint8_t* line = at(0.27f, 0.5f);
    EXPECT_TRUE(line[0] > 200 && line[1] > 200 && line[2] > 200) << "the bay's white line";
  }
  // Dark with more blue than red, and fully opaque, which tells it from the yellow, red and white
  // parts and from the clear corners.
  const uint8_t* asphalt = at(0.12f, 0.5f);
  EXPECT_TRUE(asphalt[2] > asphalt[0] && asphalt[0] < 90 && asphalt[3] == 255) << "asphalt";
}

// 16 falls below the limit of 32 above and skips the white line; 48 and 256 include it, so both
// paths are run.
INSTANTIATE_TEST_SUITE_P(Sizes, GameIcon, testing::Values(16, 48, 256));

// Zero and 2048 must throw while 256 is drawn above, so the upper limit lies somewhere between
// those two; its exact value is not pinned here.
TEST(GameIconSize, OutOfRangeIsRefused) {
  EXPECT_THROW(app::drawGameIcon(0), std::invalid_argument);
  EXPECT_THROW(app::drawGameIcon(2048), std::invalid_argument);
}

}  // namespace
