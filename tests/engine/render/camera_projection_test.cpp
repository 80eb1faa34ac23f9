// Where a camera shows a world point: the view-projection a camera keeps between calls must
// follow every change of its pose and of its lens, the same as a camera that never saw the
// earlier ones.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "support/test_world.h"

namespace {

using engine::Camera;
using engine::Vec3;

struct Change {
  const char* why;
  bool movesOnScreen;
  std::function<void(engine::GameObject&, Camera&)> apply;
};

class CameraProjection : public ::testing::TestWithParam<Change> {
 protected:
  testing_support::TestWorld t;
  void SetUp() override {
    t.loadSceneText("lens", R"({"objects": [
      {"name": "Kept", "position": [1, 2, -8], "components": [{"type": "Camera"}]},
      {"name": "Fresh", "components": [{"type": "Camera"}]}]})");
  }
  static bool same(const Camera::Projection& a, const Camera::Projection& b) {
    return a.inFront == b.inFront && std::memcmp(&a.ndc, &b.ndc, sizeof a.ndc) == 0;
  }
};

TEST_P(CameraProjection, FollowsTheChangeAtOnce) {
  engine::GameObject& kept = t.object("Kept");
  Camera& lens = kept.component<Camera>();
  const Vec3 point{2, 1.5f, 4};
  const Camera::Projection before = lens.project(point);
  const engine::Mat4 matrixBefore = lens.viewProjection();
  GetParam().apply(kept, lens);
  // A camera set up the same way afresh, with nothing kept from before.
  engine::GameObject& fresh = t.object("Fresh");
  Camera& other = fresh.component<Camera>();
  fresh.setPosition(kept.position());
  fresh.setRotation(kept.rotation());
  other.fieldOfView = lens.fieldOfView;
  other.nearClip = lens.nearClip;
  other.farClip = lens.farClip;
  other.aspect = lens.aspect;
  const Camera::Projection after = lens.project(point);
  EXPECT_TRUE(same(after, other.project(point)));
  const engine::Mat4 matrix = lens.viewProjection();
  EXPECT_EQ(std::memcmp(matrix.m, other.viewProjection().m, sizeof matrix.m), 0);
  EXPECT_NE(std::memcmp(matrix.m, matrixBefore.m, sizeof matrix.m), 0) << "the change counts";
  // Asked again without a change, the same answer.
  EXPECT_TRUE(same(lens.project(point), after));
  // The clip planes change only the depth, which the point's place on the screen leaves out.
  EXPECT_EQ(!same(after, before), GetParam().movesOnScreen);
}

INSTANTIATE_TEST_SUITE_P(
    EveryInput, CameraProjection,
    ::testing::Values(
        Change{"moved", true,
               [](engine::GameObject& o, Camera&) {
                 o.setPosition({1.5f, 2, -8});
               }},
        Change{"turned", true,
               [](engine::GameObject& o, Camera&) {
                 o.rotate(Vec3{0, 3, 0});
               }},
        Change{"its parent moved", true,
               [](engine::GameObject& o, Camera&) {
                 engine::GameObject& rig = o.world().createObject("Rig");
                 o.setParent(&rig);
                 rig.setPosition({0, 0.5f, 0});
               }},
        Change{"zoomed", true, [](engine::GameObject&, Camera& c) { c.fieldOfView = 40; }},
        Change{"a narrower window", true,
               [](engine::GameObject&, Camera& c) { c.aspect = 4.0f / 3; }},
        Change{"a nearer near clip", false,
               [](engine::GameObject&, Camera& c) { c.nearClip = 0.05f; }},
        Change{"a nearer far clip", false, [](engine::GameObject&, Camera& c) { c.farClip = 20; }}),
    [](const auto& info) { return testing_support::testNameOf(info.param.why); });

}  // namespace
