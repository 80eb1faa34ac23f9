// The level selection: lock states with arrays shorter or longer than nine entries, and the
// loading sequence (its two waits, stopping, leaving the screen, a second tap) against a
// stand-in driving screen.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "engine/core/routine.h"
#include "engine/ui/ui.h"
#include "game/screens/levelslection.h"
#include "game/screens/loading_sequence.h"
#include "support/test_world.h"

namespace {

using game::levelslection;
using game::LoadingSequence;

// The driving screen is another module's; these tests only need a scene of that name.
void addDrivingStandIn(testing_support::TestWorld& t) {
  t.loadSceneText("levlscene", R"({"objects": [{"name": "DrivingStandIn"}]})");
}

engine::Button& tile(testing_support::TestWorld& t, int level) {
  return t.object("Canvas/LevelSelectionPanel/Level" + std::to_string(level))
      .component<engine::Button>();
}

// --- Arrays of other lengths than nine ---

struct ArrayRow {
  const char* reason;
  int buttons;  // entries of Levels
  int locks;    // entries of Levellocks
  int applied;  // leading entries whose lock state is set
};

void PrintTo(const ArrayRow& r, std::ostream* os) {
  *os << r.reason;
}

class ShortArrays : public ::testing::TestWithParam<ArrayRow> {};

// Buttons B0.. start unusable and locks L0.. shown, so an entry that was applied (every key
// reads 1) is told apart from one that was not.
std::string levelSceneWith(int buttons, int locks) {
  std::string objects, levels, levellocks;
  for (int i = 0; i < buttons; ++i) {
    objects += R"({"name": "B)" + std::to_string(i) +
               R"(", "components": [{"type": "Button", "interactable": false}]},)";
    levels += std::string(i ? ", " : "") + "\"B" + std::to_string(i) + "\"";
  }
  for (int i = 0; i < locks; ++i) {
    objects += R"({"name": "L)" + std::to_string(i) + R"("},)";
    levellocks += std::string(i ? ", " : "") + "\"L" + std::to_string(i) + "\"";
  }
  return R"({"objects": [)" + objects + R"(
    {"name": "Panel"}, {"name": "Loading", "active": false},
    {"name": "Select", "components": [{"type": "levelslection",
      "levelselectionpanel": "Panel", "loadingpanel": "Loading",
      "Levellocks": [)" +
         levellocks + R"(], "Levels": [)" + levels + R"(]}]}
  ]})";
}

TEST_P(ShortArrays, LockStatesStopAtTheFirstIncompleteEntryAndAReplayStillHappens) {
  const ArrayRow& row = GetParam();
  testing_support::TestWorld t;
  addDrivingStandIn(t);
  for (int n = 1; n <= 10; ++n) t.world().prefs().setInt("level" + std::to_string(n), 1);
  t.world().prefs().setInt("level", 4);
  t.loadSceneText("short_levels", levelSceneWith(row.buttons, row.locks));
  levelslection::restart = 1;
  t.frames(1);

  for (int i = 0; i < row.buttons; ++i)
    EXPECT_EQ(t.object("B" + std::to_string(i)).component<engine::Button>().usable(),
              i < row.applied)
        << "button entry " << i;
  for (int i = 0; i < row.locks; ++i)
    EXPECT_EQ(t.object("L" + std::to_string(i)).activeSelf(), i >= row.applied)
        << "lock entry " << i;
  EXPECT_EQ(t.world().swallowedFailures(), row.applied < 9 ? 1 : 0);

  // The replay was started before the lock states, so a short array does not stop it.
  EXPECT_EQ(levelslection::restart, 0);
  EXPECT_TRUE(t.object("Loading").activeSelf());
  t.seconds(3.05f);
  EXPECT_EQ(t.world().sceneName(), "levlscene");
  EXPECT_EQ(t.world().prefs().getInt("level"), 4);
}

INSTANTIATE_TEST_SUITE_P(
    LevelSelection, ShortArrays,
    ::testing::Values(ArrayRow{"nine of each: every entry", 9, 9, 9},
                      ArrayRow{"four locks: entries 0 to 3, the button of entry 4 untouched", 9, 4,
                               4},
                      ArrayRow{"three buttons: entries 0 to 2", 3, 9, 3},
                      ArrayRow{"no entries at all", 0, 0, 0},
                      ArrayRow{"a tenth entry is never used", 10, 10, 9}));

// --- The loading sequence ---

struct LevelSelection : ::testing::Test {
  testing_support::TestWorld t;
  levelslection* screen = nullptr;
  void SetUp() override {
    addDrivingStandIn(t);
    t.loadScene("levelselection");
    screen = &t.object("LevelSelection").component<levelslection>();
  }
};

TEST_F(LevelSelection, TheSecondWaitStartsWhenTheFirstHasEndedNotAtTheTap) {
  struct Case {
    float dt;
    int framesUntilLoaded;  // after the tap
  };
  // Quarter-second frames meet both waits exactly: 2.5 + 0.5 = 3.0 s. With 0.4 s frames the
  // first wait ends at 2.8 s and the second runs from there, so 3.6 s, where one wait of
  // 3 s counted from the tap would load at 3.2 s.
  for (Case c : {Case{0.25f, 12}, Case{0.4f, 9}}) {
    SCOPED_TRACE("frames of " + std::to_string(c.dt) + " s");
    t.loadScene("levelselection");
    t.frames(1, c.dt);
    tile(t, 1).press();
    EXPECT_EQ(t.world().prefs().getInt("level"), 1);
    t.frames(c.framesUntilLoaded - 1, c.dt);
    EXPECT_EQ(t.world().sceneName(), "levelselection");
    t.frames(1, c.dt);
    EXPECT_EQ(t.world().sceneName(), "levlscene");
  }
}

TEST_F(LevelSelection, ASequenceReportsItsStepsAndAStoppedOneNeverLoads) {
  t.frames(1);
  auto sequence = std::make_shared<LoadingSequence>(*screen);
  EXPECT_EQ(sequence->owner().get(), screen);
  EXPECT_EQ(sequence->currentStep(), 0);
  EXPECT_FALSE(sequence->currentWait());

  screen->startRoutine(sequence);
  EXPECT_TRUE(screen->loadingpanel->activeSelf()) << "step 0 runs inside the caller";
  EXPECT_EQ(sequence->currentStep(), 1);
  EXPECT_EQ(sequence->currentWait(), LoadingSequence::kFirstWait);

  t.seconds(2.6f);
  EXPECT_EQ(sequence->currentStep(), 2);
  EXPECT_EQ(sequence->currentWait(), LoadingSequence::kSecondWait);

  sequence->stop();
  EXPECT_TRUE(sequence->stopped());
  EXPECT_EQ(sequence->currentStep(), -1);
  EXPECT_FALSE(sequence->currentWait());
  t.seconds(2);
  EXPECT_EQ(t.world().sceneName(), "levelselection");
  EXPECT_THROW(sequence->reset(), engine::NotSupportedError);
}

TEST_F(LevelSelection, ASequenceThatRunsToTheEndIsFinished) {
  t.frames(1);
  auto sequence = std::make_shared<LoadingSequence>(*screen);
  screen->startRoutine(sequence);
  t.seconds(3.05f);
  EXPECT_EQ(sequence->currentStep(), -1);
  EXPECT_FALSE(sequence->currentWait());
  EXPECT_EQ(t.world().sceneName(), "levlscene");
}

TEST_F(LevelSelection, LeavingTheScreenEndsTheSequence) {
  t.frames(1);
  tile(t, 1).press();
  t.seconds(1);
  t.object("Canvas/LevelSelectionPanel/BackButton").component<engine::Button>().press();
  t.seconds(5);
  EXPECT_EQ(t.world().sceneName(), "gerrage");
}

TEST_F(LevelSelection, ASecondTapStoresItsLevelAndTheFirstTapStillDecidesWhen) {
  t.world().prefs().setInt("level1", 1);
  t.loadScene("levelselection");
  t.frames(1, 0.25f);
  tile(t, 1).press();
  t.frames(4, 0.25f);
  tile(t, 2).press();
  EXPECT_EQ(t.world().prefs().getInt("level"), 2);
  t.frames(7, 0.25f);
  EXPECT_EQ(t.world().sceneName(), "levelselection");
  t.frames(1, 0.25f);
  EXPECT_EQ(t.world().sceneName(), "levlscene") << "3.0 s after the first tap";
  EXPECT_EQ(t.world().prefs().getInt("level"), 2);
}

TEST_F(LevelSelection, TheLoadingPanelCatchesTapsMeantForTheLevelButtons) {
  t.frames(1);
  const engine::Vec2 canvas{1280, 720};
  auto centre = [&](const std::string& path) {
    engine::UiBox box = engine::layoutBox(t.object(path), canvas);
    return engine::Vec2{box.x + box.w / 2, box.y + box.h / 2};
  };
  const engine::Vec2 level1 = centre("Canvas/LevelSelectionPanel/Level1");
  const engine::Vec2 back = centre("Canvas/LevelSelectionPanel/BackButton");
  EXPECT_EQ(engine::hitTestButton(t.world(), level1, canvas), &tile(t, 1));
  EXPECT_EQ(engine::hitTestButton(t.world(), centre("Canvas/LevelSelectionPanel/Level2"), canvas),
            &t.object("Canvas/LevelSelectionPanel/Level2/Lock/TapArea").component<engine::Button>())
      << "locked: a tap reaches the lock's hint, never the level's own button";

  tile(t, 1).press();
  EXPECT_EQ(engine::hitTestButton(t.world(), level1, canvas), nullptr);
  EXPECT_EQ(engine::hitTestButton(t.world(), back, canvas), nullptr);
}

}  // namespace
