// Rotations: Euler degrees about own axes, facing a direction with world up, interpolation.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "support/test_world.h"

namespace {

void expectNear(engine::Vec3 a, engine::Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Rotation, PositiveYawTurnsForwardTowardsRightAndEulerAppliesZThenXThenY) {
  using engine::Quat, engine::Vec3;
  expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
  expectNear(Quat::euler(90, 0, 0) * Vec3::forward(), {0, -1, 0});
  // Roll first, then pitch, then yaw: the up axis after (0, 90, 90) points along -X... then yaw.
  Quat q = Quat::euler(30, 45, 60);
  Quat composed = Quat::euler(0, 45, 0) * Quat::euler(30, 0, 0) * Quat::euler(0, 0, 60);
  expectNear(q * Vec3::up(), composed * Vec3::up());
  Vec3 back = q.eulerAngles();
  expectNear(Quat::euler(back) * Vec3::forward(), q * Vec3::forward());
}

TEST(Rotation, LookRotationFacesTheDirectionWithWorldUpAndHandlesDegenerateCases) {
  using engine::Quat, engine::Vec3;
  Quat q = Quat::lookRotation({1, 0, 1});
  expectNear(q * Vec3::forward(), engine::normalized(Vec3{1, 0, 1}));
  EXPECT_NEAR((q * Vec3::up()).y, 1.0f, 1e-5f);
  EXPECT_EQ(Quat::lookRotation(Vec3::zero()), Quat::identity());
  expectNear(Quat::lookRotation({0, 1, 0}) * Vec3::forward(), {0, 1, 0});
}

TEST(Rotation, SlerpTakesTheShorterArcAndClampsItsFraction) {
  using engine::Quat;
  Quat a = Quat::euler(0, 10, 0), b = Quat::euler(0, 350, 0);
  EXPECT_NEAR(engine::angleBetween(engine::slerp(a, b, 0.5f), Quat::identity()), 0, 1e-3);
  EXPECT_NEAR(engine::angleBetween(engine::slerp(a, b, 2.0f), b), 0, 1e-3);
  EXPECT_NEAR(engine::angleBetween(engine::slerp(a, b, -1.0f), a), 0, 1e-3);
}

TEST(Transform, WorldValuesComposeThroughParentsAndRotateUsesOwnAxes) {
  testing_support::TestWorld t;
  auto& parent = t.world().createObject("Parent");
  auto& child = t.world().createObject("Child", &parent);
  parent.setPosition({10, 0, 0});
  parent.setRotation(engine::Quat::euler(0, 90, 0));
  child.setLocalPosition({0, 0, 2});
  expectNear(child.position(), {12, 0, 0});
  child.setPosition({10, 5, 0});
  expectNear(child.localPosition(), {0, 5, 0});
  child.setRotation(engine::Quat::identity());
  expectNear(child.forward(), engine::Vec3::forward());
  child.rotate({0, 0, 90});  // roll about its own forward axis
  expectNear(child.forward(), engine::Vec3::forward());
  expectNear(child.up(), {-1, 0, 0});
  EXPECT_EQ(child.path(), "Parent/Child");
}

}  // namespace
