// Holding the rewind on the driving screen: the car, the traffic car and a swinging door go
// back to where they were, play goes on from there with the car's old velocity, and what the
// rewind must not give back (the countdown, counted hits) stays.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animator.h"
#include "engine/physics/rigidbody.h"
#include "engine/replay/replay_system.h"
#include "game/level/gamemanag.h"
#include "game/mechanics/waypoint_path.h"
#include "game/screens/gerragecontrol.h"
#include "game/state/keys.h"
#include "support/test_world.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Rewind : ::testing::Test {
  testing_support::TestWorld t;

  void play(int level, int car) {
    t.world().prefs().setInt(game::keys::kLevel, level);
    game::gerragecontrol::carselection = car;
    t.loadScene("levlscene");
    t.frames(1, kFrame);
  }
  void drive(float throttle) {
    t.world().input().scripted = true;
    t.world().input().script = engine::DriveCommand{throttle, 0, 0, false};
  }
  // Holds the rewind key for `frames` frames (the last one still held), as the platform
  // reports a held key.
  void holdRewind(int frames) {
    auto& key = t.world().input().actions[static_cast<size_t>(engine::Action::Rewind)];
    key.held = true;
    t.frames(frames, kFrame);
  }
  void letGo() {
    t.world().input().actions[static_cast<size_t>(engine::Action::Rewind)].held = false;
    t.frames(1, kFrame);
  }
  engine::ReplaySystem& replay() { return engine::ReplaySystem::of(t.world()); }
  engine::GameObject& car() { return *controller().Car; }
  game::gamemanag& controller() {
    return t.object("GameManager").component<game::gamemanag>();
  }
};

TEST_F(Rewind, PutsTheCarBackAndPlayGoesOnWithItsVelocityOfThatMoment) {
  play(3, 1);
  drive(1);
  t.seconds(1, kFrame);
  const engine::Vec3 thenPosition = car().position();
  const engine::Vec3 thenVelocity = car().component<engine::Rigidbody>().velocity();
  ASSERT_GT(engine::length(thenVelocity), 2.0f);
  t.seconds(1, kFrame);
  ASSERT_GT(engine::distance(car().position(), thenPosition), 3.0f);
  const std::string timerBefore = t.object("Canvas/Hud/Timer/Label").component<engine::Text>().text;

  // One second of frames held runs one second of the attempt backwards.
  holdRewind(60);
  EXPECT_TRUE(replay().rewinding());
  EXPECT_NEAR(replay().rewoundSeconds(), 1.0f, 1e-3);
  EXPECT_LT(engine::distance(car().position(), thenPosition), 1e-3f);

  drive(0);
  letGo();
  EXPECT_FALSE(replay().rewinding());
  // One physics step of coasting at most since the restored moment.
  EXPECT_LT(engine::distance(car().position(), thenPosition), 0.25f);
  EXPECT_LT(engine::distance(car().component<engine::Rigidbody>().velocity(), thenVelocity), 0.3f);
  // The countdown kept running through the rewind.
  EXPECT_NE(t.object("Canvas/Hud/Timer/Label").component<engine::Text>().text, timerBefore);
}

TEST_F(Rewind, GoesBackFiveSecondsAtMostAndKeepsCountedHits) {
  play(3, 1);
  drive(0.15f);  // creeping, far from the barrier at the road's end
  t.seconds(7, kFrame);
  ASSERT_FALSE(t.object("Canvas/LevelFailedPanel").activeSelf());
  engine::GameObject& cone = t.world().createObject("TestCone");
  cone.setTag("Hit");
  t.world().deliverCollision(car(), engine::Collision{&cone, &cone, 3});
  ASSERT_EQ(t.object("Canvas/Hud/HitCounter/Count").component<engine::Text>().text, "1");
  EXPECT_NEAR(replay().rewindAvailable(), engine::ReplaySystem::kRewindSeconds, 0.021f);

  holdRewind(8 * 60);
  EXPECT_NEAR(replay().rewoundSeconds(), engine::ReplaySystem::kRewindSeconds, 0.021f);
  letGo();
  EXPECT_EQ(t.object("Canvas/Hud/HitCounter/Count").component<engine::Text>().text, "1");
}

TEST_F(Rewind, PutsTheTrafficCarBackOnItsPath) {
  play(7, 1);
  engine::GameObject* traffic = nullptr;
  t.world().forEachObject([&](engine::GameObject& o) {
    if (!traffic && o.findComponent<game::BezierMover>() && o.activeInHierarchy()) traffic = &o;
  });
  ASSERT_NE(traffic, nullptr);
  t.seconds(2, kFrame);
  const engine::Vec3 then = traffic->position();
  const float thenParameter = traffic->component<game::BezierMover>().pathParameter();
  t.seconds(1.5f, kFrame);
  ASSERT_GT(engine::distance(traffic->position(), then), 3.0f);

  holdRewind(90);
  letGo();
  // Back on the path where it was (one frame of driving on since), not where it had got to.
  EXPECT_LT(engine::distance(traffic->position(), then), 0.3f);
  EXPECT_NEAR(traffic->component<game::BezierMover>().pathParameter(), thenParameter, 0.05f);
}

// The rewind keeps the bodies that are in the world at each step; one that left the world and
// came back during the attempt is put back like any other.
TEST_F(Rewind, PutsBackABodyThatWasHiddenAndShownAgainDuringTheAttempt) {
  play(10, 1);
  engine::GameObject* cone = nullptr;
  t.world().forEachObject([&](engine::GameObject& o) {
    if (!cone && o.name() == "Cone1" && o.activeInHierarchy()) cone = &o;
  });
  ASSERT_NE(cone, nullptr);
  t.seconds(0.5f, kFrame);
  cone->setActive(false);
  t.seconds(0.5f, kFrame);
  cone->setActive(true);
  const engine::Vec3 start = cone->position();
  cone->setPosition(start + engine::Vec3{0, 0, 2});
  t.seconds(1, kFrame);
  const engine::Vec3 then = cone->position();
  ASSERT_GT(engine::distance(then, start), 1.9f) << "the cone was not moved";
  cone->setPosition(start + engine::Vec3{0, 0, 6});
  t.seconds(1, kFrame);
  ASSERT_GT(engine::distance(cone->position(), then), 3.0f);

  holdRewind(90);  // back to half a second after the cone was moved the first time
  letGo();
  EXPECT_LT(engine::distance(cone->position(), then), 0.05f);
}

TEST_F(Rewind, ClosesADoorThatOpenedSinceAgain) {
  play(2, 1);
  engine::GameObject& door = t.object("Levels/Level2/Gate/Door");
  const engine::Quat closed = door.rotation();
  t.seconds(0.5f, kFrame);
  door.component<engine::Animator>().play();
  t.seconds(2, kFrame);
  ASSERT_LT(std::fabs(engine::dot(door.rotation(), closed)), 0.9f) << "the door did not open";

  holdRewind(150);  // back to before the door began to swing
  letGo();
  EXPECT_GT(std::fabs(engine::dot(door.rotation(), closed)), 0.9999f);
  EXPECT_FALSE(door.component<engine::Animator>().enabled());
}

TEST_F(Rewind, IsNotAvailableOnceTheLevelHasEnded) {
  play(3, 1);
  drive(1);
  t.seconds(1.5f, kFrame);
  const engine::Vec3 earlier = car().position();
  t.seconds(0.5f, kFrame);
  ASSERT_TRUE(replay().canRewind());
  game::gamemanag::levelfailed = 1;
  t.frames(2, kFrame);
  ASSERT_TRUE(t.object("Canvas/LevelFailedPanel").activeSelf());
  EXPECT_FALSE(replay().canRewind());
  holdRewind(30);
  EXPECT_FALSE(replay().rewinding());
  EXPECT_GT(engine::distance(car().position(), earlier), 2.0f);
}

}  // namespace
