// Checkpoint guidance: the route armed one checkpoint at a time, and the guide arrow.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "game/mechanics/checkpoints.h"
#include "support/probe.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;
using game::Checkpoint11;
using game::CheckpointController11;
using game::LookAtTargetController11;
using testing_support::TestWorld;

// A route of `count` checkpoints ahead of the arrow, a snapping arrow and a car.
std::string routeScene(int count) {
  // For a count of 2 this gives the list "./CP1", "./CP2" and children at (10, 0, 10) and (20, 0,
  // 10), each in a different direction from the arrow at the origin. A comma goes before the
  // second and later entries only, which keeps the JSON valid.
  std::string list, children;
  for (int i = 1; i <= count; ++i) {
    std::string name = "CP" + std::to_string(i);
    list += std::string(i > 1 ? ", " : "") + "\"./" + name + "\"";
    children += std::string(i > 1 ? ", " : "") + R"({"name": ")" + name + R"(", "position": [)" +
                std::to_string(10 * i) + R"(, 0, 10], "components": [{"type": "Checkpoint11"}]})";
  }
  return R"({"objects": [
    {"name": "Route", "components": [
      {"type": "CheckpointController11", "CheckpointsList": [)" +
         list + R"(], "Arrow": "Arrow"}],
     "children": [)" +
         children + R"(]},
    {"name": "Arrow", "components": [{"type": "LookAtTargetController11", "smooth": false}]},
    {"name": "Car"}, {"name": "Wheel"}]})";
}

struct Route {
  // Probes are registered for the test that adds a Probe as a second listener.
  TestWorld t{testing_support::registerProbes};
  // Declared after the world because it attaches to the world's log; it is also destroyed before
  // it.
  engine::CaptureSink log{t.log()};

  explicit Route(int count) {
    t.loadSceneText("route", routeScene(count));
    // This frame runs the controller's start, so a new Route already has its first checkpoint
    // armed and the arrow pointed.
    t.frames(1);
  }
  CheckpointController11& controller() {
    return t.object("Route").component<CheckpointController11>();
  }
  LookAtTargetController11& arrow() {
    return t.object("Arrow").component<LookAtTargetController11>();
  }
  GameObject& cp(int i) { return t.object("Route/CP" + std::to_string(i)); }
  // A collider of `who` enters checkpoint i, as the physics world reports it after a step.
  void enter(int i, const std::string& who = "Car") {
    GameObject& c = cp(i);
    GameObject& other = t.object(who);
    // The last field is Car whichever object enters, so "Wheel" stands for a second collider of
    // the same car. Delivering the contact directly means the scene needs no colliders or physics
    // step.
    t.world().deliverTrigger(c, engine::TriggerContact{&c, &other, &t.object("Car")});
  }
  std::string shown() {
    std::string s;
    // Names come in child order, separated by spaces, and the result is empty when no checkpoint
    // is shown.
    for (GameObject* c : t.object("Route").children())
      if (c->activeInHierarchy()) s += (s.empty() ? "" : " ") + c->name();
    return s;
  }
};

TEST(CheckpointRoute, ShowsAndArmsOneCheckpointAtATimeAndPointsTheArrowAtIt) {
  Route r(3);
  EXPECT_EQ(r.shown(), "CP1");
  EXPECT_EQ(r.controller().currentCheckpoint(), &r.cp(1).component<Checkpoint11>());
  EXPECT_EQ(r.arrow().Target.get(), &r.cp(1));
  EXPECT_EQ(r.cp(1).component<Checkpoint11>().CheckpointActivated.size(), 1u);

  // The entry runs the handler held by CP1, and the controller then moves on within the same call:
  // CP1 is hidden and disarmed, CP2 is shown and armed, and the arrow gets its new target. No
  // frame is needed for these checks.
  r.enter(1);
  EXPECT_EQ(r.shown(), "CP2");
  // The id counts the checkpoints passed, so it is also the zero-based index of the armed one: 1
  // means CP2.
  EXPECT_EQ(r.controller().checkpointId(), 1);
  EXPECT_EQ(r.arrow().Target.get(), &r.cp(2));
  EXPECT_TRUE(r.cp(1).component<Checkpoint11>().CheckpointActivated.empty())
      << "only the armed checkpoint holds the handler";
  EXPECT_EQ(r.cp(2).component<Checkpoint11>().CheckpointActivated.size(), 1u);
  EXPECT_EQ(r.log.count("Activate"), 1);

  // The entry changed only the arrow's target; the arrow itself turns during a frame. A dot
  // product of 1 between unit vectors means the same direction.
  r.t.frames(1);
  EXPECT_NEAR(engine::dot(r.t.object("Arrow").forward(), engine::normalized(Vec3(20, 0, 10))), 1.0f,
              1e-5f)
      << "the arrow turns to the new target";
}

TEST(CheckpointRoute, OnlyTheArmedCheckpointAdvancesTheRouteAndOnlyOnce) {
  Route r(3);
  // Two colliders of one car enter CP1 in the same physics step.
  r.enter(1, "Car");
  // CP1 is hidden and holds no handler by now. If this entry counted too, the id would be 2 and
  // CP2 would be skipped.
  r.enter(1, "Wheel");
  EXPECT_EQ(r.controller().checkpointId(), 1) << "the second entry found CP1 passed";

  // CP3 is not armed yet: shown by hand and entered, it only announces the entry.
  r.cp(3).setActive(true);
  r.enter(3);
  EXPECT_EQ(r.controller().checkpointId(), 1);
  EXPECT_EQ(r.arrow().Target.get(), &r.cp(2));

  // A passed checkpoint shown again invokes nothing either.
  r.cp(1).setActive(true);
  r.enter(1);
  EXPECT_EQ(r.controller().checkpointId(), 1);
  // The three are Car into CP1, then CP3, then CP1 shown again. Wheel's entry is not among them
  // because CP1 was hidden at that moment.
  EXPECT_EQ(r.log.count("Activate"), 3) << "every entry into a shown checkpoint is announced";
}

TEST(CheckpointRoute, AnyBodyAdvancesTheRoute) {
  Route r(2);
  GameObject& stranger = r.t.world().createObject("Stranger");
  stranger.setTag("Obstacle");
  // The stranger has another tag and the contact names no body, so the route can depend on
  // neither.
  r.t.world().deliverTrigger(r.cp(1), engine::TriggerContact{&r.cp(1), &stranger, nullptr});
  EXPECT_EQ(r.controller().checkpointId(), 1);
  EXPECT_EQ(r.shown(), "CP2");
}

TEST(CheckpointRoute, ARouteOfOneIsArmedAtStartAndEnteringItHidesItAndTheArrow) {
  Route r(1);
  EXPECT_EQ(r.shown(), "CP1");
  EXPECT_TRUE(r.t.object("Arrow").activeSelf());
  r.enter(1);
  EXPECT_EQ(r.shown(), "");
  EXPECT_FALSE(r.t.object("Arrow").activeSelf());
  EXPECT_EQ(r.controller().checkpointId(), 1) << "the position stays at the list length";
  // Finishing raises the id to the list length, which is no valid index, so the current checkpoint
  // is not looked up again and remains the last one.
  EXPECT_EQ(r.controller().currentCheckpoint(), &r.cp(1).component<Checkpoint11>())
      << "the last checkpoint stays current";
  EXPECT_TRUE(r.cp(1).component<Checkpoint11>().CheckpointActivated.empty());
}

TEST(CheckpointRoute, TheFinishedRouteHidesTheLastCheckpointAndTheArrowAndStaysFinished) {
  Route r(3);
  // Each entry arms the next checkpoint at once, so the whole route can be run without a frame in
  // between.
  for (int i = 1; i <= 3; ++i) r.enter(i);
  EXPECT_EQ(r.shown(), "");
  EXPECT_FALSE(r.t.object("Arrow").activeSelf());
  EXPECT_EQ(r.controller().checkpointId(), 3);
  // Nothing can advance it any further, not even a call by name.
  r.cp(3).setActive(true);
  r.enter(3);
  // Calling by name goes round the checkpoint's handler list, so the controller's own method has
  // to stop at the end of the list. Index 3 would be past the last of three entries.
  r.t.world().callOperation(r.controller(),
                            *r.controller().classInfo().findOperation("CheckpointActivated"));
  EXPECT_EQ(r.controller().checkpointId(), 3);
  EXPECT_FALSE(r.t.object("Arrow").activeSelf());
  // Three entries along the route and one into CP3 shown again make 4; the call by name announces
  // nothing.
  EXPECT_EQ(r.log.count("Activate"), 4);
}

TEST(CheckpointRoute, AHandlerRemovingItselfDuringTheEntryLetsTheOthersOfThatEntryRun) {
  Route r(1);
  GameObject& cp = r.cp(1);
  auto& listener = cp.addComponent<testing_support::Probe>();
  auto& list = cp.component<Checkpoint11>().CheckpointActivated;
  // The controller armed CP1 in the first frame, so this handler comes second in the list.
  list.add(engine::Handler::of(listener, "ping", &testing_support::Probe::ping));
  // Drops whatever adding the probe recorded, leaving only the events of the entry.
  testing_support::journal().clear();

  // The controller's handler, added first, finishes the route (hiding CP1) and removes itself;
  // the listener added after it still hears this entry.
  r.enter(1);
  // The disable comes first because the controller's handler hides CP1 while the list is still
  // being run. The ping follows although CP1 is inactive by then and the list has just lost an
  // entry.
  EXPECT_THAT(testing_support::journal(), testing::ElementsAre("CP1.onDisable", "CP1.ping"));
  EXPECT_EQ(list.size(), 1u) << "only the controller's own handler went";
  EXPECT_FALSE(r.t.object("Arrow").activeSelf());
}

TEST(CheckpointRoute, AnEmptyRouteLeavesTheArrowOnTheTargetTheSceneGaveIt) {
  TestWorld t;
  t.loadSceneText("empty", R"({"objects": [
    {"name": "Route", "components": [{"type": "CheckpointController11", "Arrow": "Arrow"}]},
    {"name": "Sign", "position": [5, 0, 0]},
    {"name": "Loose", "position": [0, 0, 9], "components": [{"type": "Checkpoint11"}]},
    {"name": "Arrow", "components": [{"type": "LookAtTargetController11", "Target": "Sign"}]}]})");
  // The arrow turns smoothly by default, a tenth of the remaining angle per frame. After one frame
  // it has turned 9 of its 90 degrees and forward.x is about 0.16; after 30 frames about 4 degrees
  // remain and it is above 0.9.
  t.frames(30);
  auto& controller = t.object("Route").component<CheckpointController11>();
  EXPECT_EQ(controller.currentCheckpoint(), nullptr);
  EXPECT_EQ(t.object("Arrow").component<LookAtTargetController11>().Target.get(),
            &t.object("Sign"));
  EXPECT_TRUE(t.object("Arrow").activeSelf());
  EXPECT_TRUE(t.object("Loose").activeSelf()) << "no checkpoint is hidden";
  EXPECT_GT(t.object("Arrow").forward().x, 0.9f) << "and the arrow keeps turning to its target";
}

TEST(CheckpointRoute, AMiswiredRouteIsReportedAndLeftAsTheSceneBuiltIt) {
  TestWorld t;
  engine::CaptureSink log(t.log());
  t.loadSceneText("miswired", R"({"objects": [
    {"name": "Route", "components": [{"type": "CheckpointController11",
      "CheckpointsList": ["./CP1", null]}],
     "children": [{"name": "CP1", "components": [{"type": "Checkpoint11"}]}]},
    {"name": "Route2", "components": [{"type": "CheckpointController11",
      "CheckpointsList": ["./CP1"]}],
     "children": [{"name": "CP1", "components": [{"type": "Checkpoint11"}]}]}]})");
  t.frames(1);
  // Route has no Arrow either, yet the null entry is what gets reported: the list is checked
  // before the arrow.
  EXPECT_TRUE(
      log.contains("CheckpointController11.start failed: object 'Route': "
                   "CheckpointsList[1] is not set"));
  EXPECT_TRUE(
      log.contains("CheckpointController11.start failed: object 'Route2': "
                   "Arrow is not set"));
  EXPECT_TRUE(t.object("Route/CP1").activeSelf());
  EXPECT_TRUE(t.object("Route2/CP1").activeSelf());
  // A working route of one would also leave CP1 shown, so the empty handler list is what proves
  // that nothing was armed before the failure.
  EXPECT_TRUE(t.object("Route2/CP1").component<Checkpoint11>().CheckpointActivated.empty());
}

// --- The arrow ---

struct ArrowWorld {
  TestWorld t;
  explicit ArrowWorld(const std::string& arrowFields) {
    // The extra fields follow straight after Target, so they must be empty or begin with a comma.
    // The arrow faces +Z at first and the target lies along +X, which leaves 90 degrees to turn.
    t.loadSceneText("arrow", R"({"objects": [
      {"name": "Target", "position": [10, 0, 0]},
      {"name": "Arrow", "components": [{"type": "LookAtTargetController11", "Target": "Target")" +
                                 arrowFields + R"(}]}]})");
  }
  GameObject& arrow() { return t.object("Arrow"); }
  // Degrees still to turn before the arrow faces the target.
  float remaining() {
    // Worked out from the current positions, so it stays right after a test moves the target.
    Vec3 to = t.object("Target").position() - arrow().position();
    return engine::angleBetween(arrow().rotation(), Quat::lookRotation(to));
  }
};

TEST(GuideArrow, SnappingTurnsAtOnceEvenWhileTheGameIsFrozen) {
  ArrowWorld a(R"(, "smooth": false)");
  a.t.world().time().setTimeScale(0);
  a.t.frames(1);
  EXPECT_NEAR(a.remaining(), 0, 0.01f);
  a.t.object("Target").setPosition({0, 0, -10});
  a.t.frames(1);
  EXPECT_NEAR(a.remaining(), 0, 0.01f);
}

TEST(GuideArrow, SmoothTurnsByFrameTimeTimesDampingOfTheRemainingAngle) {
  ArrowWorld a("");  // default damping 6: a tenth of the turn per frame at 60 frames a second
  a.t.frames(1);
  // A tenth of 90 degrees leaves 81, and a tenth of 81 leaves 72.9. A fixed step of 9 degrees
  // would give 72 instead.
  EXPECT_NEAR(a.remaining(), 81, 0.05f);
  a.t.frames(1);
  EXPECT_NEAR(a.remaining(), 72.9f, 0.05f);
}

TEST(GuideArrow, SmoothWithAFractionOfOneOrMoreFacesTheTargetInThatFrame) {
  // At 60 frames a second, damping 60 gives a fraction of exactly 1 and damping 1000 one of about
  // 16.7, which must stop at the target and not turn past it.
  for (const char* damping : {R"(, "damping": 60)", R"(, "damping": 1000)"}) {
    ArrowWorld a(damping);
    a.t.frames(1);
    EXPECT_NEAR(a.remaining(), 0, 0.01f) << damping;
  }
}

TEST(GuideArrow, FrozenTimeStandsASmoothArrowStill) {
  ArrowWorld a("");
  // After three frames about 66 degrees remain, so an arrow that stands still below has not simply
  // arrived.
  a.t.frames(3);
  Quat before = a.arrow().rotation();
  a.t.world().time().setTimeScale(0);
  a.t.frames(30);
  EXPECT_EQ(a.arrow().rotation(), before);
}

TEST(GuideArrow, WithNoTargetOrATargetOnTheArrowItKeepsItsFacing) {
  ArrowWorld a(R"(, "smooth": false)");
  // A facing other than the default, so an arrow reset to no rotation would be noticed.
  a.arrow().setRotation(Quat::euler(0, 30, 0));
  a.t.object("Target").setPosition(a.arrow().position());
  a.t.frames(1);
  EXPECT_NEAR(engine::angleBetween(a.arrow().rotation(), Quat::euler(0, 30, 0)), 0, 0.01f)
      << "no direction to face";
  a.t.world().destroy(a.t.object("Target"));
  a.t.frames(2);
  EXPECT_NEAR(engine::angleBetween(a.arrow().rotation(), Quat::euler(0, 30, 0)), 0, 0.01f)
      << "target destroyed";
}

TEST(GuideArrow, FacesWhereTheTargetIsAfterEveryUpdateOfTheFrame) {
  // The route arms CP1 during the frame's start pass; the arrow faces it in the same frame.
  Route r(2);
  // The target is set only during this one frame, so an arrow that turned before the route's start
  // would still face +Z here.
  EXPECT_NEAR(engine::dot(r.t.object("Arrow").forward(), engine::normalized(Vec3(10, 0, 10))), 1.0f,
              1e-5f);
}

}  // namespace
