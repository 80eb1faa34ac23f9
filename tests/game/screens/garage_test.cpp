// The garage's purchase when the screen update after a payment fails: the payment and the
// ownership are kept, and tapping buy again does not take the price a second time.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "game/screens/gerragecontrol.h"
#include "support/test_world.h"

namespace {

using game::gerragecontrol;

// A garage whose cash label is not wired, so every purchase fails at its screen update.
constexpr const char* kGarageWithoutCashLabel = R"({"objects": [
  {"name": "Garage", "components": [{"type": "gerragecontrol",
    "nextBtn": "Next", "score": null,
    "Cars": ["Car1", "Car2", "Car3"], "LockImage": ["Lock2", "Lock3"],
    "PurchaseItem": "Purchase", "LessCashPanel": "LessCash"}]},
  {"name": "Car1"}, {"name": "Car2", "active": false}, {"name": "Car3", "active": false},
  {"name": "Lock2", "active": false}, {"name": "Lock3", "active": false},
  {"name": "Purchase", "active": false}, {"name": "LessCash", "active": false},
  {"name": "Next", "components": [{"type": "Button"}]}
]})";

// Runs an operation as a button would: under the class's guard.
void call(testing_support::TestWorld& t, gerragecontrol& garage, const char* operation) {
  t.world().callOperation(garage, *garage.classInfo().findOperation(operation));
}

TEST(Garage, APurchaseWhoseScreenUpdateFailsKeepsThePaymentAndIsNeverChargedTwice) {
  testing_support::TestWorld t;
  t.world().prefs().setInt("score", 1600);
  t.loadSceneText("garage_no_cash_label", kGarageWithoutCashLabel);
  t.frames(1);
  const int swallowedAtStart = t.world().swallowedFailures();
  EXPECT_EQ(swallowedAtStart, 1) << "start-up stops at the missing label";
  auto& garage = t.object("Garage").component<gerragecontrol>();
  auto& next = t.object("Next").component<engine::Button>();

  call(t, garage, "Clickcar3");
  EXPECT_TRUE(t.object("Purchase").activeSelf());
  EXPECT_FALSE(next.usable());

  call(t, garage, "purchaseItem");
  EXPECT_EQ(t.world().prefs().getInt("score"), 600) << "paid before the label failed";
  EXPECT_EQ(t.world().prefs().getInt("Car2"), 1);
  EXPECT_EQ(t.world().swallowedFailures(), swallowedAtStart + 1);
  EXPECT_TRUE(t.object("Purchase").activeSelf()) << "the update stopped at the label";
  EXPECT_FALSE(next.usable());

  // The buy panel is still up. Even with the cash for it, a second tap takes nothing.
  t.world().prefs().setInt("score", 1600);
  call(t, garage, "purchaseItem");
  EXPECT_EQ(t.world().prefs().getInt("score"), 1600);
  EXPECT_FALSE(t.object("Purchase").activeSelf()) << "the owned view replaces the stale one";
  EXPECT_FALSE(t.object("Lock3").activeSelf());
  EXPECT_TRUE(next.usable());
}

TEST(Garage, BuyingTheFirstCarDoesNothing) {
  testing_support::TestWorld t;
  t.world().prefs().setInt("score", 5000);
  t.loadScene("gerrage");
  t.frames(1);
  auto& garage = t.object("Garage").component<gerragecontrol>();
  call(t, garage, "purchaseItem");
  EXPECT_EQ(t.world().prefs().getInt("score"), 5000);
  EXPECT_FALSE(t.world().prefs().has("Car1"));
  EXPECT_FALSE(t.world().prefs().has("Car2"));
  EXPECT_FALSE(garage.LessCashPanel->activeSelf());
}

}  // namespace
