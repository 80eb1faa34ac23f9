// The on-screen rewind button: shown only while there is something to rewind, and a finger
// held on it rewinds as the key does.
#include <gtest/gtest.h>

#include "engine/replay/replay_system.h"
#include "engine/ui/ui.h"
#include "game/level/gamemanag.h"
#include "game/screens/gerragecontrol.h"
#include "game/state/keys.h"
#include "support/test_world.h"

namespace {

// Takes one level-3 attempt through driving, finger held, finger lifted and level failed, each
// phase starting from the state the previous one left.
constexpr float kFrame = 1.0f / 60.0f;

TEST(RewindButton, ShowsWhileARewindIsPossibleAndRewindsWhileHeld) {
  testing_support::TestWorld t;
  t.world().prefs().setInt(game::keys::kLevel, 3);
  game::gerragecontrol::carselection = 1;
  t.loadScene("levlscene");
  t.frames(2, kFrame);
  engine::GameObject& face = t.object("Canvas/Hud/Rewind/Face");
  engine::GameObject& car = *t.object("GameManager").component<game::gamemanag>().Car;
  auto& in = t.world().input();
  in.scripted = true;
  // Full throttle stays scripted to the end, so the backward movement checked below cannot come
  // from the drive input.
  in.script = {1, 0, 0, false};
  t.seconds(1, kFrame);
  EXPECT_TRUE(face.activeSelf());
  const engine::Vec3 ahead = car.position();

  engine::UiBox box = engine::layoutBox(t.object("Canvas/Hud/Rewind"), {1280, 720});
  engine::Pointer finger;
  finger.id = 3;
  finger.position = {box.x + box.w / 2, box.y + box.h / 2};
  finger.down = finger.pressed = true;
  in.pointers = {finger};
  t.frames(1, kFrame);
  // Pressed marks the landing frame only; the list holds a copy, so the changed finger is assigned
  // again.
  finger.pressed = false;
  in.pointers = {finger};
  t.frames(30, kFrame);
  auto& replay = engine::ReplaySystem::of(t.world());
  EXPECT_TRUE(replay.rewinding());
  EXPECT_LT(car.position().z, ahead.z - 1.0f);  // the level's road runs along +Z

  in.pointers.clear();
  t.frames(2, kFrame);
  EXPECT_FALSE(replay.rewinding());

  // About 30 of the 60 driven frames are still unrewound, so the face hides because the level
  // ended, not for want of history.
  game::gamemanag::levelfailed = 1;
  t.frames(2, kFrame);
  EXPECT_FALSE(face.activeSelf());
}

}  // namespace
