// The order in which the World calls component hooks, and what showing, hiding and
// destroying objects does to them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/probe.h"
#include "support/test_world.h"

using testing::ElementsAre;
using testing_support::journal;

namespace {

// Classes whose per-frame hooks are found at registration, whatever their access.
int ticks = 0;
// The baseline: with nothing overridden, the hook mask must be 0.
struct NoHooks : engine::Component {
  static void reflect(engine::ClassBuilder<NoHooks>&) {}
};
// The override is private, but it is still reached through the virtual call on Component.
struct PrivateUpdateCallingBase : engine::Component {
  static void reflect(engine::ClassBuilder<PrivateUpdateCallingBase>&) {}

 private:
  // Calling the base's default once dropped the class from the pass for good.
  void update() override {
    Component::update();
    ++ticks;
  }
};
struct PublicLateUpdate : engine::Component {
  static void reflect(engine::ClassBuilder<PublicLateUpdate>&) {}
  void lateUpdate() override { ++ticks; }
};
// Has no reflect and is not registered itself; its override counts only through InheritsFixed.
struct ProtectedFixedBase : engine::Component {
 protected:
  void fixedUpdate() override { ++ticks; }
};
// Declares no hook of its own, so registration has to notice an override that sits in a base
// class.
struct InheritsFixed : ProtectedFixedBase {
  static void reflect(engine::ClassBuilder<InheritsFixed>&) {}
};

TEST(PerFrameHooks, AreFoundWhenTheClassIsRegisteredAndAlwaysCalled) {
  engine::ClassRegistry r;
  struct Row {
    // A reference into the registry, kept while later rows add more classes, so an entry must not
    // move when others are added.
    const engine::ClassInfo& info;
    // Compared as the whole mask, so an extra hook bit fails as well as a missing one.
    uint8_t hooks;
    const char* why;
  } rows[] = {
      {r.add<NoHooks>("NoHooks"), 0, "overrides nothing"},
      {r.add<PrivateUpdateCallingBase>("Private"), engine::kUpdateHook, "a private override"},
      {r.add<PublicLateUpdate>("Public"), engine::kLateUpdateHook, "a public override"},
      {r.add<InheritsFixed>("Inherits"), engine::kFixedUpdateHook, "an override in a base"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.info.perFrameHooks, row.hooks) << row.why;

  testing_support::TestWorld t{[](engine::ClassRegistry& c) {
    c.add<PrivateUpdateCallingBase>("PrivateUpdateCallingBase");
  }};
  t.loadSceneText("ticks", R"({"objects": [
    {"name": "A", "components": [{"type": "PrivateUpdateCallingBase"}]}]})");
  // The counter is shared by all the hook classes above, so it is cleared just before the frames
  // that are counted.
  ticks = 0;
  t.frames(3);
  EXPECT_EQ(ticks, 3) << "every frame, though the override calls the base's default";
}

// Early in every pass, for one frame, hides one object, shows another, and disables and enables
// a component each, all of them later in the same pass.
struct Switcher : engine::Component {
  // Set by the test for a single frame; update clears it before switching, so later frames do
  // nothing.
  bool armed = false;
  engine::GameObject* hide = nullptr;
  engine::GameObject* show = nullptr;
  engine::Component* disable = nullptr;
  engine::Component* enable = nullptr;
  // Puts this update ahead of the Probes' in the same pass. Run after them, its changes would come
  // too late to affect that pass.
  static void reflect(engine::ClassBuilder<Switcher>& c) { c.executionOrder(-20); }
  void update() override {
    if (!armed) return;
    armed = false;
    hide->setActive(false);
    show->setActive(true);
    disable->setEnabled(false);
    enable->setEnabled(true);
  }
};

// Gives each test a fresh world with two shown objects, A and B, and a hidden C whose child D is
// not hidden itself. B has the class that runs early, so creation order and execution order
// differ.
struct Lifecycle : ::testing::Test {
  testing_support::TestWorld t{testing_support::registerProbes};
  void SetUp() override {
    // The journal outlives a single test. It is cleared before loading, not after, so that the
    // creation calls are still in it when the test body begins.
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
  // Creation follows the order in the scene, A before B, even though B runs first in the frame
  // passes. D gets no calls either, because its parent is hidden.
  EXPECT_THAT(journal(), ElementsAre("A.awake", "A.onEnable", "B.awake", "B.onEnable"));
}

TEST_F(Lifecycle, AllStartsRunBeforeAnyUpdateInExecutionOrderThenLateUpdates) {
  journal().clear();
  t.frames(1);
  // Each pass finishes for every component before the next begins, and within a pass B comes
  // before A.
  EXPECT_THAT(journal(), ElementsAre("B.start", "A.start", "B.update", "A.update", "B.lateUpdate",
                                     "A.lateUpdate"));
  // A second frame shows that start is not repeated.
  journal().clear();
  t.frames(1);
  EXPECT_THAT(journal(), ElementsAre("B.update", "A.update", "B.lateUpdate", "A.lateUpdate"));
}

TEST_F(Lifecycle, ShowingAnObjectRunsItsCreationCallsAtOnceAndStartsItNextFrame) {
  // Lets A and B start first, so the only starts left for the later frame are those of C and D.
  t.frames(1);
  journal().clear();
  t.object("C").setActive(true);
  // Each object gets awake and onEnable together, the parent before its child.
  EXPECT_THAT(journal(), ElementsAre("C.awake", "C.onEnable", "D.awake", "D.onEnable"));
  journal().clear();
  t.frames(1);
  // C.start comes before B.update although B runs early: the starts form a pass of their own ahead
  // of all updates.
  EXPECT_THAT(journal(),
              ElementsAre("C.start", "D.start", "B.update", "A.update", "C.update", "D.update",
                          "B.lateUpdate", "A.lateUpdate", "C.lateUpdate", "D.lateUpdate"));
}

TEST_F(Lifecycle, AChildIsShownInTheHierarchyOnlyWhenEveryParentIsShown) {
  auto& c = t.object("C");
  auto& d = t.object("C/D");
  // D's own flag stays true throughout; only C is switched, and the hierarchy answer changes with
  // it.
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
  // In the first frame only B is updated. After A is shown again there is an onEnable, but no
  // second awake or start.
  EXPECT_THAT(journal(), ElementsAre("A.onDisable", "B.update", "B.lateUpdate", "A.onEnable",
                                     "B.update", "A.update", "B.lateUpdate", "A.lateUpdate"));
}

TEST_F(Lifecycle, DestroyingAnObjectEndsItAtTheFramesDestructionPointWithItsChildren) {
  // C must be shown and started first, or destroying it would have no onDisable to report.
  t.object("C").setActive(true);
  t.frames(1);
  journal().clear();
  // These references turn false once their objects are gone, which lets the test see the moment of
  // destruction without touching freed objects.
  engine::Ref<engine::GameObject> c = &t.object("C"), d = &t.object("C/D");
  t.world().destroy(*c);
  // destroy disables the object and its child at once, parent first; only the removal itself
  // waits.
  EXPECT_THAT(journal(), ElementsAre("C.onDisable", "D.onDisable"));
  EXPECT_TRUE(c) << "still there until the destruction point";
  t.frames(1);
  EXPECT_FALSE(c);
  EXPECT_FALSE(d);
  // C and D get no update in their last frame. Their onDestroy calls follow the late updates, this
  // time child before parent.
  EXPECT_THAT(journal(), ElementsAre("C.onDisable", "D.onDisable", "B.update", "A.update",
                                     "B.lateUpdate", "A.lateUpdate", "D.onDestroy", "C.onDestroy"));
}

// The passes call what is started, shown and enabled when its turn comes, whatever an earlier
// hook of the same pass changed: a pass that went by what it found at its start would update
// what was just hidden or disabled and pass over what was just shown or enabled.
TEST(PerFrameHooks, CallWhatIsShownAndEnabledWhenItsTurnComesInThePass) {
  testing_support::TestWorld t{[](engine::ClassRegistry& r) {
    testing_support::registerProbes(r);
    r.add<Switcher>("Switcher");
  }};
  t.loadSceneText("switch", R"({"objects": [
    {"name": "S", "components": [{"type": "Switcher"}]},
    {"name": "Hidden", "components": [{"type": "Probe"}]},
    {"name": "Shown", "components": [{"type": "Probe"}]},
    {"name": "Disabled", "components": [{"type": "Probe"}]},
    {"name": "Enabled", "components": [{"type": "Probe"}]}]})");
  auto* switcher = t.object("S").findComponent<Switcher>();
  switcher->hide = &t.object("Hidden");
  switcher->show = &t.object("Shown");
  switcher->disable = t.object("Disabled").findComponent<testing_support::Probe>();
  switcher->enable = t.object("Enabled").findComponent<testing_support::Probe>();
  // All started, then the ones to come back put out of the way for a few frames.
  t.frames(1);
  // Both have already started, so coming back later brings onEnable but no start into the journal.
  switcher->show->setActive(false);
  switcher->enable->setEnabled(false);
  t.frames(3);
  journal().clear();
  switcher->armed = true;
  t.frames(1);
  // The four switches happen inside Switcher's update, in the order it makes them. The rest of
  // that same pass then updates Shown and Enabled and leaves out Hidden and Disabled.
  EXPECT_THAT(journal(), ElementsAre("Hidden.onDisable", "Shown.onEnable", "Disabled.onDisable",
                                     "Enabled.onEnable", "Shown.update", "Enabled.update",
                                     "Shown.lateUpdate", "Enabled.lateUpdate"));
}

TEST_F(Lifecycle, AComponentAddedDuringAFrameWaitsForTheNextPass) {
  t.frames(1);
  journal().clear();
  auto& o = t.world().createObject("E");
  o.addComponent<testing_support::Probe>();
  EXPECT_THAT(journal(), ElementsAre("E.awake", "E.onEnable"));
  t.frames(1);
  // The journal still holds E's two creation calls, so index 2 is the first call of the new frame:
  // E starts before anything is updated.
  EXPECT_EQ(journal()[2], "E.start");
}

TEST(Guards, AFailureInAGuardedClassEndsTheOperationSilentlyAndIsCounted) {
  testing_support::TestWorld t{testing_support::registerProbes};
  // Attached before the scene is loaded, so that a line logged during loading or the first frame
  // would be caught.
  engine::CaptureSink log(t.log());
  std::vector<std::string> verbose;
  // The swallowed failure is not lost: it is reported here, with the class and hook it came from,
  // while the ordinary log stays empty.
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
  // The operation is called through the world, which catches the failure; the test simply carries
  // on to the checks below.
  t.world().callOperation(p, *p.classInfo().findOperation("fail"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
  EXPECT_EQ(log.lines()[0].text, "Probe.fail failed: probe failure");
  // Counts only failures silenced by a guarded class, so one that was logged does not add to it.
  EXPECT_EQ(t.world().swallowedFailures(), 0);
}

}  // namespace
