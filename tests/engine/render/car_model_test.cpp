// The car model: the parts it builds as child objects, its wheels (which the vehicle code
// steers and spins), its lamps, the bodies' fit to the drivable cars' colliders and wheels, and
// the parked cars' variety.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/car_model.h"
#include "engine/render/car_shapes.h"
#include "engine/render/material.h"
#include "engine/render/mesh_data.h"
#include "engine/render/models.h"
#include "support/test_world.h"

namespace {

using engine::CarModel;
using engine::Vec3;

// Loads small scenes into a TestWorld, lets CarModel build its children, and reads back their
// places, meshes and materials by path, such as "Car/WheelFL/Tyre". The Car tests give the
// component its fields directly, while the EachPrefab tests load whole prefabs and measure the
// body against the collider and the tyres. The parked row is built several times in different
// orders and the looks compared. The last test needs no scene and goes through the table of
// models. Vectors are compared here one axis at a time, within a tolerance.
void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class Car : public ::testing::Test {
 protected:
  // The fields are pasted in straight after the type, so they must be empty or begin with a comma,
  // as in `, "style": "suv"`. The rotation is in degrees. A test may load again to start over with
  // a new car, and then looks its objects up afresh.
  void load(const std::string& fields, Vec3 rotation = {}) {
    t.loadSceneText("car", R"({"objects": [{"name": "Car", "rotation": [)" +
                               std::to_string(rotation.x) + "," + std::to_string(rotation.y) + "," +
                               std::to_string(rotation.z) +
                               R"(], "components": [{"type": "CarModel")" + fields + "}]}]}");
  }
  CarModel& model() { return t.object("Car").component<CarModel>(); }
  // The lamps show their state by switching to another named material, so the name is enough to
  // tell which state is drawn.
  std::string materialOf(const std::string& part) {
    return t.object("Car/" + part).component<engine::MeshRenderer>().materialName;
  }
  testing_support::TestWorld t;
};

TEST_F(Car, BuildsItsPartsAsChildObjectsWithRenderers) {
  load("");
  for (const char* part : {"Body", "Glass", "Trim", "PlateFront", "PlateRear", "HeadlightL",
                           "HeadlightR", "TaillightL", "TaillightR", "ReverseLightL",
                           "ReverseLightR", "WheelFL/Tyre", "WheelRR/Rim"}) {
    // findPath gives null for a missing part, and the assert stops the test before the pointer is
    // used.
    engine::GameObject* o = t.world().findPath(std::string("Car/") + part);
    ASSERT_NE(o, nullptr) << part;
    EXPECT_NE(o->findComponent<engine::MeshRenderer>(), nullptr) << part;
  }
  for (auto w :
       {CarModel::FrontLeft, CarModel::FrontRight, CarModel::RearLeft, CarModel::RearRight})
    EXPECT_NE(model().wheel(w), nullptr);
  EXPECT_EQ(model().wheel(CarModel::FrontLeft), t.world().findPath("Car/WheelFL"));
  // Lamps in pairs, left at -X, the head ones ahead and the tail ones behind.
  EXPECT_LT(t.object("Car/HeadlightL").localPosition().x, 0);
  // The right lamp must mirror the left one exactly, not just lie on the other side.
  EXPECT_FLOAT_EQ(t.object("Car/HeadlightR").localPosition().x,
                  -t.object("Car/HeadlightL").localPosition().x);
  EXPECT_GT(t.object("Car/HeadlightL").localPosition().z, 0);
  EXPECT_LT(t.object("Car/TaillightL").localPosition().z, 0);
  EXPECT_LT(t.object("Car/ReverseLightR").localPosition().z, 0);
}

TEST_F(Car, WheelNodesTheCarAlreadyHasGetTheTyresWhereTheyAre) {
  // A drivable car's wheel nodes are its controller's: they stay the ones it was given.
  t.loadSceneText("drivable", R"({"objects": [{"name": "Car",
    "components": [{"type": "CarModel", "style": "compact"}],
    "children": [{"name": "WheelFL", "position": [-0.9, 0.31, 1.3]}]}]})");
  engine::GameObject* given = t.world().findPath("Car/WheelFL");
  ASSERT_NE(given, nullptr);
  // The same object must come back, not an equal one, because other code may already hold this
  // node.
  EXPECT_EQ(model().wheel(CarModel::FrontLeft), given);
  EXPECT_NE(t.world().findPath("Car/WheelFL/Tyre"), nullptr);
  // The given place stays as it was, even where the style would put the wheel elsewhere.
  expectNear(given->localPosition(), {-0.9f, 0.31f, 1.3f});
  int frontLefts = 0;
  // Each comparison adds 0 or 1, so a second WheelFL made beside the given one would bring the
  // count to 2.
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
  EXPECT_LT(rl.z, 0);
  // The car's origin is at ground level, so a radius of 0.4 puts the hub at y = 0.4 and the tyre
  // just touches the ground.
  EXPECT_FLOAT_EQ(fl.y, 0.4f) << "a hub one radius above the ground";
}

TEST_F(Car, EachStyleDrawsItsOwnBodyAndTheNearestSizeOfIt) {
  // Every call loads a new scene, so the mesh name and the scale are returned as copies that
  // outlive the car they came from.
  auto bodyOf = [&](const std::string& fields) {
    load(fields);
    const auto& body = t.object("Car/Body");
    return std::make_pair(body.component<engine::MeshRenderer>().mesh, body.localScale());
  };
  std::set<std::string> meshes;
  for (const char* style : {"compact", "saloon", "suv", "estate"})
    meshes.insert(bodyOf(std::string(R"(, "style": ")") + style + "\"").first);
  EXPECT_EQ(meshes.size(), 4u) << "four different bodies";
  // The compact's own body is the drivable car's; at the parked car's length it is the longer
  // hatchback, not the small one stretched.
  EXPECT_EQ(bodyOf(R"(, "style": "compact")").first, "car-compact-paint");
  auto [mesh, scale] = bodyOf(R"(, "style": "compact", "length": 4.5, "width": 1.8)");
  EXPECT_EQ(mesh, "car-hatchback-paint");
  // The scale is the car's size itself: width in x, height in y and length in z. No height is
  // given in the fields, so it comes from the design that fits a length of 4.5.
  expectNear(scale, {1.8f, engine::findCarDesign("compact", 4.5f)->height, 4.5f});
  // A size no body has stretches the nearest one to it.
  EXPECT_FLOAT_EQ(bodyOf(R"(, "style": "suv", "length": 5.2)").second.z, 5.2f);
  // A style name without a design of its own gives null.
  EXPECT_EQ(engine::findCarDesign("any"), nullptr);
}

TEST_F(Car, ThePaintIsTheBodysOwnSoOtherCarsKeepTheirs) {
  load(R"(, "paint": "#2040C0")");
  auto& body = t.object("Car/Body").component<engine::MeshRenderer>();
  EXPECT_TRUE(body.hasOwnMaterial());
  // 0xC0 is 192, and 192 / 255 is about 0.753.
  EXPECT_NEAR(body.drawnMaterial().baseColor.b, 0xC0 / 255.0, 1e-6);
  // The shared material must stay white; painting it would recolour every car that draws with it.
  EXPECT_EQ(body.sharedMaterial().baseColor, (engine::Color{1, 1, 1, 1}));
}

TEST_F(Car, LampsFollowTheEngineTheBrakesAndTheReverseGear) {
  struct Case {
    bool lit, braking, reversing;
    const char *head, *tail, *reverse;
  };
  // Braking decides the tail lamp before the lights do: an unlit car that brakes still shows
  // car-brakelight. The reverse lamp depends on the gear alone, and the head lamp on the lights
  // alone.
  const Case cases[] = {
      {true, false, false, "car-headlight", "car-taillight", "car-reverse-light"},
      {true, true, false, "car-headlight", "car-brakelight", "car-reverse-light"},
      {true, false, true, "car-headlight", "car-taillight", "car-reverse-light-on"},
      {true, true, true, "car-headlight", "car-brakelight", "car-reverse-light-on"},
      {false, false, false, "car-headlight-off", "car-taillight-off", "car-reverse-light"},
      {false, true, false, "car-headlight-off", "car-brakelight", "car-reverse-light"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lit ? "lit" : "unlit") + (c.braking ? " braking" : "") +
                 (c.reversing ? " reversing" : ""));
    // Loading again for each row gives a model with both flags off, so no row sees the lamps of
    // the one before.
    load(std::string(R"(, "lit": )") + (c.lit ? "true" : "false"));
    EXPECT_FALSE(model().braking());
    EXPECT_FALSE(model().reversing());
    model().setLamps(c.braking, c.reversing);
    for (const char* side : {"L", "R"}) {
      EXPECT_EQ(materialOf(std::string("Headlight") + side), c.head);
      EXPECT_EQ(materialOf(std::string("Taillight") + side), c.tail);
      EXPECT_EQ(materialOf(std::string("ReverseLight") + side), c.reverse);
    }
    // Letting go must bring back the tail lamp that fits the lights, not one fixed material.
    model().setLamps(false, false);
    EXPECT_EQ(materialOf("TaillightL"), c.lit ? "car-taillight" : "car-taillight-off");
    EXPECT_EQ(materialOf("ReverseLightR"), "car-reverse-light");
  }
}

TEST_F(Car, PositiveSteerTurnsAFrontWheelTowardsTheRightAndSpinRollsItForward) {
  // Turning the car makes its own axes differ from the world's, so a pose set in the wrong one
  // would show.
  load("", {0, 90, 0});  // the car faces +X
  engine::GameObject& wheel = *model().wheel(CarModel::FrontLeft);
  // The second argument is the steering angle and the third the spin, both in degrees.
  CarModel::setWheelPose(wheel, 30, 0);
  // Facing +X, the car's right is -Z; a wheel steered right points between the two.
  Vec3 f = wheel.forward();
  // At 30 degrees the wheel points along (0.866, 0, -0.5): mostly ahead on +X, and partly to the
  // car's right on -Z.
  EXPECT_NEAR(f.x, std::cos(30 * engine::kDegToRad), 1e-4);
  EXPECT_NEAR(f.z, -std::sin(30 * engine::kDegToRad), 1e-4);
  // With these axes right is up x forward, here (-0.5, 0, -0.866), which shows that the axle
  // turned with the wheel.
  expectNear(wheel.right(), engine::normalized(engine::cross(Vec3::up(), f)));

  CarModel::setWheelPose(wheel, 0, 90);
  // A quarter turn rolling forward brings the top of the wheel to its front.
  expectNear(wheel.up(), {1, 0, 0});
  // With both angles set the order matters: the spin must go round the axle after it has been
  // steered. Done the other way, the spin would tilt the axle out of level.
  CarModel::setWheelPose(wheel, 20, 45);
  EXPECT_NEAR(engine::dot(wheel.right(), Vec3::up()), 0, 1e-5) << "the axle stays level";
}

// The drivable cars as their prefabs build them: the body inside the collider's footprint, and
// the wheels (placed by the controller's numbers) turning freely in their arches.
struct Prefab {
  const char* name;
};
void PrintTo(const Prefab& p, std::ostream* os) {
  *os << p.name;
}
// Runs each test on every car prefab. The whole prefab is loaded, so the collider and the wheel
// places are the ones it really gets.
class EachPrefab : public ::testing::TestWithParam<Prefab> {
 protected:
  void SetUp() override {
    t.loadSceneText("car", std::string(R"({"objects": [{"name": "Car", "prefab": ")") +
                               GetParam().name + R"("}]})");
  }
  // Every vertex of a body part, in the car's axes.
  std::vector<Vec3> vertices(const char* part) {
    // Builds the part's mesh by its primitive name, then scales and moves each vertex as the
    // object does. The object's own rotation is not applied, so the result holds only for parts
    // that sit unturned directly under the car.
    engine::GameObject& o = t.object(std::string("Car/") + part);
    const auto& r = o.component<engine::MeshRenderer>();
    const engine::MeshData m = engine::buildPrimitive(engine::primitiveIndex(r.mesh));
    std::vector<Vec3> out;
    const Vec3 s = o.localScale(), p = o.localPosition();
    for (const auto& v : m.vertices)
      out.push_back({p.x + v.position.x * s.x, p.y + v.position.y * s.y, p.z + v.position.z * s.z});
    return out;
  }
  testing_support::TestWorld t;
};

TEST_P(EachPrefab, TheBodyStaysInsideTheCollidersFootprint) {
  const auto& collider = t.object("Car").component<engine::Collider>();
  // The collider's size is its full extent, so half of it is the distance allowed on either side
  // of its centre.
  const Vec3 half = collider.size * 0.5f;
  for (const char* part : {"Body", "Glass", "Trim", "PlateFront", "PlateRear", "HeadlightL",
                           "TaillightR", "ReverseLightL"}) {
    SCOPED_TRACE(part);
    std::vector<Vec3> points;
    if (std::string(part).find("light") == std::string::npos &&
        std::string(part).find("Plate") == std::string::npos) {
      points = vertices(part);
    } else {
      const engine::GameObject& o = t.object(std::string("Car/") + part);
      for (float sx : {-0.5f, 0.5f})
        for (float sz : {-0.5f, 0.5f})
          points.push_back(o.localPosition() +
                           Vec3{sx * o.localScale().x, 0, sz * o.localScale().z});
    }
    for (Vec3 v : points) {
      // The footprint is measured from the collider's centre, which need not be the car's origin.
      // The small slack covers float rounding.
      EXPECT_LE(std::fabs(v.x - collider.center.x), half.x + 1e-3f);
      EXPECT_LE(std::fabs(v.z - collider.center.z), half.z + 1e-3f);
      // Nothing may reach below y = 0, the ground the wheels stand on.
      EXPECT_GE(v.y, 0.0f);
    }
  }
}

TEST_P(EachPrefab, TheWheelsTurnInTheirArchesWithoutTouchingTheBody) {
  // The tyre's local x scale is its diameter and its local y scale its width. The front left tyre
  // stands for all four.
  const float r = t.object("Car/WheelFL/Tyre").localScale().x / 2;
  const float tyreHalf = t.object("Car/WheelFL/Tyre").localScale().y / 2;
  for (const char* wheel : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
    const Vec3 hub = t.object(std::string("Car/") + wheel).localPosition();
    for (const char* part : {"Body", "Trim"})
      for (Vec3 v : vertices(part)) {
        // A vertex further to the side than half the tyre's width cannot meet the tyre as it
        // spins, so it is left out.
        if (std::fabs(v.x - hub.x) > tyreHalf) continue;
        // The axle runs along x, so the distance from it is taken in y and z only.
        const float fromAxle = std::hypot(v.y - hub.y, v.z - hub.z);
        // For a tyre of radius 0.3, no vertex beside it may come nearer to the axle than 0.32.
        ASSERT_GT(fromAxle, r + 0.02f) << wheel << ": the " << part << " at (" << v.x << ", " << v.y
                                       << ", " << v.z << ") is in the tyre's way";
      }
    // The arch is over the wheel: the body comes down close to the tyre ahead of and behind it.
    bool archAhead = false, archBehind = false;
    // The check above would also pass for a body with no bodywork near the wheel at all. This one
    // asks for a vertex close to the tyre on both sides of the hub.
    for (Vec3 v : vertices("Body")) {
      if (std::fabs(v.x - hub.x) > tyreHalf) continue;
      const float fromAxle = std::hypot(v.y - hub.y, v.z - hub.z);
      // Close means within 0.12 of the tyre, and low means at most 0.05 above the hub, so the top
      // of the arch alone does not count. For a radius of 0.3 the vertex must be nearer to the
      // axle than 0.42.
      if (fromAxle < r + 0.12f && v.y < hub.y + 0.05f)
        (v.z > hub.z ? archAhead : archBehind) = true;
    }
    EXPECT_TRUE(archAhead && archBehind) << wheel << ": no wheel arch round it";
  }
}

// The prefab names hold only letters and underscores, so they can serve as test names as they are.
INSTANTIATE_TEST_SUITE_P(Cars, EachPrefab,
                         ::testing::Values(Prefab{"car_compact"}, Prefab{"car_saloon"},
                                           Prefab{"car_suv"}, Prefab{"car_parked"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A row of parked cars with no look of their own: varied, the same every time, whatever order
// they are made in; and a level object that names its own look keeps it.
std::string parkedRow(const std::vector<int>& order, const std::string& extra = "") {
  // A car's place comes from its number and not from its turn: Car3 stands at x = 9.9 in any
  // order. Only the order of the children in the text changes. The extra text must bring its own
  // leading comma.
  std::string objects;
  for (int i : order)
    objects += std::string(objects.empty() ? "" : ",") + R"({"name": "Car)" + std::to_string(i) +
               R"(", "prefab": "car_parked", "position": [)" + std::to_string(i * 3.3) +
               ", 0, 20]}";
  return R"({"objects": [{"name": "Row", "children": [)" + objects + extra + "]}]}";
}

TEST(ParkedCars, ARowLooksLikeACarParkAndTheSameEveryTime) {
  std::vector<int> forwards, backwards;
  for (int i = 0; i < 10; ++i) forwards.push_back(i);
  backwards.assign(forwards.rbegin(), forwards.rend());
  // Each call has a world of its own, so nothing can carry over from one row to the next.
  auto looks = [](const std::vector<int>& order) {
    testing_support::TestWorld t;
    t.loadSceneText("row", parkedRow(order, R"(, {"name": "Chosen", "prefab": "car_parked",
        "with": {"CarModel.style": "estate", "CarModel.paint": "#123456"}})"));
    // Keyed by the car's number, the map compares equal for two rows made in different orders as
    // long as each car looks the same.
    std::map<int, std::pair<std::string, std::string>> out;
    for (int i = 0; i < 10; ++i) {
      engine::GameObject& car = t.object("Row/Car" + std::to_string(i));
      const auto& model = car.component<CarModel>();
      const engine::Color c = model.drawnPaint();
      // The colour is rounded to whole steps from 0 to 255 and joined into text, so looks can be
      // compared exactly and counted in a set.
      out[i] = {enumName(model.drawnStyle()), std::to_string(std::lround(c.r * 255)) + " " +
                                                  std::to_string(std::lround(c.g * 255)) + " " +
                                                  std::to_string(std::lround(c.b * 255))};
      // The model's answer is checked against what the body is really drawn with, so the two
      // cannot drift apart.
      EXPECT_EQ(t.object("Row/Car" + std::to_string(i) + "/Body")
                    .component<engine::MeshRenderer>()
                    .drawnMaterial()
                    .baseColor,
                c);
    }
    // This car stands in the same row but sets its style and paint in the level, and both must win
    // over the varied look. 0x56 is 86, and 86 / 255 is about 0.337.
    const auto& chosen = t.object("Row/Chosen").component<CarModel>();
    EXPECT_EQ(chosen.drawnStyle(), CarModel::Style::Estate);
    EXPECT_NEAR(chosen.drawnPaint().b, 0x56 / 255.0, 1e-6);
    return out;
  };
  const auto first = looks(forwards);
  EXPECT_EQ(looks(forwards), first);
  // Holds only if a look depends on the car itself, not on a counter or a shared random sequence
  // that moves on with each car made.
  EXPECT_EQ(looks(backwards), first) << "the order cars are made in changes nothing";
  std::set<std::string> styles, paints;
  int sameAsNeighbour = 0;
  for (const auto& [i, look] : first) {
    styles.insert(look.first);
    paints.insert(look.second);
    // Two neighbours count as twins only when style and paint both match. Ten cars make nine such
    // pairs, and one match is allowed.
    if (i > 0 && first.at(i - 1) == look) ++sameAsNeighbour;
  }
  EXPECT_GE(styles.size(), 3u);
  EXPECT_GE(paints.size(), 5u);
  EXPECT_LE(sameAsNeighbour, 1) << "twins side by side";
}

TEST(Models, EveryPartIsAPrimitiveAndEveryModelStandsOnItsOrigin) {
  // Taken by reference, because the check at the end compares the address of the table's own
  // entry.
  for (const engine::Model& m : engine::models()) {
    ASSERT_FALSE(m.parts.empty()) << m.name;
    // Starts far above any part, so the first corner replaces it.
    float lowest = 1e9f;
    for (const engine::ModelPart& p : m.parts) {
      EXPECT_GE(p.primitive, 0) << m.name;
      // The lowest corner of the part's unit cube, turned and scaled as the part is.
      for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the side on each axis: i = 5, binary 101, gives +x, -y and
        // +z. Counting from 0 to 7 visits all eight corners.
        engine::Vec3 corner{(i & 1 ? 0.5f : -0.5f) * p.scale.x, (i & 2 ? 0.5f : -0.5f) * p.scale.y,
                            (i & 4 ? 0.5f : -0.5f) * p.scale.z};
        // The corner is already scaled and is turned next, then lifted by the part's position;
        // only its height matters here.
        lowest = std::min(lowest, p.position.y + (p.rotation * corner).y);
      }
    }
    EXPECT_NEAR(lowest, 0, 1e-4) << m.name << " stands on y = 0";
    EXPECT_EQ(engine::findModel(m.name), &m);
  }
  // A name that is not in the table of models gives null.
  EXPECT_EQ(engine::findModel("box"), nullptr);
}

}  // namespace
