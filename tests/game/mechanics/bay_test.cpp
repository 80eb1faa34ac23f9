// The levels' parking bay (data/prefabs/lvl_bay.json) with real physics: each of the three cars,
// standing anywhere between its lines, touches all four corner triggers; standing beside it,
// not all of them.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/mechanics/corners.h"
#include "game/mechanics/parking_bay.h"
#include "support/test_world.h"

namespace {

struct CarSize {
  const char* prefab;
  float halfWidth, halfLength;  // of the car's body, metres (its prefab's collider)
};
void PrintTo(const CarSize& c, std::ostream* os) {
  *os << c.prefab;
}

// The bay's lines are 3 m apart and 6 m deep.
constexpr float kHalfWidth = 1.5f, kHalfDepth = 3.0f;

class ParkedInTheBay : public ::testing::TestWithParam<CarSize> {
 protected:
  testing_support::TestWorld t;

  // Puts the car at (x, z) from the bay's middle, lets it settle a step, and tells which corners
  // it touched.
  std::string cornersTouchedAt(float x, float z) {
    game::P1::parking1 = game::P2::parking2 = game::P3::parking3 = game::P4::parking4 = false;
    t.loadSceneText("bay", std::string(R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "Collider", "size": [40, 1, 40]}]},
      {"name": "Bay", "prefab": "lvl_bay"},
      {"name": "Car", "prefab": ")") +
                               GetParam().prefab + R"(", "position": [)" + std::to_string(x) +
                               ", 0, " + std::to_string(z) + R"(]}]})");
    t.frames(3, 0.02f);
    return std::string(game::P1::parking1 ? "1" : "") + (game::P2::parking2 ? "2" : "") +
           (game::P3::parking3 ? "3" : "") + (game::P4::parking4 ? "4" : "");
  }
};

TEST_P(ParkedInTheBay, AnywhereBetweenTheLinesTouchesAllFourCorners) {
  // As far to each side and each end as the lines allow, 2 cm clear of them.
  const float x = kHalfWidth - GetParam().halfWidth - 0.02f;
  const float z = kHalfDepth - GetParam().halfLength - 0.02f;
  for (float dx : {-x, 0.0f, x})
    for (float dz : {-z, 0.0f, z})
      EXPECT_EQ(cornersTouchedAt(dx, dz), "1234") << "at " << dx << ", " << dz;
}

TEST_P(ParkedInTheBay, BesideTheBayOrShortOfItIsNotParked) {
  EXPECT_EQ(cornersTouchedAt(2 * kHalfWidth + 0.2f, 0), "") << "alongside, clear of it";
  EXPECT_EQ(cornersTouchedAt(kHalfWidth, 0), "24") << "straddling its right line";
  EXPECT_EQ(cornersTouchedAt(0, -kHalfDepth - GetParam().halfLength + 0.5f), "12")
      << "half a metre into its entrance";
}

INSTANTIATE_TEST_SUITE_P(Cars, ParkedInTheBay,
                         ::testing::Values(CarSize{"car_compact", 0.85f, 1.95f},
                                           CarSize{"car_saloon", 0.91f, 2.3f},
                                           CarSize{"car_suv", 0.99f, 2.45f}),
                         [](const auto& info) { return std::string(info.param.prefab); });

}  // namespace

namespace {

// The level's target is the first shown bay in scene order that is not a fallback, else the
// first shown fallback: whatever order the bays were shown, hidden or disabled in.
TEST(TargetBay, IsTheFirstShownOwnBayInSceneOrderElseTheFirstShownFallback) {
  testing_support::TestWorld t;
  t.loadSceneText("bays", R"({"objects": [
    {"name": "Shared", "components": [{"type": "ParkingBay", "fallback": true}]},
    {"name": "Levels", "children": [
      {"name": "Level1", "active": false, "children": [
        {"name": "Bay", "components": [{"type": "ParkingBay"}]}]},
      {"name": "Level2", "active": false, "children": [
        {"name": "Deep", "children": [{"name": "Bay", "components": [{"type": "ParkingBay"}]}]}]}]},
    {"name": "Spare", "components": [{"type": "ParkingBay", "fallback": true}]}
  ]})");
  t.frames(1);
  auto target = [&]() -> std::string {
    const game::ParkingBay* bay = game::ParkingBay::shown(t.world());
    return bay ? bay->gameObject().path() : "none";
  };
  EXPECT_EQ(target(), "Shared") << "no level shown: the first fallback";
  t.object("Levels/Level2").setActive(true);
  EXPECT_EQ(target(), "Levels/Level2/Deep/Bay");
  t.object("Levels/Level1").setActive(true);  // shown later, but earlier in the scene
  EXPECT_EQ(target(), "Levels/Level1/Bay");
  t.object("Levels/Level1/Bay").findComponent<game::ParkingBay>()->setEnabled(false);
  EXPECT_EQ(target(), "Levels/Level2/Deep/Bay");
  t.object("Levels").setActive(false);
  t.object("Shared").setActive(false);
  EXPECT_EQ(target(), "Spare");
  t.world().destroy(t.object("Spare"));
  EXPECT_EQ(target(), "none");
}

}  // namespace
