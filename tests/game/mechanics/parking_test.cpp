// Parking detection: the four latching corner triggers, the warning for entering the bay the
// wrong way, the bar's fill and the completion it leads to.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/level/gamemanag.h"
#include "game/mechanics/corners.h"
#include "game/mechanics/parkingspot.h"
#include "game/state/keys.h"
#include "support/test_world.h"

using game::gamemanag;
using game::P1;
using game::P2;
using game::P3;
using game::P4;

namespace {

// Compared for equality, so the detector's text must match this to the letter.
const char* kWarning = "Please park your car properly";

// A small bay wired to the detector, whose fields name Warning and Bar. The object Car carries the
// Player tag, while its child Mirror and the Crate do not, which gives the tests bodies a corner
// must ignore.
struct Parking : ::testing::Test {
  testing_support::TestWorld t;
  void SetUp() override {
    t.loadSceneText("bay", R"({"objects": [
      {"name": "Detector", "components": [{"type": "parkingspot", "printtex": "Warning", "parking": "Bar"}]},
      {"name": "Bay", "children": [
        {"name": "P1", "components": [{"type": "P1"}]}, {"name": "P2", "components": [{"type": "P2"}]},
        {"name": "P3", "components": [{"type": "P3"}]}, {"name": "P4", "components": [{"type": "P4"}]}]},
      {"name": "Warning", "components": [{"type": "Text", "text": ""}]},
      {"name": "Bar", "components": [{"type": "Image", "fillMethod": "horizontal", "fillAmount": 0}]},
      {"name": "Car", "tag": "Player", "children": [{"name": "Mirror"}]},
      {"name": "Crate", "tag": "Hit"}]})");
    // The corner flags are static and survive from the previous test. Each corner clears its own
    // when it starts, which needs a frame, so no test may enter a corner before this.
    t.frames(1);
  }
  // A collider on `collider` enters corner `n`; `body` is the object of its physics body.
  void enter(int n, const std::string& collider = "Car", engine::GameObject* body = nullptr) {
    // The trigger event is handed straight to the corner, so nothing has to overlap and no frame
    // passes; without a body argument the event carries a null one.
    engine::GameObject& corner = t.object("Bay/P" + std::to_string(n));
    t.world().deliverTrigger(corner, {&corner, &t.object(collider), body});
  }
  void enterAll() {
    for (int n = 1; n <= 4; ++n) enter(n);
  }
  float fill() { return t.object("Bar").component<engine::Image>().fillAmount(); }
  void setFill(float f) { t.object("Bar").component<engine::Image>().setFillAmount(f); }
  std::string warning() { return t.object("Warning").component<engine::Text>().text; }
  size_t pendingClearings() {
    return t.world().delayedCalls().pendingFor(t.object("Detector").component<game::parkingspot>());
  }
  int score() { return t.world().prefs().getInt(game::keys::kScore); }
};

class CornerOrder : public Parking, public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(CornerOrder, AllFourCornersAtDifferentTimesStartTheBarOnTheNextFrame) {
  const std::vector<int>& order = GetParam();
  for (size_t i = 0; i < order.size(); ++i) {
    enter(order[i]);
    // Time passes between entries but not after the last one, so the frame run after the loop is
    // the first in which the detector finds all four corners set.
    if (i + 1 < order.size()) t.seconds(0.5f);
    EXPECT_EQ(fill(), 0.0f) << "after corner " << order[i];
  }
  // At half a bar per second a frame of 0.1 s adds 0.05; the ten frames of the following second
  // add another 0.5.
  t.frames(1, 0.1f);
  EXPECT_FLOAT_EQ(fill(), 0.05f);
  t.seconds(1, 0.1f);
  EXPECT_FLOAT_EQ(fill(), 0.55f) << "the flags latch: the car need not stay in the corners";
}

INSTANTIATE_TEST_SUITE_P(Orders, CornerOrder,
                         ::testing::Values(std::vector<int>{1, 2, 3, 4},
                                           std::vector<int>{4, 3, 2, 1},
                                           std::vector<int>{3, 1, 4, 2},
                                           std::vector<int>{2, 4, 1, 3}),
                         [](const auto& info) {
                           std::string s = "order";
                           for (int n : info.param) s += std::to_string(n);
                           return s;
                         });

TEST_F(Parking, ABodyNotTaggedPlayerPrintsTheCornersNumberAndSetsNothing) {
  engine::CaptureSink log(t.log());
  enter(2, "Crate");
  enter(3, "Car/Mirror", &t.object("Car"));  // the collider's own object is what counts
  EXPECT_EQ(log.count("2"), 1);
  EXPECT_EQ(log.count("3"), 1);
  EXPECT_FALSE(P2::parking2);
  EXPECT_FALSE(P3::parking3);
  // The same corner now gets the tagged car: the flag is set and the number is printed again,
  // taking the count from 1 to 2.
  enter(2);
  EXPECT_TRUE(P2::parking2);
  EXPECT_EQ(log.count("2"), 2) << "printed for every entry";
}

TEST_F(Parking, EveryCornerOfAClassSharesItsFlagAndAStartClearsOnlyItsOwn) {
  enterAll();
  // The second scene holds a P2 and no other corner, so just parking2 is reset when it starts; the
  // other three keep the values set in the bay.
  t.loadSceneText("second", R"({"objects": [{"name": "Other", "components": [{"type": "P2"}]}]})");
  t.frames(1);
  EXPECT_FALSE(P2::parking2);
  EXPECT_TRUE(P1::parking1 && P3::parking3 && P4::parking4) << "flags outlive their scene";
}

struct Fill {
  float dt;
  int steps;  // the smallest n with n * dt * 0.5 >= 1
  const char* why;
};
void PrintTo(const Fill& f, std::ostream* os) {
  *os << "dt " << f.dt << ": " << f.why;
}

class BarFill : public Parking, public ::testing::WithParamInterface<Fill> {};

TEST_P(BarFill, FillsAtHalfABarPerSecondAndCompletesOnTheFrameAfterItIsFull) {
  enterAll();
  const Fill& f = GetParam();
  // Stops one frame short of full. With 0.3 s frames each adds 0.15: six give 0.9, and the seventh
  // would give 1.05 but is held at 1. For a one-step case this runs no frames and the bar is still
  // 0.
  t.frames(f.steps - 1, f.dt);
  EXPECT_LT(fill(), 1.0f);
  t.frames(1, f.dt);
  EXPECT_EQ(fill(), 1.0f);
  EXPECT_EQ(gamemanag::levelcomplete, 0) << "not in the frame it becomes full";
  t.frames(1, f.dt);
  EXPECT_EQ(gamemanag::levelcomplete, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BarFill,
    ::testing::Values(Fill{0.25f, 8, "exact steps"}, Fill{0.5f, 4, "exact steps"},
                      Fill{0.3f, 7, "the last step overshoots and is kept at 1"},
                      Fill{1.0f / 64, 128, "many short frames"},
                      Fill{3.0f, 1, "one long frame fills it at once"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Parking, WhileFrozenTheBarStandsButTheWarningAndACompletionStillRun) {
  t.world().time().setTimeScale(0);
  enter(3);
  t.frames(5);
  EXPECT_EQ(warning(), kWarning);
  EXPECT_EQ(pendingClearings(), 5u) << "one clearing per frame, none due while frozen";
  enter(1), enter(2), enter(4);
  t.frames(3);
  EXPECT_EQ(fill(), 0.0f);
  EXPECT_EQ(warning(), "") << "kept empty while parked";
  // Scaled time stands still, so the bar cannot fill by itself and is filled by hand.
  setFill(1);
  t.frames(1);
  EXPECT_EQ(gamemanag::levelcomplete, 1) << "a full bar completes even at time scale 0";
}

TEST_F(Parking, CornerThreeBeforeCornerOneWarnsUntilTwoSecondsAfterCornerOne) {
  enter(2);  // plays no part in the warning
  enter(3);
  t.frames(1);
  EXPECT_EQ(warning(), kWarning);
  t.seconds(1);
  enter(1);
  // Clearings have been queued since the first warned frame, about 1.9 s before the next check,
  // which comes just ahead of the oldest one.
  t.seconds(0.9f);
  EXPECT_EQ(warning(), kWarning) << "no clearing is due yet";
  t.seconds(1.15f);
  EXPECT_EQ(warning(), "");
  t.seconds(3);
  EXPECT_EQ(warning(), "") << "not shown again";
}

TEST_F(Parking, CornerOneFirstNeverWarnsWhateverCornersTwoAndFourDo) {
  enter(1);
  t.frames(1);
  enter(3);
  // Checked after each frame, since a warning shown briefly and cleared again would escape a check
  // at the end.
  for (int i = 0; i < 120; ++i) {
    t.frames(1);
    ASSERT_EQ(warning(), "") << "frame " << i;
  }
}

TEST_F(Parking, CompletionPaysExactlyOnceClearsTheCornersAndFreezesTheGame) {
  t.world().prefs().setInt(game::keys::kScore, 1000);
  engine::CaptureSink log(t.log());
  enter(3);  // leaves a clearing pending
  t.frames(1);
  enterAll();
  // Skips the two seconds of filling: the next frame finds the bar full and completes.
  setFill(1);
  size_t pending = pendingClearings();
  t.frames(1);
  EXPECT_EQ(gamemanag::levelcomplete, 1);
  EXPECT_EQ(t.world().time().timeScale(), 0.0f);
  EXPECT_EQ(score(), 1300);
  EXPECT_EQ(log.count("LevelCompleteeeeeeeeeeeeeeeeeeeeeeeee"), 1);
  EXPECT_FALSE(P1::parking1 || P2::parking2 || P3::parking3 || P4::parking4);
  EXPECT_EQ(fill(), 1.0f) << "the bar is not emptied";
  EXPECT_EQ(pendingClearings(), pending) << "pending clearings are not cancelled";
  // The bar is still full during these ten frames, so a completion that could repeat would pay and
  // log again here.
  t.frames(10);
  EXPECT_EQ(score(), 1300) << "paid once";
  EXPECT_EQ(log.count("LevelCompleteeeeeeeeeeeeeeeeeeeeeeeee"), 1);
}

TEST_F(Parking, AFirstCompletionStoresThreeHundred) {
  // No score is stored beforehand, so the reward is added to 0.
  enterAll();
  setFill(1);
  t.frames(1);
  EXPECT_EQ(score(), 300);
}

TEST_F(Parking, TheCashStopsAtTheLargestStorableAmountInsteadOfTurningNegative) {
  // This is 100 below the limit, so a reward of 300 would pass it by 200, and a plain int addition
  // would overflow.
  t.world().prefs().setInt(game::keys::kScore, std::numeric_limits<int32_t>::max() - 100);
  enterAll();
  setFill(1);
  t.frames(1);
  EXPECT_EQ(score(), std::numeric_limits<int32_t>::max());
}

}  // namespace
