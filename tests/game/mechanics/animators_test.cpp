// Scenery animators: the scrolling texture follows the game clock; the turning object turns by
// a fixed step every frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "game/mechanics/scenery_animators.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;
using engine::MeshRenderer;
using engine::Vec2;
using engine::Vec3;
using testing_support::TestWorld;

// A scrolling belt and a plain surface sharing one material; the belt's imagemover is pointed
// at the plain surface's renderer, which its start must replace.
const char* kBelt = R"({"objects": [
  {"name": "Belt", "components": [{"type": "MeshRenderer", "material": "belt"},
                                  {"type": "imagemover", "rend1": "Plain"}]},
  {"name": "Plain", "components": [{"type": "MeshRenderer", "material": "belt"}]}]})";

Vec2 offsetOf(TestWorld& t, const std::string& path) {
  return t.object(path).component<MeshRenderer>().drawnMaterial().mainTextureOffset;
}

TEST(ScrollingTexture, SetsTheOffsetFromTheGameClockOnTheRenderersOwnMaterial) {
  TestWorld t;
  t.loadSceneText("belt", kBelt);
  t.frames(30);  // half a second of game clock at the default -0.5 per second
  EXPECT_EQ(offsetOf(t, "Belt").x, 0);
  EXPECT_NEAR(offsetOf(t, "Belt").y, -0.25f, 1e-5f);
  EXPECT_TRUE(t.object("Belt").component<MeshRenderer>().hasOwnMaterial());
  EXPECT_EQ(offsetOf(t, "Plain"), Vec2(0, 0)) << "the shared material and its users stay put";
  EXPECT_FALSE(t.object("Plain").component<MeshRenderer>().hasOwnMaterial());
  EXPECT_EQ(t.object("Belt").component<game::imagemover>().rend1.get(),
            &t.object("Belt").component<MeshRenderer>())
      << "the scene's rend1 is replaced by the object's own renderer";
}

TEST(ScrollingTexture, IsAbsoluteFromTheClockNotAccumulated) {
  TestWorld t;
  t.loadSceneText("belt", kBelt);
  t.frames(60);
  // A new speed applies to the whole clock at once, as an accumulated offset would not.
  t.object("Belt").component<game::imagemover>().scrollSpeed = 2;
  t.frames(1);
  double clock = t.world().time().clock();
  EXPECT_NEAR(offsetOf(t, "Belt").y, clock * 2, 1e-4);
  // And uneven frame lengths change nothing but the clock.
  t.frames(3, 0.1f);
  EXPECT_NEAR(offsetOf(t, "Belt").y, t.world().time().clock() * 2, 1e-4);
}

TEST(ScrollingTexture, WithSpeedZeroTheOffsetStaysAtZero) {
  TestWorld t;
  t.loadSceneText("still", R"({"objects": [{"name": "Belt", "components": [
    {"type": "MeshRenderer"}, {"type": "imagemover", "scrollSpeed": 0}]}]})");
  t.frames(60);
  EXPECT_EQ(offsetOf(t, "Belt"), Vec2(0, 0));
}

TEST(ScrollingTexture, StandsStillWhileFrozenAndCarriesOnAfterASceneReload) {
  TestWorld t;
  t.loadSceneText("belt", kBelt);
  t.frames(60);
  float before = offsetOf(t, "Belt").y;
  t.world().time().setTimeScale(0);
  t.frames(30);
  EXPECT_EQ(offsetOf(t, "Belt").y, before);
  t.world().time().setTimeScale(1);

  t.world().loadScene("belt");  // the same scene again, later in the same run
  t.frames(2);                  // the load, then the new mover's first frame
  ASSERT_TRUE(t.world().findPath("Belt"));
  EXPECT_NEAR(offsetOf(t, "Belt").y, t.world().time().clock() * -0.5, 1e-5);
  EXPECT_LT(offsetOf(t, "Belt").y, before) << "not restarted from 0";
}

TEST(ScrollingTexture, AnObjectWithoutARendererIsReportedOnceNotEveryFrame) {
  TestWorld t;
  engine::CaptureSink log(t.log());
  t.loadSceneText("bare", R"({"objects": [{"name": "Bare", "components": [
    {"type": "imagemover"}]}]})");
  t.frames(10);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text,
            "imagemover.start failed: object 'Bare' has no MeshRenderer component");
}

// --- The turning object ---

TEST(TurningObject, TurnsByAFixedStepAboutItsOwnZAxisEveryFrameEvenWhileFrozen) {
  TestWorld t;
  t.loadSceneText("fan", R"({"objects": [{"name": "Fan", "rotation": [0, 90, 0],
    "components": [{"type": "rotation"}]}]})");
  GameObject& fan = t.object("Fan");
  const Vec3 forward = fan.forward(), right = fan.right();  // +X and -Z after the yaw
  t.world().time().setTimeScale(0);
  t.frames(100);  // 30 degrees, frozen: the step is per frame
  EXPECT_NEAR(engine::angleBetween(fan.rotation(), engine::Quat::euler(0, 90, 0)), 30, 0.01f);
  t.world().time().setTimeScale(1);
  t.frames(100, 0.25f);  // frame length does not matter either
  t.frames(100);
  // 300 frames make 90 degrees about the object's own forward: up has turned onto the left.
  EXPECT_NEAR(engine::dot(fan.forward(), forward), 1, 1e-4f) << "the turn is about its own Z";
  EXPECT_NEAR(engine::dot(fan.up(), -right), 1, 1e-4f);
}

}  // namespace
