// The car model: the parts it builds as child objects, and its wheels, which the vehicle code
// steers and spins.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/car_model.h"
#include "engine/render/material.h"
#include "engine/render/mesh_data.h"
#include "engine/render/models.h"
#include "support/test_world.h"

namespace {

using engine::CarModel;
using engine::Vec3;

void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class Car : public ::testing::Test {
 protected:
  void load(const std::string& fields, Vec3 rotation = {}) {
    t.loadSceneText("car", R"({"objects": [{"name": "Car", "rotation": [)" +
                               std::to_string(rotation.x) + "," + std::to_string(rotation.y) + "," +
                               std::to_string(rotation.z) +
                               R"(], "components": [{"type": "CarModel")" + fields + "}]}]}");
  }
  CarModel& model() { return t.object("Car").component<CarModel>(); }
  testing_support::TestWorld t;
};

TEST_F(Car, BuildsItsPartsAsChildObjectsWithRenderers) {
  load("");
  for (const char* part :
       {"Body", "Cabin", "Windshield", "RearWindow", "SideWindowL", "SideWindowR", "HeadlightL",
        "HeadlightR", "TaillightL", "TaillightR", "WheelFL/Tyre", "WheelRR/Rim"}) {
    engine::GameObject* o = t.world().findPath(std::string("Car/") + part);
    ASSERT_NE(o, nullptr) << part;
    EXPECT_NE(o->findComponent<engine::MeshRenderer>(), nullptr) << part;
  }
  for (auto w :
       {CarModel::FrontLeft, CarModel::FrontRight, CarModel::RearLeft, CarModel::RearRight})
    EXPECT_NE(model().wheel(w), nullptr);
  EXPECT_EQ(model().wheel(CarModel::FrontLeft), t.world().findPath("Car/WheelFL"));
}

TEST_F(Car, WheelNodesTheCarAlreadyHasGetTheTyresWhereTheyAre) {
  // A drivable car's wheel nodes are its controller's: they stay the ones it was given.
  t.loadSceneText("drivable", R"({"objects": [{"name": "Car",
    "components": [{"type": "CarModel", "style": "compact"}],
    "children": [{"name": "WheelFL", "position": [-0.9, 0.31, 1.3]}]}]})");
  engine::GameObject* given = t.world().findPath("Car/WheelFL");
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(model().wheel(CarModel::FrontLeft), given);
  EXPECT_NE(t.world().findPath("Car/WheelFL/Tyre"), nullptr);
  expectNear(given->localPosition(), {-0.9f, 0.31f, 1.3f});
  int frontLefts = 0;
  for (engine::GameObject* c : t.object("Car").children()) frontLefts += c->name() == "WheelFL";
  EXPECT_EQ(frontLefts, 1) << "no second node of that name";
  EXPECT_NE(model().wheel(CarModel::RearRight), nullptr) << "the missing ones are made";
}

TEST_F(Car, WheelsSitAtTheFourCornersOnTheGround) {
  load(R"(, "style": "suv", "wheelRadius": 0.4)");
  Vec3 fl = model().wheel(CarModel::FrontLeft)->localPosition();
  Vec3 fr = model().wheel(CarModel::FrontRight)->localPosition();
  Vec3 rl = model().wheel(CarModel::RearLeft)->localPosition();
  EXPECT_LT(fl.x, 0) << "left is -X";
  EXPECT_GT(fl.z, 0) << "front is +Z";
  EXPECT_FLOAT_EQ(fr.x, -fl.x);
  EXPECT_FLOAT_EQ(rl.z, -fl.z);
  EXPECT_FLOAT_EQ(fl.y, 0.4f) << "a hub one radius above the ground";
}

TEST_F(Car, TheStylesGiveDifferentSizesAndGivenSizesWin) {
  auto bodyLength = [&](const std::string& fields) {
    load(fields);
    return t.object("Car/Body").localScale().z;
  };
  float compact = bodyLength(R"(, "style": "compact")");
  float suv = bodyLength(R"(, "style": "suv")");
  EXPECT_LT(compact, suv);
  EXPECT_FLOAT_EQ(bodyLength(R"(, "style": "compact", "length": 5.2)"), 5.2f);
}

TEST_F(Car, ThePaintIsTheBodysOwnSoOtherCarsKeepTheirs) {
  load(R"(, "paint": "#2040C0")");
  auto& body = t.object("Car/Body").component<engine::MeshRenderer>();
  EXPECT_TRUE(body.hasOwnMaterial());
  EXPECT_NEAR(body.drawnMaterial().baseColor.b, 0xC0 / 255.0, 1e-6);
  EXPECT_EQ(body.sharedMaterial().baseColor, (engine::Color{1, 1, 1, 1}));
}

TEST_F(Car, PositiveSteerTurnsAFrontWheelTowardsTheRightAndSpinRollsItForward) {
  load("", {0, 90, 0});  // the car faces +X
  engine::GameObject& wheel = *model().wheel(CarModel::FrontLeft);
  CarModel::setWheelPose(wheel, 30, 0);
  // Facing +X, the car's right is -Z; a wheel steered right points between the two.
  Vec3 f = wheel.forward();
  EXPECT_NEAR(f.x, std::cos(30 * engine::kDegToRad), 1e-4);
  EXPECT_NEAR(f.z, -std::sin(30 * engine::kDegToRad), 1e-4);
  expectNear(wheel.right(), engine::normalized(engine::cross(Vec3::up(), f)));

  CarModel::setWheelPose(wheel, 0, 90);
  // A quarter turn rolling forward brings the top of the wheel to its front.
  expectNear(wheel.up(), {1, 0, 0});
  CarModel::setWheelPose(wheel, 20, 45);
  EXPECT_NEAR(engine::dot(wheel.right(), Vec3::up()), 0, 1e-5) << "the axle stays level";
}

TEST(Models, EveryPartIsAPrimitiveAndEveryModelStandsOnItsOrigin) {
  for (const engine::Model& m : engine::models()) {
    ASSERT_FALSE(m.parts.empty()) << m.name;
    float lowest = 1e9f;
    for (const engine::ModelPart& p : m.parts) {
      EXPECT_GE(p.primitive, 0) << m.name;
      // The lowest corner of the part's unit cube, turned and scaled as the part is.
      for (int i = 0; i < 8; ++i) {
        engine::Vec3 corner{(i & 1 ? 0.5f : -0.5f) * p.scale.x, (i & 2 ? 0.5f : -0.5f) * p.scale.y,
                            (i & 4 ? 0.5f : -0.5f) * p.scale.z};
        lowest = std::min(lowest, p.position.y + (p.rotation * corner).y);
      }
    }
    EXPECT_NEAR(lowest, 0, 1e-4) << m.name << " stands on y = 0";
    EXPECT_EQ(engine::findModel(m.name), &m);
  }
  EXPECT_EQ(engine::findModel("box"), nullptr);
}

}  // namespace
