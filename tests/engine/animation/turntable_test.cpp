// The garage stand's turn: steady, about the stand's own up axis, in unscaled time, carrying
// what stands on it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/turntable.h"
#include "engine/core/game_object.h"
#include "support/test_world.h"

namespace {

// The stand leans 10 degrees (as a stand on a slope would); a car sits on it facing +Z.
const char* kStand = R"({"objects": [
  {"name": "Stand", "rotation": [0, 0, 10],
   "components": [{"type": "Turntable", "degreesPerSecond": 45}],
   "children": [{"name": "Car", "position": [0, 0, 2]}]}]})";

// The angle in degrees between two directions.
float angleBetween(engine::Vec3 a, engine::Vec3 b) {
  float d = (a.x * b.x + a.y * b.y + a.z * b.z) /
            std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, d))) * 180.0f / 3.14159265f;
}

TEST(Turntable, TurnsAboutItsOwnUpAxisAtItsRateWhateverTheTimeScale) {
  testing_support::TestWorld t;
  t.loadSceneText("stand", kStand);
  engine::GameObject& stand = t.object("Stand");
  const engine::Vec3 up = stand.up();
  const engine::Vec3 forward = stand.forward();
  t.world().time().setTimeScale(0);
  t.seconds(2);
  EXPECT_NEAR(angleBetween(stand.up(), up), 0, 0.05f) << "the lean is kept";
  EXPECT_NEAR(angleBetween(stand.forward(), forward), 90, 1.5f) << "45 degrees a second";
  EXPECT_NEAR(angleBetween(t.object("Stand/Car").position() - stand.position(), stand.forward()), 0,
              0.05f)
      << "the car turns with the stand";

  stand.component<engine::Turntable>().setEnabled(false);
  const engine::Vec3 stopped = stand.forward();
  t.seconds(1);
  EXPECT_NEAR(angleBetween(stand.forward(), stopped), 0, 0.01f);
}

}  // namespace
