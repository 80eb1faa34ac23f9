// The follow camera: behind and above the car, easing after it, keeping a reversing car in
// front of it, and never behind or inside a wall.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/vehicle/follow_camera.h"
#include "vehicle_world.h"

using engine::Vec3;
using vehicle_testing::DrivingWorld;

namespace {

const char* kCamera = R"(,
  {"name": "Camera", "components": [{"type": "FollowCamera", "target": "Car"}]})";

struct Camera : ::testing::Test {
  DrivingWorld w{"car_compact", kCamera};
  engine::GameObject& camera() { return w.t.object("Camera"); }
  engine::FollowCamera& follow() { return *camera().findComponent<engine::FollowCamera>(); }
  Vec3 aim() { return w.car().position() + Vec3::up() * follow().lookHeight; }
  // Degrees between where the camera looks and where the car is.
  float offCentre() {
    Vec3 toCar = engine::normalized(aim() - camera().position());
    return std::acos(std::min(1.0f, dot(camera().forward(), toCar))) * engine::kRadToDeg;
  }
  float acrossTheGround() {
    Vec3 d = camera().position() - w.car().position();
    return std::sqrt(d.x * d.x + d.z * d.z);
  }
};

TEST_F(Camera, SitsBehindAndAboveTheCarLookingAtIt) {
  w.seconds(1);
  Vec3 expected = w.car().position() - w.car().forward() * 7.5f + Vec3::up() * 3.2f;
  EXPECT_NEAR(distance(camera().position(), expected), 0, 0.05f);
  EXPECT_LT(offCentre(), 0.1f);
}

TEST_F(Camera, EasesAfterTheCarWithoutJumps) {
  w.drive(1, 0.6f, 0);
  float longest = 0, farthest = 0;
  for (int i = 0; i < 200; ++i) {
    Vec3 before = camera().position();
    w.steps(1);
    longest = std::max(longest, distance(camera().position(), before));
    farthest = std::max(farthest, distance(camera().position(), aim()));
    EXPECT_LT(offCentre(), 0.1f);
  }
  EXPECT_LT(longest, 0.4f);   // the car covers up to 0.17 m a frame
  EXPECT_GT(farthest, 8.3f);  // it lags behind as the car pulls away: eased, not pinned
  // A new target is taken up at once.
  w.t.object("Car").setPosition({50, 0, 50});
  follow().setTarget(&w.car());
  w.steps(1);
  EXPECT_LT(distance(camera().position(), w.car().position()), 10);
}

TEST_F(Camera, KeepsAReversingCarInFrontOfItEvenWhenEasingSlowly) {
  w.seconds(0.5f);
  follow().smoothing = 0.5f;  // so slow that easing alone would let the car reach it
  w.drive(0, 0, 1);
  for (int i = 0; i < 250; ++i) {
    w.steps(1);
    ASSERT_GE(acrossTheGround(), follow().minDistance - 1e-3f) << "frame " << i;
    ASSERT_LT(offCentre(), 0.1f) << "frame " << i;
    // Behind the car: the car is ahead of the camera along the car's heading.
    ASSERT_GT(dot(w.car().position() - camera().position(), w.car().forward()), 0);
  }
  ASSERT_LT(w.controller().forwardSpeed(), -3);
  EXPECT_NEAR(acrossTheGround(), follow().minDistance, 0.01f);
}

TEST_F(Camera, RisesWhileTheCarBacksUpToSeeOverIt) {
  w.seconds(0.5f);
  const float normalHeight = camera().position().y;
  w.drive(0, 0, 1);
  w.seconds(5);
  ASSERT_LT(w.controller().forwardSpeed(), -3);
  EXPECT_NEAR(camera().position().y - normalHeight, follow().reverseHeight, 0.1f);
  w.drive(1, 0, 0);
  w.seconds(4);
  EXPECT_NEAR(camera().position().y, normalHeight, 0.1f);
}

TEST_F(Camera, StaysInFrontOfAWallBehindTheCarAndBacksOffWhenItGoes) {
  DrivingWorld walled{"car_compact", std::string(kCamera) + R"(,
    {"name": "Wall", "position": [0, 3, -4], "components": [{"type": "Collider", "size": [20, 6, 0.4]}]},
    {"name": "Mist", "position": [0, 2, -2], "components": [{"type": "Collider", "size": [20, 4, 0.4], "isTrigger": true}]})"};
  engine::GameObject& cam = walled.t.object("Camera");
  for (int i = 0; i < 60; ++i) {
    walled.steps(1);
    ASSERT_GT(cam.position().z, -3.8f + 0.3f - 1e-3f) << "frame " << i;
  }
  EXPECT_NEAR(cam.position().z, -3.5f, 0.05f);
  walled.t.object("Wall").setActive(false);
  walled.seconds(2);
  EXPECT_NEAR(cam.position().z, -7.5f, 0.05f);  // the trigger does not stop it
}

}  // namespace
