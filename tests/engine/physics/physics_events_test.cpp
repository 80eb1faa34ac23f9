// The physics world's events: trigger entries once per entering collider, collision entries
// once per pair of colliders while they stay in contact, nothing at time scale 0, and bodies
// that come and go with their objects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "engine/automation/console.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/register.h"
#include "support/test_world.h"

using engine::GameObject;
using engine::Vec3;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

constexpr float kStep = 0.02f;  // one physics step per frame

std::vector<std::string>& heard() {
  static std::vector<std::string> lines;
  return lines;
}

std::vector<float>& impacts() {
  static std::vector<float> speeds;
  return speeds;
}

// Notes every event its object hears, with the parties' names.
class Recorder : public engine::Component {
 public:
  static void reflect(engine::ClassBuilder<Recorder>&) {}

 private:
  void onTriggerEnter(const engine::TriggerContact& c) override {
    heard().push_back(gameObject().name() + " trigger " + c.collider->name() + " tag " +
                      c.collider->tag() + " body " + (c.body ? c.body->name() : "none"));
  }
  void onCollisionEnter(const engine::Collision& c) override {
    heard().push_back(gameObject().name() + " collision " + c.other->name() + " collider " +
                      c.otherCollider->name());
    impacts().push_back(c.impactSpeed);
  }
};

// Hides its target in the physics pass of the N-th step after being armed: between the steps
// of one frame, before the frame's events are delivered.
class Hider : public engine::Component {
 public:
  engine::Ref<GameObject> target;
  int armedSteps = 0;
  static void reflect(engine::ClassBuilder<Hider>& c) { c.field("target", &Hider::target); }

 private:
  void fixedUpdate() override {
    if (armedSteps > 0 && --armedSteps == 0) target->setActive(false);
  }
};

// On the first trigger entry it hears, hides its own object and `other` and shows both again:
// for a moment nothing is left in the physics world, in the middle of the frame's deliveries.
class Reshuffler : public engine::Component {
 public:
  engine::Ref<GameObject> other;
  static void reflect(engine::ClassBuilder<Reshuffler>& c) { c.field("other", &Reshuffler::other); }

 private:
  void onTriggerEnter(const engine::TriggerContact&) override {
    if (done_) return;
    done_ = true;
    gameObject().setActive(false);
    other->setActive(false);
    gameObject().setActive(true);
    other->setActive(true);
  }
  bool done_ = false;
};

struct Physics : ::testing::Test {
  testing_support::TestWorld t{[](engine::ClassRegistry& r) {
    r.add<Recorder>("Recorder");
    r.add<Hider>("Hider");
    r.add<Reshuffler>("Reshuffler");
  }};
  engine::CaptureSink log{t.log()};
  void SetUp() override {
    heard().clear();
    impacts().clear();
  }
  void load(const std::string& objects) {
    t.loadSceneText("physics", R"({"objects": [)" + objects + "]}");
  }
  void steps(int n) { t.frames(n, kStep); }
  engine::PhysicsWorld& physics() { return engine::PhysicsWorld::of(t.world()); }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(heard());
    return out;
  }
};

// A gate trigger and a kinematic sled with two colliders, moved by its object.
const char* kGateAndSled = R"(
  {"name": "Gate", "position": [0, 1, 0], "components": [
    {"type": "Collider", "size": [2, 2, 2], "isTrigger": true}, {"type": "Recorder"}]},
  {"name": "Sled", "position": [-10, 1, 0], "components": [
    {"type": "Rigidbody", "isKinematic": true}],
   "children": [
    {"name": "Nose", "tag": "Player", "position": [0.5, 0, 0],
     "components": [{"type": "Collider", "size": [0.5, 0.5, 0.5]}]},
    {"name": "Tail", "position": [-0.5, 0, 0],
     "components": [{"type": "Collider", "size": [0.5, 0.5, 0.5]}]}]})";

TEST_F(Physics, ATriggerHearsEachEnteringColliderOnceWhileItStaysAndAgainAfterItLeft) {
  load(kGateAndSled);
  GameObject& sled = t.object("Sled");
  steps(2);
  EXPECT_THAT(take(), IsEmpty());
  sled.setPosition({0, 1, 0});
  steps(1);
  EXPECT_THAT(take(), UnorderedElementsAre("Gate trigger Nose tag Player body Sled",
                                           "Gate trigger Tail tag Untagged body Sled"));
  // Staying, and moving about inside, reports nothing more.
  for (int i = 0; i < 20; ++i) {
    sled.setPosition({0.02f * static_cast<float>(i % 5), 1, 0});
    steps(1);
  }
  EXPECT_THAT(take(), IsEmpty());
  // Only the nose leaves and comes back.
  sled.setPosition({-1.6f, 1, 0});
  steps(1);
  sled.setPosition({0, 1, 0});
  steps(1);
  EXPECT_THAT(take(), ElementsAre("Gate trigger Tail tag Untagged body Sled"));
  sled.setPosition({-10, 1, 0});
  steps(3);
  sled.setPosition({0, 1, 0});
  steps(1);
  EXPECT_THAT(take(), UnorderedElementsAre("Gate trigger Nose tag Player body Sled",
                                           "Gate trigger Tail tag Untagged body Sled"));
}

TEST_F(Physics, ATriggerHearsWhatEntersItsVolumeNotWhatOnlyCrossesItsBoundingBox) {
  // A diamond: a 2 m trigger turned 45 degrees, its corners 1.41 m out along x and z.
  load(R"(
    {"name": "Diamond", "position": [0, 1, 0], "rotation": [0, 45, 0], "components": [
      {"type": "Collider", "size": [2, 2, 2], "isTrigger": true}, {"type": "Recorder"}]},
    {"name": "Sled", "position": [-10, 1, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true}, {"type": "Collider", "size": [0.4, 0.4, 0.4]}]},
    {"name": "Ball", "position": [-10, 1, 5], "components": [
      {"type": "Rigidbody", "useGravity": false}, {"type": "Collider", "shape": "sphere", "radius": 0.2}]})");
  steps(2);
  // Into the corner of the box around the diamond, 0.2 m clear of its faces: nothing.
  t.object("Sled").setPosition({1.05f, 1, 1.05f});
  steps(2);
  EXPECT_THAT(take(), IsEmpty());
  // Across one face of it: entered.
  t.object("Sled").setPosition({0.75f, 1, 0.75f});
  steps(1);
  EXPECT_THAT(take(), ElementsAre("Diamond trigger Sled tag Untagged body Sled"));
  // A sphere the same way.
  t.object("Ball").setPosition({1.1f, 1, 1.1f});
  steps(2);
  EXPECT_THAT(take(), IsEmpty());
  t.object("Ball").setPosition({0.8f, 1, 0.8f});
  steps(1);
  EXPECT_THAT(take(), ElementsAre("Diamond trigger Ball tag Untagged body Ball"));
}

TEST_F(Physics, NoStepRunsAndNothingIsReportedWhileTheTimeScaleIsZero) {
  load(kGateAndSled + std::string(R"(,
    {"name": "Ball", "position": [5, 4, 0], "components": [
      {"type": "Rigidbody"}, {"type": "Collider", "shape": "sphere", "radius": 0.25}]})"));
  steps(1);
  const uint64_t before = physics().stepsTaken();
  const Vec3 ballBefore = t.object("Ball").position();
  t.world().time().setTimeScale(0);
  t.object("Sled").setPosition({0, 1, 0});
  steps(50);
  EXPECT_EQ(physics().stepsTaken(), before);
  EXPECT_EQ(t.object("Ball").position(), ballBefore);
  EXPECT_THAT(take(), IsEmpty());
  t.world().time().setTimeScale(1);
  steps(1);
  EXPECT_EQ(physics().stepsTaken(), before + 1);
  EXPECT_LT(t.object("Ball").position().y, ballBefore.y);
  EXPECT_EQ(take().size(), 2u);
}

// A ball dropped on a crate on the ground.
const char* kBallOnCrate = R"(
  {"name": "Ground", "position": [0, -0.5, 0], "components": [
    {"type": "Collider", "size": [40, 1, 40]}, {"type": "Recorder"}]},
  {"name": "Crate", "position": [0, 0.5, 0], "components": [
    {"type": "Rigidbody", "mass": 20}, {"type": "Collider"}, {"type": "Recorder"}]},
  {"name": "Ball", "position": [0.1, 3, 0], "components": [
    {"type": "Rigidbody", "mass": 2}, {"type": "Collider", "shape": "sphere", "radius": 0.3},
    {"type": "Recorder"}]})";

TEST_F(Physics, AContactBeginsOnceWhileBodiesRestAndAgainAfterTheySeparate) {
  load(kBallOnCrate);
  steps(150);  // 3 s: the ball lands and settles
  // The crate touches the ground in the first step, long before the ball lands.
  std::vector<std::string> events = take();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_THAT(std::vector(events.begin(), events.begin() + 2),
              UnorderedElementsAre("Ground collision Crate collider Crate",
                                   "Crate collision Ground collider Ground"));
  EXPECT_THAT(std::vector(events.begin() + 2, events.end()),
              UnorderedElementsAre("Crate collision Ball collider Ball",
                                   "Ball collision Crate collider Crate"));
  EXPECT_NEAR(t.object("Ball").position().y, 1.3f, 0.05f);
  steps(150);
  EXPECT_THAT(take(), IsEmpty());
  // Lifted off by a script, the ball falls back: one new contact.
  t.object("Ball").setPosition({0.1f, 2.5f, 0});
  steps(100);
  EXPECT_THAT(take(), UnorderedElementsAre("Crate collision Ball collider Ball",
                                           "Ball collision Crate collider Crate"));
}

TEST_F(Physics, AContactReportsTheSpeedOfImpactAlongItsNormal) {
  load(R"(
    {"name": "Floor", "components": [{"type": "Collider", "shape": "mesh",
      "vertices": [[-5, 0, -5], [5, 0, -5], [5, 0, 5], [-5, 0, 5]], "triangles": [0, 2, 1, 0, 3, 2]}]},
    {"name": "Ball", "position": [0, 5.3, 0], "components": [
      {"type": "Rigidbody"}, {"type": "Collider", "shape": "sphere", "radius": 0.3},
      {"type": "Recorder"}]})");
  steps(100);
  EXPECT_THAT(take(), ElementsAre("Ball collision Floor collider Floor"));
  ASSERT_EQ(impacts().size(), 1u);
  EXPECT_NEAR(impacts()[0], std::sqrt(2 * 9.81f * 5), 0.4f);  // dropped 5 m onto the mesh
  EXPECT_NEAR(t.object("Ball").position().y, 0.3f, 0.02f);
}

TEST_F(Physics, AKinematicBodyMovedByItsObjectPushesADynamicOneAside) {
  load(R"(
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "Collider", "size": [40, 1, 40]}]},
    {"name": "Paddle", "position": [-3, 0.5, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true}, {"type": "Collider", "size": [0.2, 1, 2]}, {"type": "Recorder"}]},
    {"name": "Box", "position": [0, 0.25, 0], "components": [
      {"type": "Rigidbody", "mass": 5}, {"type": "Collider", "size": [0.5, 0.5, 0.5]}]})");
  steps(150);  // long enough for the box to fall asleep
  take();
  for (int i = 0; i < 120; ++i) {  // sweep right at 2 m/s
    t.object("Paddle").setPosition({-3 + 0.04f * static_cast<float>(i + 1), 0.5f, 0});
    steps(1);
  }
  EXPECT_GT(t.object("Box").position().x, 1.5f);
  EXPECT_THAT(take(), ElementsAre("Paddle collision Box collider Box"));
}

// A kinematic body's velocity is worked out each step from how far its object moved; the
// world keeps a list of its kinematic bodies for that, which must follow them out and back in.
TEST_F(Physics, KinematicBodiesKeepTheirVelocityThroughBeingTakenOutAndPutBack) {
  load(R"(
    {"name": "Left", "position": [-3, 0.5, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true}, {"type": "Collider", "size": [0.2, 1, 2]}]},
    {"name": "Right", "position": [3, 0.5, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true}, {"type": "Collider", "size": [0.2, 1, 2]}]})");
  steps(2);
  GameObject& left = t.object("Left");
  GameObject& right = t.object("Right");
  // Left moves at 2 m/s along x, Right at 1 m/s along z, one step at a time.
  auto drive = [&](int n) {
    for (int i = 0; i < n; ++i) {
      if (left.activeInHierarchy()) left.setPosition(left.position() + Vec3{2 * kStep, 0, 0});
      if (right.activeInHierarchy()) right.setPosition(right.position() + Vec3{0, 0, kStep});
      steps(1);
    }
  };
  auto velocityOf = [&](GameObject& o) { return o.findComponent<engine::Rigidbody>()->velocity(); };
  struct Stage {
    const char* what;
    std::function<void()> change;
    bool leftIn, rightIn;
  };
  const Stage stages[] = {
      {"both moving", [] {}, true, true},
      {"left hidden", [&] { left.setActive(false); }, false, true},
      {"left shown again", [&] { left.setActive(true); }, true, true},
      {"right hidden", [&] { right.setActive(false); }, true, false},
      {"right shown again", [&] { right.setActive(true); }, true, true},
  };
  for (const Stage& s : stages) {
    s.change();
    drive(2);  // a body put back has one step of its new place to go on
    drive(3);
    if (s.leftIn) {
      EXPECT_NEAR(velocityOf(left).x, 2, 1e-3f) << s.what;
      EXPECT_NEAR(velocityOf(left).z, 0, 1e-3f) << s.what;
    }
    if (s.rightIn) {
      EXPECT_NEAR(velocityOf(right).z, 1, 1e-3f) << s.what;
      EXPECT_NEAR(velocityOf(right).x, 0, 1e-3f) << s.what;
    }
  }
}

TEST_F(Physics, ABodyThatStartsAsleepLiesWhereItWasPutUntilSomethingRunsIntoIt) {
  load(R"(
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "Collider", "size": [40, 1, 40]}]},
    {"name": "Paddle", "position": [-3, 0.5, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true}, {"type": "Collider", "size": [0.2, 1, 2]}]},
    {"name": "Shelf", "position": [0, 2, 0], "components": [
      {"type": "Rigidbody", "mass": 5, "startAsleep": true}, {"type": "Collider", "size": [0.5, 0.5, 0.5]},
      {"type": "Recorder"}]},
    {"name": "Box", "position": [0, 0.25, 5], "components": [
      {"type": "Rigidbody", "mass": 5, "startAsleep": true}, {"type": "Collider", "size": [0.5, 0.5, 0.5]},
      {"type": "Recorder"}]})");
  steps(100);
  // Asleep: nothing settles or falls, so nothing touches either.
  EXPECT_NEAR(t.object("Shelf").position().y, 2, 1e-5f);
  EXPECT_NEAR(t.object("Box").position().y, 0.25f, 1e-5f);
  EXPECT_THAT(take(), IsEmpty());
  // The paddle sweeps through where the box hangs: woken, it is carried off and falls.
  for (int i = 0; i < 80; ++i) {
    t.object("Paddle").setPosition({-3 + 0.05f * static_cast<float>(i + 1), 1.9f, 0});
    steps(1);
  }
  steps(100);
  EXPECT_GT(t.object("Shelf").position().x, 0.5f);
  EXPECT_NEAR(t.object("Shelf").position().y, 0.25f, 0.02f) << "on the ground";
  EXPECT_NEAR(t.object("Box").position().y, 0.25f, 1e-5f) << "out of the way, still asleep";
}

TEST_F(Physics, ABodyOfSeveralCollidersHasOneContactPerPairHeardByTheColliderAndTheBody) {
  load(R"(
    {"name": "Ground", "position": [0, -0.5, 0], "components": [
      {"type": "Collider", "size": [40, 1, 40]}, {"type": "Recorder"}]},
    {"name": "Bench", "position": [0, 1, 0], "components": [
      {"type": "Rigidbody", "mass": 10}, {"type": "Recorder"},
      {"type": "Collider", "size": [2, 0.2, 0.5], "center": [0, 0.3, 0]}],
     "children": [
      {"name": "LegA", "position": [-0.8, 0, 0], "components": [
        {"type": "Collider", "shape": "capsule", "radius": 0.1, "height": 0.6}, {"type": "Recorder"}]},
      {"name": "LegB", "position": [0.8, 0, 0], "components": [
        {"type": "Collider", "shape": "capsule", "radius": 0.1, "height": 0.6}, {"type": "Recorder"}]}]})");
  steps(150);
  std::vector<std::string> events = take();
  std::sort(events.begin(), events.end());
  EXPECT_THAT(
      events,
      ElementsAre("Bench collision Ground collider Ground",
                  "Bench collision Ground collider Ground", "Ground collision Bench collider LegA",
                  "Ground collision Bench collider LegB", "LegA collision Ground collider Ground",
                  "LegB collision Ground collider Ground"));
  // The bench stands on its legs: the seat never touched the ground.
  EXPECT_NEAR(t.object("Bench").position().y, 0.3f, 0.03f);
}

TEST_F(Physics, HidingAnObjectTakesItsBodyOutAndShowingItPutsItBack) {
  load(kBallOnCrate);
  steps(150);
  take();
  t.object("Crate").setActive(false);
  steps(40);
  // The ball falls onto the ground where the crate was.
  EXPECT_NEAR(t.object("Ball").position().y, 0.3f, 0.05f);
  EXPECT_THAT(take(), UnorderedElementsAre("Ground collision Ball collider Ball",
                                           "Ball collision Ground collider Ground"));
  // Shown again where it was, the crate is back in the world, around the ball.
  t.object("Ball").setPosition({0.1f, 3, 0});
  t.object("Crate").setActive(true);
  steps(100);
  EXPECT_NEAR(t.object("Ball").position().y, 1.3f, 0.05f);
}

TEST_F(Physics, ATriggerShownAroundABodyReportsItAndAHiddenOneReportsNothing) {
  load(kGateAndSled);
  t.object("Gate").setActive(false);
  t.object("Sled").setPosition({0, 1, 0});
  steps(5);
  EXPECT_THAT(take(), IsEmpty());
  t.object("Gate").setActive(true);
  steps(1);
  EXPECT_EQ(take().size(), 2u);
}

TEST_F(Physics, AnEntryWhoseColliderWasHiddenBeforeDeliveryIsDropped) {
  load(kGateAndSled + std::string(R"(,
    {"name": "Stagehand", "components": [{"type": "Hider", "target": "Sled/Nose"}]})"));
  steps(1);
  // Two steps in one frame: both entries are noted in the first; the second step's physics
  // pass hides the nose, which also rebuilds the sled around its tail.
  t.object("Stagehand").findComponent<Hider>()->armedSteps = 2;
  t.object("Sled").setPosition({0, 1, 0});
  t.world().runFrame(2 * kStep);
  EXPECT_THAT(take(), ElementsAre("Gate trigger Tail tag Untagged body Sled"));
  steps(5);
  EXPECT_THAT(take(), IsEmpty());
}

// Entry observers hear each entry that is delivered, with the step it began in, just before the
// components do.
TEST_F(Physics, EntryObserversHearEachDeliveredEntryWithTheStepItBeganIn) {
  load(kGateAndSled);
  std::vector<std::string> reports;
  std::vector<size_t> heardBefore;
  physics().addEntryObserver([&](const engine::PhysicsWorld::EntryReport& e) {
    reports.push_back((e.trigger ? "trigger " : "contact ") + e.first->name() + " " +
                      e.second->name() + " step " + std::to_string(e.step));
    heardBefore.push_back(heard().size());
  });
  steps(3);
  t.object("Sled").setPosition({0, 1, 0});
  // Two steps in one frame: the entries began in the first of them (step 4).
  t.world().runFrame(2 * kStep);
  EXPECT_EQ(physics().stepsTaken(), 5u);
  EXPECT_EQ(take().size(), 2u);
  EXPECT_THAT(reports,
              UnorderedElementsAre("trigger Gate Nose step 4", "trigger Gate Tail step 4"));
  EXPECT_THAT(heardBefore, ElementsAre(0u, 1u));
}

// Once every body and collider has left, the next one finds a fresh Bullet world, which keeps
// the step count, the gravity and the entry observers, and works as the first one did.
TEST_F(Physics, AWorldThatEverythingLeftIsRenewedWithItsStepsGravityAndObservers) {
  load(kBallOnCrate);
  int reports = 0;
  physics().addEntryObserver([&](const engine::PhysicsWorld::EntryReport&) { ++reports; });
  physics().setGravity({0, -5, 0});
  steps(150);
  EXPECT_GT(reports, 0);
  take();
  for (const char* name : {"Ground", "Crate", "Ball"}) t.object(name).setActive(false);
  EXPECT_EQ(physics().bodyCount() + physics().colliderCount(), 0u);
  steps(2);
  reports = 0;
  const btDiscreteDynamicsWorld* before = &engine::physicsStateOf(physics()).dynamics;
  for (const char* name : {"Ground", "Crate", "Ball"}) t.object(name).setActive(true);
  EXPECT_NE(&engine::physicsStateOf(physics()).dynamics, before);
  t.object("Ball").setPosition({0.1f, 3, 0});
  steps(150);
  EXPECT_EQ(physics().stepsTaken(), 302u);
  EXPECT_EQ(physics().gravity().y, -5.0f);
  EXPECT_GT(reports, 0);
  EXPECT_THAT(take(), Contains("Ball collision Crate collider Crate"));
  EXPECT_NEAR(t.object("Ball").position().y, 1.3f, 0.05f);
}

// A component that empties the physics world and fills it again while hearing an entry does so
// in the world being delivered from: the entries still to come are delivered, and the objects
// shown again enter anew at the next step.
TEST_F(Physics, EmptyingTheWorldWhileHearingAnEntryKeepsTheWorldBeingDelivered) {
  load(R"(
    {"name": "Gate", "position": [0, 1, 0], "components": [
      {"type": "Collider", "size": [2, 2, 2], "isTrigger": true}, {"type": "Recorder"},
      {"type": "Reshuffler", "other": "Sled"}]},
    {"name": "Sled", "position": [-10, 1, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true}],
     "children": [
      {"name": "Nose", "position": [0.5, 0, 0],
       "components": [{"type": "Collider", "size": [0.5, 0.5, 0.5]}]},
      {"name": "Tail", "position": [-0.5, 0, 0],
       "components": [{"type": "Collider", "size": [0.5, 0.5, 0.5]}]}]})");
  int reports = 0;
  physics().addEntryObserver([&](const engine::PhysicsWorld::EntryReport&) { ++reports; });
  steps(2);
  const btDiscreteDynamicsWorld* before = &engine::physicsStateOf(physics()).dynamics;
  t.object("Sled").setPosition({0, 1, 0});
  steps(1);
  EXPECT_EQ(take().size(), 2u);
  EXPECT_EQ(reports, 2);
  steps(1);
  EXPECT_EQ(take().size(), 2u);
  EXPECT_EQ(reports, 4);
  steps(5);
  EXPECT_THAT(take(), IsEmpty());
  EXPECT_EQ(&engine::physicsStateOf(physics()).dynamics, before);
  EXPECT_EQ(physics().colliderCount(), 3u);
  EXPECT_EQ(physics().bodyCount(), 1u);
}

TEST_F(Physics, StaticCollidersFollowTheirObjectsAndDynamicBodiesMovedByScriptStopThere) {
  load(R"(
    {"name": "Wall", "position": [0, 1, 5], "components": [{"type": "Collider", "size": [4, 2, 0.5]}]},
    {"name": "Ball", "position": [0, 10, 0], "components": [
      {"type": "Rigidbody"}, {"type": "Collider", "shape": "sphere", "radius": 0.25}]})");
  auto hit = physics().raycast({0, 1, 0}, {0, 1, 10});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.75f, 1e-3f);
  EXPECT_EQ(&hit->collider->gameObject(), &t.object("Wall"));
  t.object("Wall").setPosition({0, 1, 8});
  steps(1);
  hit = physics().raycast({0, 1, 0}, {0, 1, 10});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 7.75f, 1e-3f);
  // The falling ball, placed by a script, starts again from rest.
  steps(30);
  auto* ball = t.object("Ball").findComponent<engine::Rigidbody>();
  EXPECT_LT(ball->velocity().y, -5);
  t.object("Ball").setPosition({0, 20, 0});
  steps(1);
  EXPECT_NEAR(ball->velocity().y, -9.81f * kStep, 1e-3f);
  EXPECT_NEAR(t.object("Ball").position().y, 20 - 9.81f * kStep * kStep, 1e-3f);
}

// Only what moved is looked at each step, so each way of being moved must still be seen: a
// static collider whose parent moves, one moved twice before a step, one moved again after the
// physics caught up, and a trigger riding on a falling body.
TEST_F(Physics, MovesThroughParentsAndRepeatedMovesAreAllFollowed) {
  load(R"(
    {"name": "Rack", "position": [0, 0, 0], "children": [
      {"name": "Wall", "position": [0, 1, 5],
       "components": [{"type": "Collider", "size": [4, 2, 0.5]}]}]},
    {"name": "Gate", "position": [0, 1, 20], "components": [
      {"type": "Collider", "size": [2, 2, 2], "isTrigger": true}, {"type": "Recorder"}]},
    {"name": "Crate", "position": [0, 6, 20], "components": [
      {"type": "Rigidbody"}, {"type": "Collider", "size": [0.5, 0.5, 0.5]}],
     "children": [{"name": "Halo", "components": [
       {"type": "Collider", "size": [3, 0.2, 3], "isTrigger": true}, {"type": "Recorder"}]}]},
    {"name": "Post", "position": [1.2, 3, 20], "components": [
      {"type": "Rigidbody", "isKinematic": true}, {"type": "Collider", "size": [0.2, 0.2, 0.2]}]})");
  auto wallAt = [&] {
    auto hit = physics().raycast({0, 1, 0}, {0, 1, 30}, engine::PhysicsWorld::kStatic);
    return hit ? hit->distance : -1.0f;
  };
  steps(1);
  EXPECT_NEAR(wallAt(), 4.75f, 1e-3f);
  t.object("Rack").setPosition({0, 0, 2});  // the wall's own object is untouched
  steps(1);
  EXPECT_NEAR(wallAt(), 6.75f, 1e-3f);
  t.object("Rack").setPosition({0, 0, 3});
  t.object("Rack").setPosition({0, 0, 4});  // twice before a step: the last one counts
  steps(1);
  EXPECT_NEAR(wallAt(), 8.75f, 1e-3f);
  t.object("Rack/Wall").setPosition({0, 1, 1.25f});  // again once the physics has caught up
  steps(1);
  EXPECT_NEAR(wallAt(), 1.0f, 1e-3f);
  // The crate falls through the gate; the halo it carries passes the kinematic post on the way.
  take();
  steps(60);
  EXPECT_THAT(take(), UnorderedElementsAre("Gate trigger Crate tag Untagged body Crate",
                                           "Halo trigger Post tag Untagged body Post"));
}

// A body of one collider at its centre has that collider's shape itself; a body whose collider
// sits off its centre keeps a compound. Queries and contacts name the collider either way.
TEST_F(Physics, ABodyOfOneCentredColliderIsHitAndHeardAsThatCollider) {
  load(R"(
    {"name": "Floor", "position": [0, -0.5, 0], "components": [
      {"type": "Collider", "size": [40, 1, 40]}, {"type": "Recorder"}]},
    {"name": "Centred", "position": [-3, 0.5, 0], "components": [
      {"type": "Rigidbody"}, {"type": "Collider", "size": [1, 1, 1]}, {"type": "Recorder"}]},
    {"name": "Offset", "position": [3, 0.5, 0], "components": [
      {"type": "Rigidbody"}, {"type": "Collider", "size": [1, 1, 1], "center": [0, 0.25, 0]},
      {"type": "Recorder"}]})");
  for (const char* name : {"Centred", "Offset"}) {
    const float x = t.object(name).position().x;
    auto hit = physics().raycast({x, 5, 0}, {x, -5, 0}, engine::PhysicsWorld::kDynamic);
    ASSERT_TRUE(hit) << name;
    EXPECT_EQ(&hit->collider->gameObject(), &t.object(name));
  }
  steps(30);
  EXPECT_THAT(take(), UnorderedElementsAre("Floor collision Centred collider Centred",
                                           "Centred collision Floor collider Floor",
                                           "Floor collision Offset collider Offset",
                                           "Offset collision Floor collider Floor"));
  EXPECT_NEAR(t.object("Centred").position().y, 0.5f, 0.02f);
  EXPECT_NEAR(t.object("Offset").position().y, 0.25f, 0.02f);
}

TEST_F(Physics, QueriesSkipTriggersAndKeepToTheirLayers) {
  load(R"(
    {"name": "Fog", "position": [0, 0, 2], "components": [{"type": "Collider", "size": [4, 4, 1], "isTrigger": true}]},
    {"name": "Crate", "position": [0, 0, 4], "components": [{"type": "Rigidbody", "neverSleep": true, "useGravity": false}, {"type": "Collider"}]},
    {"name": "Wall", "position": [0, 0, 8], "components": [{"type": "Collider", "size": [4, 4, 1]}]})");
  auto hit = physics().raycast({0, 0, 0}, {0, 0, 20});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().name(), "Crate");
  hit = physics().raycast({0, 0, 0}, {0, 0, 20}, engine::PhysicsWorld::kStatic);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().name(), "Wall");
  EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);
  auto sweep = physics().sphereCast({0, 0, 0}, {0, 0, 20}, 0.5f, engine::PhysicsWorld::kStatic);
  ASSERT_TRUE(sweep);
  EXPECT_NEAR(sweep->distance, 7.0f, 0.02f);
  EXPECT_NEAR(sweep->normal.z, -1, 1e-3f);
  EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(Physics, ColliderValuesThatCannotBeBuiltAreReportedWithTheObjectAndLeftOut) {
  load(R"(
    {"name": "Flat", "components": [{"type": "Collider", "size": [1, 0, 1]}]},
    {"name": "Heap", "components": [{"type": "Collider", "shape": "mesh", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1, 3]}]},
    {"name": "Cart", "components": [{"type": "Rigidbody"}], "children": [
      {"name": "Hull", "components": [{"type": "Collider", "shape": "mesh", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1, 2]}]}]},
    {"name": "Ghost", "components": [{"type": "Rigidbody", "mass": 0}, {"type": "Collider"}]},
    {"name": "Fine", "components": [{"type": "Collider", "shape": "mesh", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1, 2]}]})");
  steps(1);
  std::string errors;
  for (const auto& line : log.lines())
    if (line.level == engine::LogLevel::Error) errors += line.text + "\n";
  EXPECT_THAT(errors, HasSubstr("Collider on 'Flat': a box needs a size above 0 on every axis"));
  EXPECT_THAT(errors, HasSubstr("Collider on 'Heap': triangles[2] is 3, not an index of the 3"));
  EXPECT_THAT(errors, HasSubstr("Collider on 'Cart/Hull': a mesh collider cannot belong to a "
                                "Rigidbody (on 'Cart')"));
  EXPECT_THAT(errors, HasSubstr("Rigidbody on 'Ghost': mass must be above 0 kg (got 0)"));
  // The ghost's collider stands as scenery; only the fine mesh and it are in the world.
  EXPECT_EQ(physics().colliderCount(), 2u);
  EXPECT_EQ(physics().bodyCount(), 0u);
  steps(1);  // each problem is reported once
  int count = 0;
  for (const auto& line : log.lines()) count += line.level == engine::LogLevel::Error;
  EXPECT_EQ(count, 4);
}

TEST_F(Physics, TheConsoleReportsTheBodyOfAnExistingObjectWithInjectedEvents) {
  load(kGateAndSled);
  std::ostringstream out, err;
  engine::Console console(t.world(), out, err);
  engine::addEngineConsoleCommands(console);
  console.execute("enter Gate Sled/Nose");
  console.execute("enter Gate Visitor Player");
  console.execute("collide Gate Sled/Tail");
  EXPECT_THAT(take(), ElementsAre("Gate trigger Nose tag Player body Sled",
                                  "Gate trigger Visitor tag Player body none",
                                  "Gate collision Sled collider Tail"));
}

}  // namespace
