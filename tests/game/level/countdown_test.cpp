// The level timer: its label format, its table of time limits, and how it stops, freezes and
// fails the level.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "game/level/TimeControl.h"
#include "game/level/gamemanag.h"
#include "game/state/keys.h"
#include "support/test_world.h"

using game::gamemanag;
using game::TimeControl;

namespace {

// One example for the label format: the time left, the text it must give, and the reason the case
// is worth having.
struct Label {
  float secondsLeft;
  const char* text;
  const char* why;
};
// GoogleTest finds this overload by argument-dependent lookup and prints it for a failing case, in
// place of the struct's raw bytes.
void PrintTo(const Label& l, std::ostream* os) {
  *os << l.secondsLeft << " (" << l.why << ")";
}

class CountdownLabel : public ::testing::TestWithParam<Label> {};

TEST_P(CountdownLabel, TruncatesMinutesAndRoundsSeconds) {
  EXPECT_EQ(game::countdownLabel(GetParam().secondsLeft), GetParam().text);
}

// Minutes are cut off before the seconds are rounded, so 59.6 s gives minute 0 and 59.6 rounded to
// 60, "0:60", and 119.7 s gives "1:60". The exact halves pin rounding up: rounding to even would
// turn 44.5 into 44 and 0.5 into 0.
INSTANTIATE_TEST_SUITE_P(Examples, CountdownLabel,
                         ::testing::Values(Label{29.98f, "0:30", "first frame of a 30 s level"},
                                           Label{59.6f, "0:60",
                                                 "seconds round up to 60 under a truncated minute"},
                                           Label{59.98f, "0:60", "first frame of level 10"},
                                           Label{60.0f, "1:0", "no leading zero"},
                                           Label{65.2f, "1:5", "no leading zero"},
                                           Label{119.7f, "1:60", "60 again in the second minute"},
                                           Label{0.4f, "0:0", "rounds down below a half"},
                                           Label{0.5f, "0:1", "an exact half rounds up"},
                                           Label{44.5f, "0:45", "an exact half rounds up"},
                                           Label{0.0f, "0:0", "exactly zero is still shown"},
                                           Label{810.0f, "13:30", "the longest entry"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A scene with the timer and its label but no level controller, so the tests raise StopLevelTime
// themselves.
struct Timer : ::testing::Test {
  testing_support::TestWorld t;
  // The level is stored before the scene loads, because the timer picks its limit from it at
  // start-up.
  void start(int level) {
    t.world().prefs().setInt(game::keys::kLevel, level);
    t.loadSceneText("timer", R"({"objects": [
      {"name": "Timer", "components": [{"type": "TimeControl", "levelTime": "Label"}]},
      {"name": "Label", "components": [{"type": "Text", "text": "scene text"}]}]})");
    // This frame runs the timer's start-up, which sets StopLevelTime to 0; a test must raise it
    // after start(), or the raise is lost.
    t.frames(1);
  }
  std::string label() { return t.object("Label").component<engine::Text>().text; }
};

struct Limit {
  int level;
  int seconds;
  const char* why;
};
void PrintTo(const Limit& l, std::ostream* os) {
  *os << "level " << l.level << ": " << l.seconds << " s " << l.why;
}

// Timer is already a ::testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class TimeLimit : public Timer, public ::testing::WithParamInterface<Limit> {};

// Level 3 shows the sum: 25 s is 50 frames of 0.5 s, which end on exactly 0 and show "0:0"; frame
// 51 goes to -0.5 and fails the level.
TEST_P(TimeLimit, EachLevelFailsOnTheFirstFrameBelowZeroOfItsOwnLimit) {
  start(GetParam().level);
  ASSERT_EQ(TimeControl::StopLevelTime, 0) << "start-up stops the countdown";
  TimeControl::StopLevelTime = 1;
  // Half-second frames count down exactly, so the time reaches 0 itself.
  t.frames(GetParam().seconds * 2, 0.5f);
  EXPECT_EQ(label(), "0:0");
  EXPECT_EQ(gamemanag::levelfailed, 0) << "exactly 0 does not fail";
  t.frames(1, 0.5f);
  EXPECT_EQ(gamemanag::levelfailed, 1);
  EXPECT_EQ(label(), "") << "a negative time is never shown";
  // Failing also stops the countdown, without help from a controller.
  EXPECT_EQ(TimeControl::StopLevelTime, 0);
}

INSTANTIATE_TEST_SUITE_P(
    AllTwentyEntries, TimeLimit,
    ::testing::Values(Limit{1, 30, ""}, Limit{2, 30, ""}, Limit{3, 25, ""}, Limit{4, 45, ""},
                      Limit{5, 50, ""}, Limit{6, 70, "the longest playable"}, Limit{7, 45, ""},
                      Limit{8, 20, "the shortest"}, Limit{9, 40, ""}, Limit{10, 60, ""},
                      Limit{11, 100, "not offered by the game"}, Limit{12, 200, ""},
                      Limit{13, 200, ""}, Limit{14, 260, ""}, Limit{15, 200, ""},
                      Limit{16, 200, ""}, Limit{17, 410, ""}, Limit{18, 410, ""},
                      Limit{19, 810, ""}, Limit{20, 810, "the last entry"}),
    [](const auto& info) { return "level" + std::to_string(info.param.level); });

// The first wait of 50 s is longer than the 45 s limit, so a timer that ran while stopped would
// fail here. The 10 s that do count leave 35, and the next 20 s stopped must not change that.
TEST_F(Timer, WhileStoppedTheLabelIsBlankAndTheTimeStandsStill) {
  start(4);  // 45 s
  EXPECT_EQ(label(), "") << "the scene text is blanked on the first frame";
  t.seconds(50);
  EXPECT_EQ(gamemanag::levelfailed, 0);
  TimeControl::StopLevelTime = 1;
  t.seconds(10);
  EXPECT_EQ(label(), "0:35");
  TimeControl::StopLevelTime = 0;
  t.seconds(20);
  EXPECT_EQ(label(), "");
  TimeControl::StopLevelTime = 1;
  t.frames(1);
  EXPECT_EQ(label(), "0:35") << "it goes on where it stopped";
}

// A time scale of 0 differs from StopLevelTime 0: the time stands still in both, but here the
// label stays. The 120 s would use up the remaining 25 s if they counted. Afterwards 5 + 24.5 s
// have run, and the last half second rounds up to "0:1".
TEST_F(Timer, PausingFreezesTheRemainingTimeWhileTheLabelKeepsShowingIt) {
  start(2);
  TimeControl::StopLevelTime = 1;
  t.seconds(5);
  EXPECT_EQ(label(), "0:25");
  t.world().time().setTimeScale(0);
  t.seconds(120);
  EXPECT_EQ(label(), "0:25");
  EXPECT_EQ(gamemanag::levelfailed, 0);
  t.world().time().setTimeScale(1);
  t.seconds(24.5f);
  EXPECT_EQ(label(), "0:1");
}

// The countdown is already stopped when the loop lowers levelfailed by hand, yet one frame raises
// it again: the failure follows from the time being below zero, not from the countdown running.
TEST_F(Timer, AfterRunningOutItRaisesTheFailureAgainOnEveryFrame) {
  start(8);
  TimeControl::StopLevelTime = 1;
  t.seconds(20.1f);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(gamemanag::levelfailed, 1) << "frame " << i;
    gamemanag::levelfailed = 0;  // as the controller does
    t.frames(1);
  }
  EXPECT_EQ(TimeControl::StopLevelTime, 0);
  EXPECT_EQ(t.world().time().timeScale(), 1.0f) << "the game keeps running";
}

// The controller is listed first on purpose. If start-up followed the scene's order, the timer
// would set StopLevelTime to 0 after the controller had set it to 1, and the level would never
// count down.
TEST_F(Timer, StartsBeforeTheLevelControllerWhereverTheSceneListsIt) {
  t.world().prefs().setInt(game::keys::kLevel, 2);
  t.loadSceneText("controller-first", R"({"objects": [
    {"name": "GM", "components": [{"type": "gamemanag", "Cars": ["Car"], "Trakcamera": "Cam",
                                   "level2objects": "Group", "level2position": "Car"}]},
    {"name": "Cam", "components": [{"type": "FollowCamera"}]},
    {"name": "Car", "active": false},
    {"name": "Group", "active": false},
    {"name": "Timer", "components": [{"type": "TimeControl", "levelTime": "Label"}]},
    {"name": "Label", "components": [{"type": "Text"}]}]})");
  t.frames(1);
  EXPECT_EQ(TimeControl::StopLevelTime, 1)
      << "the controller's raise came after the timer's lowering";
  EXPECT_EQ(label(), "0:30");
}

// The table covers 1 to 20, so 0 and -1 lie below it and 21 is just past its end. StopLevelTime
// stays 0 throughout, as nothing here raises it.
TEST_F(Timer, ALevelOutsideTheTableHasNoTimeAndFailsOnlyIfSomethingStartsIt) {
  for (int level : {0, 21, -1}) {
    start(level);
    t.seconds(5);
    EXPECT_EQ(gamemanag::levelfailed, 0) << level;
    EXPECT_EQ(label(), "") << level;
  }
}

}  // namespace
