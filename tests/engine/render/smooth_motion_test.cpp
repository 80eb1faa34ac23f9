// Moving bodies are drawn between their last two physics steps: at 60 frames a second over
// 50 Hz physics, a body at constant speed is drawn at equal steps, while the game keeps seeing
// the physics pose; jumps are drawn at once, never swept through.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh_data.h"
#include "engine/vehicle/follow_camera.h"
#include "support/test_world.h"

namespace {

using engine::DrawList;
using engine::Vec3;

// A camera at the origin looking along +Z; a puck floating 12 m ahead with nothing to slow it.
constexpr const char* kScene = R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera"}]},
  {"name": "Puck", "position": [0, 0, 12], "components": [
    {"type": "MeshRenderer", "mesh": "sphere"},
    {"type": "Rigidbody", "useGravity": false, "linearDamping": 0, "angularDamping": 0,
     "neverSleep": true},
    {"type": "Collider", "shape": "sphere", "radius": 0.5}]}
]})";

constexpr float kFrame = 1.0f / 60.0f;

class SmoothMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    t.loadSceneText("smooth", kScene);
    t.frames(1);
    engine::PhysicsWorld::of(t.world()).flushPending();  // the body enters the physics world
    puck = &t.object("Puck");
    body = &puck->component<engine::Rigidbody>();
    ASSERT_TRUE(body->inWorld());
  }
  // The puck's model matrix as this frame draws it.
  std::vector<float> drawnPuck() {
    builder.build(t.world(), {1280, 720, 1024, false}, list);
    for (const engine::DrawBatch& b : list.opaquePass)
      if (b.primitive == engine::primitiveIndex("sphere")) {
        EXPECT_EQ(b.count, 1u);
        const float* m = list.instances[b.first].model;
        return std::vector<float>(m, m + 16);
      }
    ADD_FAILURE() << "the puck is not drawn";
    return std::vector<float>(16, 0);
  }
  Vec3 drawnPosition() {
    const std::vector<float> m = drawnPuck();
    return {m[12], m[13], m[14]};
  }
  // Degrees about +Y of the drawn puck's forward axis.
  float drawnYaw() {
    const std::vector<float> m = drawnPuck();
    return std::atan2(m[8], m[10]) * 57.2957795f;
  }

  testing_support::TestWorld t;
  engine::DrawListBuilder builder{t.log()};
  DrawList list;
  engine::GameObject* puck = nullptr;
  engine::Rigidbody* body = nullptr;
};

TEST_F(SmoothMotion, AConstantSpeedIsDrawnAtEqualStepsWhileTheGameSeesWholePhysicsSteps) {
  const float speed = 3;  // m/s along +X
  body->setVelocity({speed, 0, 0});
  t.frames(2);
  float lastDrawn = drawnPosition().x;
  float lastPhysics = puck->position().x;
  int framesWithoutAStep = 0, framesWithTwo = 0;
  for (int frame = 0; frame < 60; ++frame) {
    t.frames(1, kFrame);
    const float drawn = drawnPosition().x;
    EXPECT_NEAR(drawn - lastDrawn, speed * kFrame, 1e-4f) << "frame " << frame;
    lastDrawn = drawn;
    // The game's own pose moves by whole steps: 0, 1 or 2 of them in a 60 Hz frame.
    const float physicsSteps = (puck->position().x - lastPhysics) / (speed * 0.02f);
    EXPECT_NEAR(physicsSteps, std::round(physicsSteps), 1e-3f) << "frame " << frame;
    framesWithoutAStep += std::round(physicsSteps) == 0;
    framesWithTwo += std::round(physicsSteps) == 2;
    lastPhysics = puck->position().x;
    // Drawn no more than one step behind where physics has it, and never ahead.
    EXPECT_LE(drawn, puck->position().x + 1e-4f);
    EXPECT_GE(drawn, puck->position().x - speed * 0.02f - 1e-4f);
  }
  // What the drawing smooths over: a physics pose that stands still on some frames.
  EXPECT_GT(framesWithoutAStep, 5);
  EXPECT_EQ(framesWithTwo, 0);
}

TEST_F(SmoothMotion, ASteadySpinIsDrawnAtEqualAngles) {
  const float degreesPerSecond = 90;
  body->setAngularVelocity({0, degreesPerSecond / 57.2957795f, 0});
  t.frames(2);
  float last = drawnYaw();
  for (int frame = 0; frame < 30; ++frame) {
    t.frames(1, kFrame);
    const float yaw = drawnYaw();
    float turned = yaw - last;
    if (turned < -180) turned += 360;
    EXPECT_NEAR(turned, degreesPerSecond * kFrame, 0.02f) << "frame " << frame;
    last = yaw;
  }
}

// Each jump is drawn at its new pose on the first frame after it, never part way from the old
// one: a script moving the object (which stops the body), a rewind putting the body back with
// its speed.
TEST_F(SmoothMotion, AJumpIsDrawnAtOnceAndNeverSweptThrough) {
  body->setVelocity({3, 0, 0});
  t.frames(20, kFrame);
  const Vec3 target{-6, 0, 30};

  struct Case {
    const char* what;
    std::function<void()> jump;
    float keptSpeed;  // m/s along +X after the jump
  };
  const Case cases[] = {
      {"moved by a script", [&] { puck->setPosition(target); }, 0},
      {"put back by a rewind", [&] { body->setState(target, {}, {3, 0, 0}, {}); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.frames(7, kFrame);  // somewhere between two steps
    c.jump();
    t.frames(1, kFrame);
    const Vec3 first = drawnPosition();
    EXPECT_NEAR(first.z, target.z, 1e-4f);
    // At the new place, or up to one frame's travel past it: nothing from the old place.
    EXPECT_GE(first.x, target.x - 1e-4f);
    EXPECT_LE(first.x, target.x + c.keptSpeed * 0.04f + 1e-4f);
    t.frames(5, kFrame);
    EXPECT_NEAR(drawnPosition().x, puck->position().x, c.keptSpeed * 0.02f + 1e-4f);
    body->setVelocity({3, 0, 0});
    t.frames(3, kFrame);
  }
}

// A camera that follows the puck follows it as drawn, so the two move together frame after
// frame instead of the puck shimmering in the view.
TEST_F(SmoothMotion, TheFollowCameraKeepsStillAgainstTheDrawnBody) {
  engine::GameObject& cam = t.object("Camera");
  auto& follow = cam.addComponent<engine::FollowCamera>();
  follow.target = puck;
  follow.wallMargin = 0;
  t.frames(1);
  follow.setView(engine::CameraView::Bumper);
  body->setVelocity({0, 0, 4});
  t.frames(3, kFrame);
  float gap = 0;
  const float startZ = puck->position().z;
  for (int frame = 0; frame < 30; ++frame) {
    t.frames(1, kFrame);
    builder.build(t.world(), {1280, 720, 1024, false}, list);
    const float now = t.world().motion().drawnPosition(*puck).z - list.eye.z;
    if (frame > 0) {
      EXPECT_NEAR(now, gap, 1e-4f) << "frame " << frame;
    }
    gap = now;
  }
  EXPECT_NEAR(puck->position().z - startZ, 4 * 0.5f, 0.1f) << "the puck went its way";
}

}  // namespace
