// The follow camera: behind and above the car, easing after it, turning round while the car
// backs up, its three views and the remembered choice, and never behind or inside a wall or
// inside or on the car.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/settings/settings.h"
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
  // The car as it is drawn (between its physics steps), which is what the camera follows.
  Vec3 drawnCar() { return w.t.world().motion().drawnPosition(w.car()); }
  Vec3 aim() { return drawnCar() + Vec3::up() * follow().lookHeight; }
  // Degrees between where the camera looks and where the car is.
  float offCentre() {
    Vec3 toCar = engine::normalized(aim() - camera().position());
    return std::acos(std::min(1.0f, dot(camera().forward(), toCar))) * engine::kRadToDeg;
  }
  float acrossTheGround() {
    Vec3 d = camera().position() - drawnCar();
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

TEST_F(Camera, TurnsRoundWhileTheCarBacksUpAndBackWhenItDrivesOn) {
  w.seconds(0.5f);
  follow().smoothing = 0.5f;  // so slow that easing alone would let the car reach it
  w.drive(0, 0, 1);
  for (int i = 0; i < 250; ++i) {
    w.steps(1);
    ASSERT_GE(acrossTheGround(), follow().minDistance - 1e-3f) << "frame " << i;
    ASSERT_LT(offCentre(), 0.1f) << "frame " << i;
  }
  ASSERT_LT(w.controller().forwardSpeed(), -3);
  EXPECT_TRUE(follow().facingBackwards());
  w.seconds(4);
  // Beyond the car's nose, looking over it the way it goes.
  EXPECT_LT(dot(w.car().position() - camera().position(), w.car().forward()), -5);

  w.drive(1, 0, 0);
  w.seconds(3);
  follow().smoothing = 6;
  w.seconds(2);
  EXPECT_FALSE(follow().facingBackwards());
  EXPECT_GT(dot(w.car().position() - camera().position(), w.car().forward()), 5) << "behind it";
}

TEST_F(Camera, RisesWhileTheCarBacksUpToSeeOverIt) {
  w.seconds(0.5f);
  const float normalHeight = camera().position().y;
  w.drive(0, 0, 1);
  w.seconds(5);
  ASSERT_LT(w.controller().forwardSpeed(), -3);
  EXPECT_NEAR(camera().position().y - normalHeight, follow().reverseHeight, 0.1f);
  EXPECT_TRUE(follow().facingBackwards());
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

// A wall close behind the car: in front of it would be inside the car or on its roof, so the
// camera climbs over the car until it sees it, clear of both.
TEST_F(Camera, ClimbsOverTheCarWhenAWallStandsRightBehindIt) {
  DrivingWorld walled{"car_compact", std::string(kCamera) + R"(,
    {"name": "Wall", "position": [0, 3, -2.6], "components": [{"type": "Collider", "size": [20, 6, 0.4]}]})"};
  engine::GameObject& cam = walled.t.object("Camera");
  auto& follow = cam.component<engine::FollowCamera>();
  const float roof = 1.0f;  // the compact's roof is lower than this above its origin
  for (int i = 0; i < 60; ++i) {
    walled.steps(1);
    const Vec3 p = cam.position();
    const float m = follow.wallMargin - 1e-3f;
    ASSERT_FALSE(p.z > -2.8f - m && p.z < -2.4f + m && p.y < 6 + m) << "in the wall, frame " << i;
    const Vec3 local = walled.car().worldToLocal().transformPoint(p);
    if (std::fabs(local.x) < 1.2f && std::fabs(local.z) < 2.5f) {
      ASSERT_GT(local.y, roof + follow.roofClearance - 1e-3f) << "over the car, frame " << i;
    }
    const Vec3 toCar = engine::normalized(walled.car().position() + Vec3::up() * follow.lookHeight - p);
    ASSERT_GT(dot(cam.forward(), toCar), 0.999f) << "looking at the car, frame " << i;
  }
  EXPECT_GT(cam.position().y, 6.0f) << "over the top of the wall";
}

TEST_F(Camera, CyclesItsViewsAndRemembersTheChoiceInTheSettings) {
  w.seconds(0.2f);
  ASSERT_EQ(follow().view(), engine::CameraView::Follow);
  auto& settings = engine::Settings::of(w.t.world());
  struct Step {
    engine::CameraView view;
    const char* setting;
  };
  for (Step s : {Step{engine::CameraView::High, "high"}, Step{engine::CameraView::Bumper, "bumper"},
                 Step{engine::CameraView::Follow, "follow"}}) {
    // The camera key, as the platform reports it for one frame.
    w.input().actions[static_cast<size_t>(engine::Action::Camera)].pressed = true;
    w.steps(1);
    w.input().actions[static_cast<size_t>(engine::Action::Camera)].pressed = false;
    EXPECT_EQ(follow().view(), s.view);
    EXPECT_EQ(settings.get("camera.default"), s.setting);
  }
  w.steps(5);
  EXPECT_EQ(follow().view(), engine::CameraView::Follow) << "a held key is not a new press";
}

TEST(CameraViews, ANewCameraStartsInTheRememberedView) {
  DrivingWorld w{"car_compact"};
  engine::Settings::of(w.t.world()).defineChoice("camera.default", "follow",
                                                 {"follow", "high", "bumper"});
  engine::Settings::of(w.t.world()).set("camera.default", "bumper");
  w.t.loadSceneText("again", vehicle_testing::drivingScene("car_compact", kCamera));
  w.steps(2);
  EXPECT_EQ(w.t.object("Camera").component<engine::FollowCamera>().view(),
            engine::CameraView::Bumper);
}

TEST_F(Camera, TheHighViewLooksDownOnTheCarAndTheBumperViewAheadOfIt) {
  w.seconds(0.5f);
  follow().setView(engine::CameraView::High);
  w.seconds(2);
  EXPECT_NEAR(camera().position().y - w.car().position().y, follow().highHeight, 0.1f);
  EXPECT_LT(offCentre(), 0.1f);

  follow().setView(engine::CameraView::Bumper);
  w.steps(1);
  const Vec3 local = w.car().worldToLocal().transformPoint(camera().position());
  EXPECT_GT(local.z, 1.9f) << "beyond the front bumper";
  EXPECT_NEAR(camera().position().y, follow().bumperHeight, 0.15f);
  EXPECT_GT(dot(camera().forward(), w.car().forward()), 0.99f) << "looking the way the car faces";
  w.drive(0, 0, 1);
  w.seconds(2);
  ASSERT_LT(w.controller().forwardSpeed(), -1);
  EXPECT_LT(w.car().worldToLocal().transformPoint(camera().position()).z, -1.9f)
      << "backing up, it looks out of the rear";
  EXPECT_LT(dot(camera().forward(), w.car().forward()), -0.99f);
}

}  // namespace
