// The ghost on the driving screen: the best completed attempt of the level with the car races
// the player, see-through, touching nothing, and only while the "view.ghost" setting is on.
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/replay/ghost_store.h"
#include "engine/replay/replay_system.h"
#include "engine/settings/settings.h"
#include "game/level/attempt_replay.h"
#include "game/screens/gerragecontrol.h"
#include "game/state/keys.h"
#include "support/test_world.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void forEachUnder(engine::GameObject& root, const std::function<void(engine::GameObject&)>& fn) {
  fn(root);
  for (engine::GameObject* c : root.children()) forEachUnder(*c, fn);
}

engine::Recording driveAndLeave(testing_support::TestWorld& t) {
  t.world().prefs().setInt(game::keys::kLevel, 3);
  game::gerragecontrol::carselection = 1;
  t.loadScene("levlscene");
  t.world().input().scripted = true;
  t.world().input().script = {1, 0, 0, false};
  t.seconds(2, kFrame);
  auto& replay = engine::ReplaySystem::of(t.world());
  replay.finishAttempt("complete");
  return replay.lastRecording();
}

TEST(Ghost, DrivesTheKeptRunSeeThroughTouchingNothingWhileTheSettingIsOn) {
  testing_support::TestWorld t;
  const engine::Recording best = driveAndLeave(t);
  engine::GhostStore::of(t.world()).offer(game::ghostKeyOf(3, 1), best, game::ranksAbove);

  t.world().input().script = {};
  t.loadScene("levlscene");  // the next attempt, same level and car
  t.frames(2, kFrame);
  engine::GameObject* ghost = t.world().findPath("Ghost");
  ASSERT_NE(ghost, nullptr);
  int renderers = 0;
  forEachUnder(*ghost, [&](engine::GameObject& o) {
    EXPECT_EQ(o.findComponent<engine::Collider>(), nullptr) << o.path();
    if (auto* r = o.findComponent<engine::MeshRenderer>()) {
      ++renderers;
      EXPECT_TRUE(r->visible) << o.path();
      EXPECT_LT(r->drawnMaterial().baseColor.a, 1.0f) << o.path();
    }
  });
  EXPECT_GT(renderers, 5);

  // It drives the kept run by the attempt's clock, while the player's car stands; one physics
  // step behind it, where moving bodies are drawn.
  const engine::Vec3 start = ghost->position();
  t.seconds(1.5f, kFrame);
  auto at = engine::sampleBody(best, 0,
                               engine::ReplaySystem::of(t.world()).attemptSeconds() -
                                   engine::GameTime::kFixedStep);
  ASSERT_TRUE(at);
  EXPECT_LT(engine::distance(ghost->position(), at->position), 0.01f);
  EXPECT_GT(engine::distance(ghost->position(), start), 3.0f);

  engine::Settings::of(t.world()).setBool("view.ghost", false);
  t.frames(1, kFrame);
  forEachUnder(*ghost, [&](engine::GameObject& o) {
    if (auto* r = o.findComponent<engine::MeshRenderer>()) {
      EXPECT_FALSE(r->visible) << o.path();
    }
  });
}

TEST(Ghost, AFasterCompletedRunReplacesTheKeptOneAndAFailedOneNever) {
  engine::Recording kept, faster, failed;
  kept.outcome = faster.outcome = "complete";
  failed.outcome = "failed";
  kept.outcomeSeconds = 20;
  faster.outcomeSeconds = 19.5f;
  failed.outcomeSeconds = 3;
  EXPECT_TRUE(game::ranksAbove(faster, kept));
  EXPECT_FALSE(game::ranksAbove(kept, faster));
  EXPECT_FALSE(game::ranksAbove(kept, kept));
  EXPECT_FALSE(game::ranksAbove(failed, kept));
  EXPECT_TRUE(game::ranksAbove(kept, failed));
}

}  // namespace
