// The follow camera on every level, driven by each level's own drive script: in every frame it
// is outside every solid collider (walls, parked cars, its own car) and, in the views that look
// at the car, the car's centre is in view. The scripts back into bays between parked cars and
// up to walls, where a camera that only eases towards its place ends inside them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/automation/console.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/register.h"
#include "engine/render/camera.h"
#include "engine/vehicle/follow_camera.h"
#include "game/register.h"
#include "support/test_world.h"

namespace {

// Metres a camera keeps from any collider's surface here: its lens reaches this far forward.
constexpr float kClearance = 0.15f;

// The first collider of a shown, solid box that `p` is inside of (grown by kClearance), or
// nullptr. Every collider of the levels is a box.
const engine::Collider* colliderAround(engine::World& world, engine::Vec3 p) {
  const engine::Collider* found = nullptr;
  world.forEachObject([&](engine::GameObject& o) {
    if (found || !o.activeInHierarchy()) return;
    for (const auto& c : o.components()) {
      const auto* col = dynamic_cast<const engine::Collider*>(c.get());
      if (!col || col->isTrigger || !col->enabled() || col->shape != engine::Collider::Shape::Box) continue;
      const engine::Vec3 local = o.worldToLocal().transformPoint(p) - col->center;
      const engine::Vec3 s = o.lossyScale();
      const auto inside = [&](float v, float size, float scale) {
        return std::fabs(v * scale) < size * std::fabs(scale) * 0.5f + kClearance;
      };
      if (inside(local.x, col->size.x, s.x) && inside(local.y, col->size.y, s.y) &&
          inside(local.z, col->size.z, s.z))
        found = col;
    }
  });
  return found;
}

struct Drive {
  int level;
  engine::CameraView view;
};

std::string scriptOf(int level) {
  char name[64];
  std::snprintf(name, sizeof name, "/../tests/scripts/drive_level%02d.fcs", level);
  std::ifstream in(std::string(FC_SOURCE_DATA_DIR) + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CameraOnEveryLevel : public ::testing::TestWithParam<Drive> {};

TEST_P(CameraOnEveryLevel, StaysOutOfEveryColliderAndKeepsTheCarInView) {
  const Drive d = GetParam();
  const std::string script = scriptOf(d.level);
  ASSERT_FALSE(script.empty()) << "no drive script for level " << d.level;

  testing_support::TestWorld t;
  std::ostringstream out, err;
  int frames = 0, failures = 0;
  engine::FollowCamera* follow = nullptr;
  auto check = [&] {
    if (!follow) {
      engine::GameObject* cam = t.world().findPath("Trakcamera");
      if (!cam || !cam->findComponent<engine::FollowCamera>()) return;
      follow = cam->findComponent<engine::FollowCamera>();
      follow->setView(d.view);
    }
    engine::GameObject* car = follow->target.get();
    if (!car || !follow->started()) return;
    if (frames++ == 0) {
      EXPECT_NE(colliderAround(t.world(), car->position() + engine::Vec3{0, 0.5f, 0}), nullptr)
          << "the check finds the car's own body around its centre";
    }
    const engine::GameObject& cam = follow->gameObject();
    const engine::Vec3 eye = cam.position();
    const engine::Collider* col = colliderAround(t.world(), eye);
    // The camera follows the car as it is drawn, up to a physics step behind the car's own
    // pose; against the car's body it is checked where the drawn car is.
    auto ofTheCar = [&](const engine::Collider* c) {
      for (const engine::GameObject* o = c ? &c->gameObject() : nullptr; o; o = o->parent())
        if (o == car) return true;
      return false;
    };
    if (ofTheCar(col)) {
      engine::Vec3 drawnAt;
      engine::Quat drawnTurn;
      t.world().motion().drawnPose(*car, drawnAt, drawnTurn);
      const engine::Vec3 inCar = drawnTurn.conjugate() * (eye - drawnAt);
      col = colliderAround(t.world(), car->position() + car->rotation() * inCar);
      if (!ofTheCar(col)) col = nullptr;
    }
    if (col && failures < 5) {
      ++failures;
      ADD_FAILURE() << "frame " << frames << ": the camera at " << eye.x << " " << eye.y << " "
                    << eye.z << " is inside " << col->gameObject().path();
    }
    if (d.view == engine::CameraView::Bumper) return;  // it looks ahead, away from the car
    const auto p = cam.component<engine::Camera>().project(car->position());
    if (!(p.inFront && std::fabs(p.ndc.x) <= 1 && std::fabs(p.ndc.y) <= 1) && failures < 5) {
      ++failures;
      ADD_FAILURE() << "frame " << frames << ": the car is out of view at " << p.ndc.x << " "
                    << p.ndc.y << (p.inFront ? "" : " (behind the camera)");
    }
  };
  engine::Console console(t.world(), out, err, [&](float dt) {
    t.world().runFrame(dt);
    check();
  });
  engine::addEngineConsoleCommands(console);
  game::addGameConsoleCommands(console);
  std::istringstream in(script);
  ASSERT_EQ(console.run(in, "drive_level.fcs"), 0) << err.str();
  EXPECT_GT(frames, 100) << "the script drove the car";
  EXPECT_EQ(follow ? follow->view() : engine::CameraView::Follow, d.view);
}

std::vector<Drive> everyLevelAndView() {
  std::vector<Drive> all;
  for (engine::CameraView v :
       {engine::CameraView::Follow, engine::CameraView::High, engine::CameraView::Bumper})
    for (int level = 1; level <= 10; ++level) all.push_back({level, v});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Levels, CameraOnEveryLevel, ::testing::ValuesIn(everyLevelAndView()),
                         [](const auto& info) {
                           return std::string(engine::cameraViewName(info.param.view)) + "_level" +
                                  std::to_string(info.param.level);
                         });

}  // namespace
