// The main menu's start-up: the stored sound setting, and the return-from-garage step whose
// own guard lets a broken return fall through to the opening loading screen.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/ui.h"
#include "game/screens/gerragecontrol.h"
#include "game/screens/loading.h"
#include "support/test_world.h"

namespace {

using game::loading;

// --- The stored sound setting ---

struct SoundRow {
  const char* reason;
  std::optional<int32_t> stored;  // "SoundStatus"; nullopt = never written
  bool pausedBefore;              // the audio pause as an earlier screen left it
  bool pausedAfter;
  bool switchOffShown;  // SoundOffbtn
  bool switchOnShown;   // soundONbtn
};

void PrintTo(const SoundRow& r, std::ostream* os) {
  *os << r.reason;
}

class StoredSound : public ::testing::TestWithParam<SoundRow> {};

TEST_P(StoredSound, StartUpAppliesTheStoredSettingToTheButtonsAndTheAudioPause) {
  const SoundRow& row = GetParam();
  testing_support::TestWorld t;
  if (row.stored) t.world().prefs().setInt("SoundStatus", *row.stored);
  t.world().audio().setPaused(row.pausedBefore);
  t.loadScene("MAINMENU");
  t.frames(1);
  auto& menu = t.object("Menu").component<loading>();
  EXPECT_EQ(t.world().audio().paused(), row.pausedAfter);
  EXPECT_EQ(menu.SoundOffbtn->activeSelf(), row.switchOffShown);
  EXPECT_EQ(menu.soundONbtn->activeSelf(), row.switchOnShown);
  EXPECT_EQ(t.world().swallowedFailures(), 0);
}

// The layout starts with the switch-off button shown (sound on), as on a fresh install.
INSTANTIATE_TEST_SUITE_P(
    Menu, StoredSound,
    ::testing::Values(SoundRow{"never written: sound on, after a muted screen too", std::nullopt,
                               true, false, true, false},
                      SoundRow{"0: sound on", 0, true, false, true, false},
                      SoundRow{"1: muted, and the switch-on button shows", 1, false, true, false,
                               true},
                      SoundRow{"5 while muted: the pause and the layout's buttons stay", 5, true,
                               true, true, false},
                      SoundRow{"5 while playing: the pause and the layout's buttons stay", 5, false,
                               false, true, false},
                      SoundRow{"-1: no meaning, nothing changes", -1, true, true, true, false}));

// --- Returning from the garage ---

struct ReturnRow {
  const char* reason;
  bool menuPanelSet;     // mainload assigned in the layout
  bool loadingSet;       // loadingscreen assigned in the layout
  bool fromGarage;       // GarageBackflag at start-up
  bool menuPanelShown;   // checked only when assigned
  bool loadingShown;     // checked only when assigned
  bool fromGarageAfter;  // GarageBackflag afterwards
  size_t scheduled;      // pending calls of mainpanel1
  int swallowed;
};

void PrintTo(const ReturnRow& r, std::ostream* os) {
  *os << r.reason;
}

class ReturnFromGarage : public ::testing::TestWithParam<ReturnRow> {};

std::string menuScene(bool menuPanelSet, bool loadingSet) {
  auto ref = [](bool set, const char* path) {
    return set ? std::string("\"") + path + "\"" : std::string("null");
  };
  return R"({"objects": [
    {"name": "Menu", "components": [{"type": "loading", "mainload": )" +
         ref(menuPanelSet, "MenuPanel") + R"(, "loadingscreen": )" + ref(loadingSet, "Loading") +
         R"(, "soundONbtn": "SoundOn", "SoundOffbtn": "SoundOff",
         "settingspanel": "Settings", "exitpanel": "Exit"}]},
    {"name": "MenuPanel", "active": false},
    {"name": "Loading"},
    {"name": "SoundOn", "active": false},
    {"name": "SoundOff"},
    {"name": "Settings", "active": false},
    {"name": "Exit", "active": false}
  ]})";
}

TEST_P(ReturnFromGarage, AFailureInTheReturnFallsThroughToTheOpeningAndEarlierStepsStayDone) {
  const ReturnRow& row = GetParam();
  testing_support::TestWorld t;
  t.world().prefs().setInt("SoundStatus", 1);
  t.world().time().setTimeScale(0);
  t.loadSceneText("menu_return", menuScene(row.menuPanelSet, row.loadingSet));
  game::gerragecontrol::GarageBackflag = row.fromGarage;
  t.frames(1);

  auto& menu = t.object("Menu").component<loading>();
  EXPECT_TRUE(t.world().audio().paused()) << "the sound step runs first";
  EXPECT_EQ(t.world().time().timeScale(), 1.0f);
  if (row.menuPanelSet) {
    EXPECT_EQ(t.object("MenuPanel").activeSelf(), row.menuPanelShown);
  }
  if (row.loadingSet) {
    EXPECT_EQ(t.object("Loading").activeSelf(), row.loadingShown);
  }
  EXPECT_EQ(game::gerragecontrol::GarageBackflag, row.fromGarageAfter);
  EXPECT_EQ(t.world().delayedCalls().pendingFor(menu), row.scheduled);
  EXPECT_EQ(t.world().swallowedFailures(), row.swallowed);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, ReturnFromGarage,
    ::testing::Values(
        ReturnRow{"from the garage: the menu at once, flag cleared, nothing scheduled", true, true,
                  true, true, false, false, 0, 0},
        ReturnRow{"a normal entry: the opening loading screen and its delayed end", true, true,
                  false, false, true, false, 1, 0},
        ReturnRow{"no menu panel: the return fails, the opening shows the loading screen and "
                  "stops at hiding the missing panel",
                  false, true, true, false, true, true, 0, 2},
        ReturnRow{"no loading screen: the menu panel shows, the return fails before clearing "
                  "the flag, and the opening stops at once",
                  true, false, true, true, false, true, 0, 2}));

// --- The opening loading screen and the panels, on the real scene ---

TEST(Menu, TheOpeningEndsOnceAfterItsDelayAndAPendingEndDiesWithTheScreen) {
  testing_support::TestWorld t;
  t.loadScene("MAINMENU");
  t.frames(1);
  auto& menu = t.object("Menu").component<loading>();
  EXPECT_EQ(t.world().delayedCalls().pendingFor(menu), 1u);
  t.seconds(loading::kOpeningSeconds - 0.05f);
  EXPECT_TRUE(menu.loadingscreen->activeSelf());
  EXPECT_FALSE(menu.mainload->activeSelf());
  t.seconds(0.1f);
  EXPECT_FALSE(menu.loadingscreen->activeSelf());
  EXPECT_TRUE(menu.mainload->activeSelf());
  EXPECT_EQ(t.world().delayedCalls().pendingFor(menu), 0u);

  // Leaving during the opening: the garage builds and nothing of the menu runs later.
  t.loadScene("MAINMENU");
  t.frames(1);
  t.object("Menu").component<loading>().onplay();
  t.frames(2);
  EXPECT_EQ(t.world().sceneName(), "gerrage");
  EXPECT_EQ(t.world().delayedCalls().pending(), 0u);
}

TEST(Menu, TheStoreButtonsOpenOurOwnHttpsPagesThroughTheDevice) {
  testing_support::TestWorld t;
  t.loadScene("MAINMENU");
  t.frames(1);
  t.seconds(3.2f);
  t.object("Canvas/MainPanel/MoreGamesButton").component<engine::Button>().press();
  t.object("Canvas/MainPanel/RateButton").component<engine::Button>().press();
  // The device records only addresses it accepts (https with a host).
  EXPECT_EQ(t.device().openedUrls(),
            (std::vector<std::string>{loading::kMoreGamesUrl, loading::kRateUsUrl}));
  EXPECT_EQ(t.world().sceneName(), "MAINMENU");
}

}  // namespace
