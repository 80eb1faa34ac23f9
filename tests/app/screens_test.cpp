// The game's own screens in a window under Xvfb, on the real data: one run plays the journey a
// new player makes (the opening loading screen, the main menu, the garage, the level
// selection, the driving screen on level 1 once its instructions are closed) and saves a
// screenshot of each; another brings up
// the ads. Each picture must show a scene (not one flat colour) and the labels where the
// screen's layout puts them; the checks are coarse regions, not pixels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_run.h"
#include "support/test_world.h"

namespace {

using app_testing::Box;
using app_testing::layout;
using app_testing::Picture;
using engine::Color;

const Color kTitleYellow{0.976f, 0.659f, 0.145f, 1};  // #F9A825
const Color kNavy{0.078f, 0.129f, 0.239f, 1};         // #14213D
const Color kWhite{1, 1, 1, 1};

bool isGreen(const unsigned char* p) {
  return p[1] > p[0] + 25 && p[1] > p[2] + 25;
}
bool isWhite(const unsigned char* p) {
  return p[0] > 230 && p[1] > 230 && p[2] > 230;
}

// Pixels of `colour` inside the box of `path`, as a share of the box.
double share(const Picture& img, const std::string& scene, const std::string& path, Color colour,
             int tolerance = 40) {
  Box b = layout(scene, path);
  int n = img.count(b.x0, b.y0, b.x1, b.y1, [&](const unsigned char* p) {
    return app_testing::near(p, colour, tolerance);
  });
  return static_cast<double>(n) / std::max(1, b.area());
}

// A label's glyphs: some pixels, but not a filled box, of its colour inside its box (a "0" in
// 32 px type has a few hundred).
void expectLabel(const Picture& img, const std::string& scene, const std::string& path,
                 Color colour) {
  const Box b = layout(scene, path);
  const double ink = share(img, scene, path, colour);
  EXPECT_GT(ink * b.area(), 120) << path << ": its text is not where the layout puts it";
  EXPECT_LT(ink, 0.7) << path << ": a filled box, not text";
}

void expectAScene(const Picture& img) {
  ASSERT_EQ(img.w, 1280);
  ASSERT_EQ(img.h, 720);
  EXPECT_GT(img.colours(), 300) << "not a flat picture";
  EXPECT_GT(img.brightnessSpread(), 20.0);
}

void checkLoadingScreen(const Picture& img) {
  ASSERT_EQ(img.w, 1280);
  expectLabel(img, "MAINMENU", "Canvas/LoadingScreen/Title", kTitleYellow);
  expectLabel(img, "MAINMENU", "Canvas/LoadingScreen/Message", kWhite);
  EXPECT_EQ(img.count(0, 0, 1280, 720, isGreen), 0) << "no grass: the town is covered";
}

void checkMainMenu(const Picture& img) {
  expectAScene(img);
  expectLabel(img, "MAINMENU", "Canvas/MainPanel/Title", kTitleYellow);
  expectLabel(img, "MAINMENU", "Canvas/MainPanel/PlayButton/Label", kNavy);
  EXPECT_GT(share(img, "MAINMENU", "Canvas/MainPanel/PlayButton", kTitleYellow), 0.5)
      << "the play button";
  expectLabel(img, "MAINMENU", "Canvas/MainPanel/SettingsButton/Label", kWhite);
  EXPECT_GT(img.count(0, 0, 1280, 720, isGreen), 1280 * 720 / 50) << "the town's grass";
  EXPECT_LT(share(img, "MAINMENU", "Canvas/LoadingScreen/Message", kWhite), 0.02)
      << "the loading screen is gone";
}

void checkGarage(const Picture& img) {
  expectAScene(img);
  expectLabel(img, "gerrage", "Canvas/Title", kWhite);
  expectLabel(img, "gerrage", "Canvas/CashPill/Value", kTitleYellow);
  expectLabel(img, "gerrage", "Canvas/Car1Button/Label", kWhite);
  expectLabel(img, "gerrage", "Canvas/NextButton/Label", kNavy);
  // The yellow compact on the stand, between the header and the footer.
  auto paint = [](const unsigned char* p) { return p[0] > 150 && p[1] > 110 && p[2] < 70; };
  EXPECT_GT(img.count(400, 160, 880, 560, paint), 8000) << "the first car on the stand";
}

void checkLevelSelection(const Picture& img) {
  expectAScene(img);
  const std::string panel = "Canvas/LevelSelectionPanel/";
  expectLabel(img, "levelselection", panel + "Title", kWhite);
  EXPECT_GT(share(img, "levelselection", panel + "Level1", kTitleYellow), 0.5);
  expectLabel(img, "levelselection", panel + "Level1/Number", kNavy);
  for (int level : {2, 6, 10}) {
    const std::string tile = panel + "Level" + std::to_string(level);
    EXPECT_LT(share(img, "levelselection", tile, kTitleYellow), 0.05) << tile << " is greyed";
    Box lock = layout("levelselection", tile + "/Lock/Padlock");
    EXPECT_GT(img.count(lock.x0, lock.y0, lock.x1, lock.y1,
                        [](const unsigned char* p) { return p[0] > 120 && p[1] > 120; }),
              lock.area() / 6)
        << tile << "'s padlock";
  }
}

void checkDrivingScreen(const Picture& img) {
  expectAScene(img);
  expectLabel(img, "levlscene", "Canvas/Hud/Timer/Label", kWhite);
  expectLabel(img, "levlscene", "Canvas/Hud/Timer/Caption", kTitleYellow);
  expectLabel(img, "levlscene", "Canvas/Hud/HitCounter/Count", kWhite);
  expectLabel(img, "levlscene", "Canvas/Hud/ParkingBar/Caption", kWhite);
  auto light = [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
  for (const char* control :
       {"Canvas/Controls/Wheel/Rim", "Canvas/Controls/Accelerator", "Canvas/Controls/Brake"}) {
    Box b = layout("levlscene", control);
    EXPECT_GT(img.count(b.x0, b.y0, b.x1, b.y1, light), b.area() / 10) << control;
  }
  // Level 1: a kerbed road between lawns, the car on it in the middle of the picture.
  EXPECT_GT(img.count(0, 200, 1280, 720, isGreen), 1280 * 520 / 20) << "the lawns";
  auto paint = [](const unsigned char* p) { return p[0] > 150 && p[1] > 110 && p[2] < 70; };
  EXPECT_GT(img.count(440, 260, 840, 560, paint), 6000) << "the yellow compact";
}

// One run, one screenshot per screen: a game process per screen would cost CI more than the
// checks themselves.
TEST(Screens, ANewPlayersJourneyShowsEachScreensSceneAndLabels) {
  testing_support::TempDir dir;
  const auto shot = [&](const char* name) { return (dir.path() / name).string(); };
  // Big frames keep the run short: the screens' waits are in game time.
  std::ofstream(dir.path() / "journey.fcs") << "network off\n"
                                               "dt 0.25\n"
                                               "frames 1\n"
                                               "screenshot "
                                            << shot("loading.png")
                                            << "\n"
                                               "seconds 3.25\n"
                                               "expect active Canvas/MainPanel true\n"
                                               "screenshot "
                                            << shot("menu.png")
                                            << "\n"
                                               "tap loading.onplay\n"
                                               "frames 3\n"
                                               "expect scene gerrage\n"
                                               "screenshot "
                                            << shot("garage.png")
                                            << "\n"
                                               "tap gerragecontrol.next\n"
                                               "frames 2\n"
                                               "expect scene levelselection\n"
                                               "screenshot "
                                            << shot("levels.png")
                                            << "\n"
                                               "press Canvas/LevelSelectionPanel/Level1\n"
                                               "until scene levlscene 5\n"
                                               "frames 1\n"
                                               "tap gamemanag.off\n"
                                               "frames 2\n"
                                               "screenshot "
                                            << shot("driving.png") << "\n";
  app_testing::GameRun r = app_testing::runGame(
      "", "--script " + shot("journey.fcs") + " --data-dir " + dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, testing::Not(testing::HasSubstr("[error]")));
  {
    SCOPED_TRACE("the opening loading screen");
    checkLoadingScreen(Picture(shot("loading.png")));
  }
  {
    SCOPED_TRACE("the main menu");
    checkMainMenu(Picture(shot("menu.png")));
  }
  {
    SCOPED_TRACE("the garage");
    checkGarage(Picture(shot("garage.png")));
  }
  {
    SCOPED_TRACE("the level selection");
    checkLevelSelection(Picture(shot("levels.png")));
  }
  {
    SCOPED_TRACE("the driving screen on level 1");
    checkDrivingScreen(Picture(shot("driving.png")));
  }
}

TEST(AdsOnScreen, TheInterstitialCoversTheMenuAndTheBannersSitInTheirCorners) {
  testing_support::TempDir dir;
  const std::string full = (dir.path() / "interstitial.png").string();
  const std::string banners = (dir.path() / "banners.png").string();
  // The settings panel asks for the two left banners and the interstitial.
  std::ofstream(dir.path() / "ads.fcs") << "network on\n"
                                           "dt 0.25\n"
                                           "seconds 3.5\n"
                                           "tap loading.settingspanelShow\n"
                                           "expect ads \"top-left-banner, bottom-left-banner, "
                                           "interstitial\"\n"
                                           "screenshot "
                                        << full
                                        << "\n"
                                           "ads close\n"
                                           "frames 1\n"
                                           "screenshot "
                                        << banners << "\n";
  app_testing::GameRun r = app_testing::runGame(
      "", "--script " + (dir.path() / "ads.fcs").string() + " --data-dir " + dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;

  Picture up(full);
  expectAScene(up);
  EXPECT_LT(share(up, "MAINMENU", "Canvas/SettingsPanel/Title", kTitleYellow), 0.01)
      << "the settings panel is under the ad";
  EXPECT_GT(up.count(560, 450, 720, 620, isWhite), 160 * 170 / 3) << "the ad's white card";
  // The close button: a dark disc with a white cross, in the top-right corner.
  EXPECT_GT(up.count(1200, 0, 1280, 80, isWhite), 40);
  EXPECT_GT(up.count(1200, 0, 1280, 80, [](const unsigned char* p) { return p[0] < 70; }), 300);

  // One density-independent pixel is one pixel on Xvfb: 320 x 50 banners, flush in the corners.
  Picture down(banners);
  expectAScene(down);
  EXPECT_GT(down.count(0, 0, 320, 50, isWhite), 320 * 50 / 2) << "the top-left banner";
  EXPECT_GT(down.count(0, 670, 320, 720, isWhite), 320 * 50 / 2) << "the bottom-left banner";
  EXPECT_LT(down.count(330, 0, 650, 50, isWhite), 320 * 50 / 10) << "and no wider";
  // The settings panel is back, its title in the upper middle (it has shrunk a little towards
  // the middle to keep clear of the two banners on the left).
  EXPECT_GT(down.count(400, 60, 880, 170,
                       [](const unsigned char* p) { return app_testing::near(p, kTitleYellow); }),
            800)
      << "the settings panel is back";
}

// A window made smaller re-bakes the UI's glyphs for its scale: the buttons and their labels
// still draw (the font texture was once lost on a re-bake, leaving black boxes).
TEST(WindowResize, TheMenuStillDrawsItsButtonsAndLabelsInASmallerWindow) {
  testing_support::TempDir dir;
  const std::string small = (dir.path() / "small.png").string();
  std::ofstream(dir.path() / "resize.fcs") << "until active Canvas/MainPanel true 10\n"
                                              "frames 2\n"
                                              "window-size 640 360\n"
                                              "frames 3\n"
                                              "screenshot "
                                           << small << "\n";
  app_testing::GameRun r = app_testing::runGame(
      "", "--script " + (dir.path() / "resize.fcs").string() + " --data-dir " + dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  Picture img(small);
  ASSERT_EQ(img.w, 640);
  ASSERT_EQ(img.h, 360);
  // The layout at half the size: every box halves.
  Box b = layout("MAINMENU", "Canvas/MainPanel/PlayButton");
  b = {b.x0 / 2, b.y0 / 2, b.x1 / 2, b.y1 / 2};
  const int yellow = img.count(b.x0, b.y0, b.x1, b.y1, [](const unsigned char* p) {
    return app_testing::near(p, kTitleYellow);
  });
  EXPECT_GT(yellow, b.area() / 2) << "the play button";
  Box l = layout("MAINMENU", "Canvas/MainPanel/PlayButton/Label");
  l = {l.x0 / 2, l.y0 / 2, l.x1 / 2, l.y1 / 2};
  const int ink = img.count(l.x0, l.y0, l.x1, l.y1, [](const unsigned char* p) {
    return app_testing::near(p, kNavy);
  });
  EXPECT_GT(ink, 30) << "its label's glyphs";
  EXPECT_LT(ink, l.area() * 7 / 10) << "glyphs, not a filled box";
}

}  // namespace
