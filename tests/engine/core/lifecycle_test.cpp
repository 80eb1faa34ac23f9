// The order in which the World calls component hooks, and what showing, hiding and
// destroying objects does to them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/probe.h"
#include "support/test_world.h"

using testing::ElementsAre;
using testing_support::journal;

namespace {

struct Lifecycle : ::testing::Test {
  testing_support::TestWorld t{testing_support::registerProbes};
  void SetUp() override {
    journal().clear();
    t.loadSceneText("lifecycle", R"({"objects": [
      {"name": "A", "components": [{"type": "Probe"}]},
      {"name": "B", "components": [{"type": "EarlyProbe"}]},
      {"name": "C", "active": false, "components": [{"type": "Probe"}],
       "children": [{"name": "D", "components": [{"type": "Probe"}]}]}
    ]})");
  }
};

TEST_F(Lifecycle, CreationCallsRunWhenTheSceneIsBuiltOnlyForShownObjects) {
  EXPECT_THAT(journal(), ElementsAre("A.awake", "A.onEnable", "B.awake", "B.onEnable"));
}

TEST_F(Lifecycle, AllStartsRunBeforeAnyUpdateInExecutionOrderThenLateUpdates) {
  journal().clear();
  t.frames(1);
  EXPECT_THAT(journal(), ElementsAre("B.start", "A.start", "B.update", "A.update", "B.lateUpdate",
                                     "A.lateUpdate"));
  journal().clear();
  t.frames(1);
  EXPECT_THAT(journal(), ElementsAre("B.update", "A.update", "B.lateUpdate", "A.lateUpdate"));
}

TEST_F(Lifecycle, ShowingAnObjectRunsItsCreationCallsAtOnceAndStartsItNextFrame) {
  t.frames(1);
  journal().clear();
  t.object("C").setActive(true);
  EXPECT_THAT(journal(), ElementsAre("C.awake", "C.onEnable", "D.awake", "D.onEnable"));
  journal().clear();
  t.frames(1);
  EXPECT_THAT(journal(),
              ElementsAre("C.start", "D.start", "B.update", "A.update", "C.update", "D.update",
                          "B.lateUpdate", "A.lateUpdate", "C.lateUpdate", "D.lateUpdate"));
}

TEST_F(Lifecycle, AChildIsShownInTheHierarchyOnlyWhenEveryParentIsShown) {
  auto& c = t.object("C");
  auto& d = t.object("C/D");
  EXPECT_TRUE(d.activeSelf());
  EXPECT_FALSE(d.activeInHierarchy());
  c.setActive(true);
  EXPECT_TRUE(d.activeInHierarchy());
  c.setActive(false);
  EXPECT_FALSE(d.activeInHierarchy());
}

TEST_F(Lifecycle, HidingStopsPerFrameCallsAndShowingAgainDoesNotRepeatCreationOrStart) {
  t.frames(1);
  journal().clear();
  t.object("A").setActive(false);
  t.frames(1);
  t.object("A").setActive(true);
  t.frames(1);
  EXPECT_THAT(journal(), ElementsAre("A.onDisable", "B.update", "B.lateUpdate", "A.onEnable",
                                     "B.update", "A.update", "B.lateUpdate", "A.lateUpdate"));
}

TEST_F(Lifecycle, DestroyingAnObjectEndsItAtTheFramesDestructionPointWithItsChildren) {
  t.object("C").setActive(true);
  t.frames(1);
  journal().clear();
  engine::Ref<engine::GameObject> c = &t.object("C"), d = &t.object("C/D");
  t.world().destroy(*c);
  EXPECT_THAT(journal(), ElementsAre("C.onDisable", "D.onDisable"));
  EXPECT_TRUE(c) << "still there until the destruction point";
  t.frames(1);
  EXPECT_FALSE(c);
  EXPECT_FALSE(d);
  EXPECT_THAT(journal(), ElementsAre("C.onDisable", "D.onDisable", "B.update", "A.update",
                                     "B.lateUpdate", "A.lateUpdate", "D.onDestroy", "C.onDestroy"));
}

TEST_F(Lifecycle, AComponentAddedDuringAFrameWaitsForTheNextPass) {
  t.frames(1);
  journal().clear();
  auto& o = t.world().createObject("E");
  o.addComponent<testing_support::Probe>();
  EXPECT_THAT(journal(), ElementsAre("E.awake", "E.onEnable"));
  t.frames(1);
  EXPECT_EQ(journal()[2], "E.start");
}

TEST(Guards, AFailureInAGuardedClassEndsTheOperationSilentlyAndIsCounted) {
  testing_support::TestWorld t{testing_support::registerProbes};
  engine::CaptureSink log(t.log());
  std::vector<std::string> verbose;
  t.world().setVerboseSink([&](const std::string& s) { verbose.push_back(s); });
  t.loadSceneText("guarded",
                  R"({"objects": [{"name": "G", "components": [{"type": "GuardedProbe"}]}]})");
  t.frames(1);
  auto* g = t.object("G").findComponent<testing_support::GuardedProbe>();
  EXPECT_EQ(g->steps, 1) << "steps before the failure stay done, none after it";
  EXPECT_EQ(t.world().swallowedFailures(), 1);
  EXPECT_TRUE(log.lines().empty());
  ASSERT_EQ(verbose.size(), 1u);
  EXPECT_THAT(verbose[0], testing::HasSubstr("GuardedProbe.start"));
  EXPECT_THAT(verbose[0], testing::HasSubstr("never set"));
}

TEST(Guards, AFailureInAnUnguardedClassIsLoggedAsAnErrorAndTheFrameGoesOn) {
  testing_support::TestWorld t{testing_support::registerProbes};
  engine::CaptureSink log(t.log());
  t.loadSceneText("unguarded", R"({"objects": [{"name": "P", "components": [{"type": "Probe"}]},
                                              {"name": "Q", "components": [{"type": "Probe"}]}]})");
  journal().clear();
  auto& p = *t.object("P").findComponent<testing_support::Probe>();
  t.world().callOperation(p, *p.classInfo().findOperation("fail"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
  EXPECT_EQ(log.lines()[0].text, "Probe.fail failed: probe failure");
  EXPECT_EQ(t.world().swallowedFailures(), 0);
}

}  // namespace
