// Rotations: Euler degrees about own axes, facing a direction with world up, interpolation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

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

// fmodOf stands in for std::fmod where a wheel's turn and headings are wrapped every step: it
// must give its bits exactly, sign of zero included, over every size of quotient up to and past
// where it hands over to fmod, a hair either side of whole quotients, and for the operands fmod
// has rules for.
TEST(FmodOf, GivesStdFmodsBitsExactly) {
  const auto same = [](float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float special[][2] = {{0, 360},   {-0.0f, 360},  {720, 360},  {-720, 360}, {5, 0},
                              {inf, 360}, {-inf, 6.28f}, {5, inf},    {5, -inf},   {nan, 360},
                              {5, nan},   {1e30f, 7},    {-1e30f, 7}, {1e-40f, 3}, {3, 1e-40f}};
  for (const auto& c : special)
    EXPECT_TRUE(same(engine::fmodOf(c[0], c[1]), std::fmod(c[0], c[1])))
        << c[0] << " mod " << c[1];
  std::mt19937 random(3);
  std::uniform_real_distribution<float> mantissa(1, 2);
  std::uniform_int_distribution<int> exponent(-30, 34);
  const float divisors[] = {2 * 3.14159265f, 360, -360, 0.1f, 3};
  for (int i = 0; i < 200000; ++i) {
    const float y = i % 7 == 0 ? std::ldexp(mantissa(random), exponent(random) / 2)
                               : divisors[i % 5];
    float x = std::ldexp(mantissa(random), exponent(random)) * (i % 2 ? -1.0f : 1.0f);
    // Every third case a whole number of y and a hair either side of it.
    if (i % 3 == 0) x = std::nextafter(std::round(x / y) * y, i % 6 == 0 ? inf : -inf);
    ASSERT_TRUE(same(engine::fmodOf(x, y), std::fmod(x, y)))
        << x << " mod " << y << ": " << engine::fmodOf(x, y) << " against " << std::fmod(x, y);
  }
}

}  // namespace
