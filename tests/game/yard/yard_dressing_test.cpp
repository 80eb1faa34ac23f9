// Dressing a yard: the level's surfaces restyled, the sky and sun set, and props only outside
// the driving area, clear of what already stands there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/sun.h"
#include "game/yard/yard_dressing.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using game::AreaXZ;
using game::YardProp;
using game::YardSide;
using testing::HasSubstr;
using testing_support::TestWorld;

// A level on a big ground: a wall and a pad of the same concrete (only the wall is solid), a
// kerb, a grass verge and a waypoint; outside it, a wall across where a ring of props would go.
const char* kYard = R"({"objects": [
  {"name": "Ground", "scale": [300, 1, 300], "components": [
    {"type": "MeshRenderer", "mesh": "plane", "material": "asphalt"},
    {"type": "Collider", "center": [0, -0.5, 0]}]},
  {"name": "Eye", "components": [{"type": "Camera"}]},
  {"name": "Sun", "components": [{"type": "Sun"}]},
  {"name": "Level", "theme": "harbour-yard", "children": [
    {"name": "Wall", "position": [0, 1.5, 30], "scale": [16, 3, 0.5], "components": [
      {"type": "MeshRenderer", "material": "concrete"}, {"type": "Collider"}]},
    {"name": "Pad", "position": [4, 0.05, 10], "scale": [3, 0.1, 3], "components": [
      {"type": "MeshRenderer", "material": "concrete"}]},
    {"name": "Kerb", "position": [-8, 0.075, 10], "scale": [0.3, 0.15, 30], "components": [
      {"type": "MeshRenderer", "material": "kerb"}, {"type": "Collider"}]},
    {"name": "Verge", "position": [-10, 0.01, 10], "scale": [3, 1, 30], "components": [
      {"type": "MeshRenderer", "mesh": "plane", "material": "grass"}]},
    {"name": "Waypoint", "position": [8, 0, 2]}]},
  {"name": "Blocker", "position": [14, 1.5, 15], "scale": [0.5, 3, 40], "components": [
    {"type": "MeshRenderer", "material": "concrete"}, {"type": "Collider"}]}]})";

// Parsed from text, without a material library; "test.json" is just the name that messages would
// carry. The two props are opposites, which lets the tests tell them apart: flat bay markings on
// the west side and not solid, and solid lamp posts that name no sides and so go on all four.
game::YardTheme theme() {
  auto doc = nlohmann::json::parse(R"({
    "ground": "asphalt-wet", "walls": "wall-brick", "kerbs": "kerb-grey", "verges": "paving",
    "sky": {"horizon": "#112233", "top": "#445566", "fogStart": 30, "fogEnd": 90},
    "sun": {"rotation": [20, 70, 0], "color": "#FF8040", "intensity": 0.7,
            "ambientSky": "#101010", "ambientGround": "#202020", "shadowStrength": 0.3},
    "props": [{"mesh": "plane", "material": "bay-lines", "size": [2.5, 1, 5], "spacing": 2.5,
               "distance": 1, "turn": 180, "sides": ["west"]},
              {"mesh": "lamp-post", "spacing": 4, "distance": 2, "solid": true}]})");
  return game::parseYardTheme(doc, "test", "test.json", nullptr);
}

// The object at path must carry a MeshRenderer, since the pointer is used unchecked. The reference
// is to the renderer's own field, so it is good for as long as the renderer lives.
const std::string& materialOf(TestWorld& t, const std::string& path) {
  return t.object(path).findComponent<engine::MeshRenderer>()->materialName;
}

// Props are gathered under a root called YardProps. A root already being destroyed is passed over,
// so after a second dressing the replaced ring is not counted along with the new one.
std::vector<GameObject*> props(TestWorld& t) {
  std::vector<GameObject*> out;
  for (GameObject* root : t.world().roots())
    if (root->name() == "YardProps" && !root->destroying())
      for (GameObject* p : root->children()) out.push_back(p);
  return out;
}

TEST(YardDressing, RestylesTheLevelBySurfaceAndSetsTheSkyAndTheSun) {
  TestWorld t;
  t.loadSceneText("yard", kYard);
  game::dressYard(t.world(), theme(), game::drivingAreaOf(t.object("Level"), {0, 0, 0}));
  EXPECT_EQ(materialOf(t, "Ground"), "asphalt-wet");
  EXPECT_EQ(materialOf(t, "Level/Wall"), "wall-brick");
  // The Blocker stands outside the Level group, so walls are restyled across the scene and not
  // just inside the level.
  EXPECT_EQ(materialOf(t, "Blocker"), "wall-brick");
  EXPECT_EQ(materialOf(t, "Level/Pad"), "concrete") << "concrete that is not a wall stays";
  EXPECT_EQ(materialOf(t, "Level/Kerb"), "kerb-grey");
  EXPECT_EQ(materialOf(t, "Level/Verge"), "paving");
  auto& eye = t.object("Eye").component<engine::Camera>();
  // One channel of each colour is enough to catch a mix-up, because the bytes differ: 0x33 occurs
  // in the horizon alone, 0x44 in the top alone and 0x80 in the sun alone.
  EXPECT_NEAR(eye.skyColor.b, 0x33 / 255.0f, 1e-4);
  EXPECT_NEAR(eye.skyTopColor.r, 0x44 / 255.0f, 1e-4);
  EXPECT_EQ(eye.fogStart, 30);
  EXPECT_EQ(eye.fogEnd, 90);
  GameObject& sunObject = t.object("Sun");
  auto& sun = sunObject.component<engine::Sun>();
  EXPECT_NEAR(sun.color.g, 0x80 / 255.0f, 1e-4);
  EXPECT_EQ(sun.intensity, 0.7f);
  EXPECT_EQ(sun.shadowStrength, 0.3f);
  // The light comes down at 20 degrees.
  EXPECT_NEAR(sunObject.forward().y, -std::sin(20 * engine::kDegToRad), 1e-4);
}

TEST(YardDressing, PropsStandOutsideTheDrivingAreaClearOfWallsAndEachOther) {
  TestWorld t;
  t.loadSceneText("yard", kYard);
  const AreaXZ area = game::drivingAreaOf(t.object("Level"), {0, 0, 0});
  const int placed = game::dressYard(t.world(), theme(), area);
  std::vector<GameObject*> all = props(t);
  // The returned count has to be what really stands in the scene, and the later comparison with a
  // second dressing relies on it.
  ASSERT_EQ(static_cast<int>(all.size()), placed);
  int lamps = 0, bays = 0;
  std::vector<Vec3> lampSpots;
  for (GameObject* p : all) {
    const auto& r = p->component<engine::MeshRenderer>();
    const Vec3 at = p->position();
    // The theme has two props, so whatever is not a lamp post must be a bay marking.
    if (r.mesh == "lamp-post") {
      ++lamps;
      lampSpots.push_back(at);
      // The pole stands at least the prop's distance out, plus the head it leans in with.
      EXPECT_GE(area.distanceTo(at), 2.0f) << p->name();
      ASSERT_NE(p->findComponent<engine::Collider>(), nullptr) << "a solid prop";
      // The wall across the east row (x = 14, z -5..35) keeps every lamp off itself.
      EXPECT_FALSE(at.x > 12.5f && at.x < 15.5f && at.z > -5.5f && at.z < 35.5f) << p->name();
    } else {
      ++bays;
      EXPECT_EQ(r.materialName, "bay-lines");
      EXPECT_EQ(p->findComponent<engine::Collider>(), nullptr);
      // The distance of 1 m is measured to the near edge of the marking, so its centre lies
      // further west still.
      EXPECT_LT(at.x, area.minX - 1) << "on the west side, beyond its distance";
    }
  }
  // Lower bounds, because the Blocker takes places out of the rings. Without them the loop above
  // would pass on an empty yard.
  EXPECT_GT(lamps, 10);
  EXPECT_GT(bays, 5);
  // No two lamps closer than their spacing lets them be (the corners do not double up).
  for (size_t i = 0; i < lampSpots.size(); ++i)
    for (size_t j = i + 1; j < lampSpots.size(); ++j)
      EXPECT_GT(engine::length(lampSpots[i] - lampSpots[j]), 1.0f);
  // Dressing again replaces the props rather than adding a second ring.
  EXPECT_EQ(game::dressYard(t.world(), theme(), area), placed);
  // The count is taken a frame after the second dressing, once the world has moved on from the
  // first ring.
  t.frames(1);
  EXPECT_EQ(props(t).size(), all.size());
}

TEST(YardDressing, TheDrivingAreaHoldsEverythingTheLevelHasHiddenPartsTooButNotItsOrigin) {
  TestWorld t;
  t.loadSceneText("far", R"({"objects": [
    {"name": "Level", "children": [
      {"name": "Box", "position": [100, 0.5, 50], "rotation": [0, 90, 0], "scale": [2, 1, 10],
       "components": [{"type": "MeshRenderer"}]},
      {"name": "Hidden", "active": false, "position": [90, 0, 70]},
      {"name": "Trigger", "position": [110, 0, 40],
       "components": [{"type": "Collider", "isTrigger": true, "size": [4, 2, 6]}]}]}]})");
  // The start at (95, 45) lies inside the content and widens nothing. The turned box covers x
  // 95..105 and z 49..51, the hidden object adds x 90 and z 70, and the trigger covers x 108..112
  // and z 37..43. Together that is x 90..112 and z 37..70, before the margin is added on each
  // side.
  AreaXZ a = game::drivingAreaOf(t.object("Level"), {95, 0, 45});
  const float m = game::kDrivingMargin;
  // The box turned a quarter: 10 m along X, 2 m along Z.
  EXPECT_NEAR(a.minX, 90 - m, 1e-3);
  EXPECT_NEAR(a.maxX, 112 + m, 1e-3) << "the trigger's box reaches x = 112";
  EXPECT_NEAR(a.minZ, 37 + m * -1, 1e-3);
  EXPECT_NEAR(a.maxZ, 70 + m, 1e-3) << "the hidden waypoint counts";
  // Level has no position of its own, so its origin is the world's. Were it counted, the area
  // would stretch to (0, 0) and this distance would be 0.
  EXPECT_GT(a.distanceTo({0, 0, 0}), 50) << "the group's own origin is no content";
}

// One ring to lay out: which mesh, how far it is turned in degrees, and its size along each axis.
struct RingCase {
  const char* mesh;
  float turn;
  Vec3 size;
};
// GoogleTest finds this by its parameter type and uses it to describe a failing case in words
// instead of raw bytes.
void PrintTo(const RingCase& c, std::ostream* os) {
  *os << c.mesh << " turned " << c.turn;
}

// Holds no state; it is there to hand each TEST_P its RingCase.
class Rings : public ::testing::TestWithParam<RingCase> {};

TEST_P(Rings, EveryFootprintKeepsItsDistanceAndEachRowIsCentredOnItsSide) {
  YardProp prop;
  prop.mesh = GetParam().mesh;
  prop.turn = GetParam().turn;
  prop.size = GetParam().size;
  // Seven divides neither side evenly, so centring has something to do. Three props span 14 of 20
  // m and leave 3 m at each end; six span 35 of 40 m and leave 2.5 m.
  prop.spacing = 7;
  prop.distance = 2.5f;
  // The order is minX, minZ, maxX, maxZ: 20 m along X and 40 m along Z, with the centre at (0,
  // 20).
  const AreaXZ area{-10, 0, 10, 40};
  auto places = game::placementsAround(prop, area);
  // Rows of floor(length / spacing) + 1: 3 along the 20 m sides, 6 along the 40 m ones.
  ASSERT_EQ(places.size(), 2 * 3 + 2 * 6u);
  // Adds up the centres of the footprints and not the positions, since a model's origin need not
  // be in the middle of the ground it covers.
  Vec3 sum;
  for (const auto& p : places) {
    // The area is grown by a millimetre less than the distance, so a footprint at exactly 2.5 m is
    // not failed by rounding.
    EXPECT_FALSE(p.footprint.overlaps(area.grown(prop.distance - 1e-3f)))
        << p.position.x << ", " << p.position.z;
    // The gap to the area is the distance itself, not more.
    const float gap = std::max({area.minX - p.footprint.maxX, p.footprint.minX - area.maxX,
                                area.minZ - p.footprint.maxZ, p.footprint.minZ - area.maxZ});
    // The largest of the four separations belongs to the side the prop stands on. For one in the
    // west row that is area.minX minus the footprint's maxX, while the separation towards the east
    // is far below zero.
    EXPECT_NEAR(gap, prop.distance, 1e-3);
    sum += Vec3{(p.footprint.minX + p.footprint.maxX) / 2, 0,
                (p.footprint.minZ + p.footprint.maxZ) / 2};
    // A box has its origin in its middle and must be raised by half its height to stand on the
    // ground: 0.05 for the 0.1 m one here. The models stand on their origin.
    if (std::string(prop.mesh) == "box")
      EXPECT_NEAR(p.position.y, prop.size.y / 2, 1e-5);
    else
      EXPECT_EQ(p.position.y, 0);
  }
  // Opposite rows mirror each other about the area's centre, footprint for footprint.
  EXPECT_NEAR(sum.x / places.size(), 0, 1e-3);
  EXPECT_NEAR(sum.z / places.size(), 20, 1e-3);
}

// At 30 and 45 degrees the footprint is wider than the prop's own sides, so a distance measured
// from the unturned size would fail these cases. The box has unequal sides for the same reason.
INSTANTIATE_TEST_SUITE_P(All, Rings,
                         ::testing::Values(RingCase{"container", 0, {1, 1, 1}},
                                           RingCase{"container", 90, {1, 1, 1}},
                                           RingCase{"container", 30, {1, 1, 1}},
                                           RingCase{"lamp-post", 0, {1, 1, 1}},
                                           RingCase{"box", 45, {3, 0.1f, 1}}));

TEST(YardRings, AContainerFacingTheAreaLiesAlongItsSide) {
  YardProp prop;
  prop.mesh = "container";
  prop.spacing = 10;
  prop.distance = 2;
  prop.sides = {YardSide::East};
  // The east side is 10 m long, so a spacing of 10 gives floor(10 / 10) + 1 = 2 places. The area
  // ends at x = 10, and 2 m of distance puts the near face at x = 12.
  auto places = game::placementsAround(prop, {0, 0, 10, 10});
  ASSERT_EQ(places.size(), 2u);
  const AreaXZ& f = places[0].footprint;
  EXPECT_GT(f.maxZ - f.minZ, 6) << "6 m long, along the east side (Z)";
  EXPECT_LT(f.maxX - f.minX, 2.6f);
  EXPECT_NEAR(f.minX, 12, 1e-3);
  // Its +Z (the model's front) faces back towards the area, west.
  EXPECT_NEAR((places[0].rotation * Vec3::forward()).x, -1, 1e-4);
}

// The three groups share the origin (0, 0, 0), so their children have to tell them apart. From the
// start at (100, 0, -20), the bay of Near is 30 m off, that of the inactive Hidden 32 m, and that
// of Far more than 200 m.
const char* kTwoLevels = R"({"objects": [
  {"name": "Ground", "scale": [600, 1, 200], "components": [
    {"type": "MeshRenderer", "mesh": "plane", "material": "asphalt"},
    {"type": "Collider", "center": [0, -0.5, 0]}]},
  {"name": "Sun", "components": [{"type": "Sun"}]},
  {"name": "Near", "theme": "city-street", "children": [{"name": "Bay", "position": [100, 0, 10]}]},
  {"name": "Far", "theme": "depot-at-dusk", "children": [{"name": "Bay", "position": [-100, 0, 10]}]},
  {"name": "Hidden", "theme": "harbour-yard", "active": false,
   "children": [{"name": "Bay", "position": [100, 0, 12]}]}]})";

TEST(YardDressing, TheLevelNearestTheStartIsDressedAndOthersAreLeftAlone) {
  TestWorld t;
  t.loadSceneText("two", kTwoLevels);
  // Attached before the dressing, so that its message is caught.
  engine::CaptureSink log(t.log());
  EXPECT_EQ(game::dressLevelYard(t.world(), {100, 0, -20}), "city-street");
  bool logged = false;
  // Searching backwards from position 0 can match at the very start alone, which makes this a test
  // for a prefix. The rest of the line is left open, and other lines may be logged too.
  for (const auto& line : log.lines())
    logged = logged || line.text.rfind("Yard: city-street round Near, ", 0) == 0;
  EXPECT_TRUE(logged);
  EXPECT_EQ(materialOf(t, "Ground"), "asphalt") << "the city street keeps the plain asphalt";
  // Keeps the loop below from passing on an empty list.
  EXPECT_FALSE(props(t).empty());
  // Far's bay is at x = -100 and Near's at 100, so 50 separates the two groups clearly.
  for (GameObject* p : props(t)) EXPECT_GT(p->position().x, 50) << p->name() << " round Near only";

  // A second world whose one group names no theme: there is nothing to dress, and the result is an
  // empty name.
  TestWorld bare;
  bare.loadSceneText("bare", R"({"objects": [{"name": "Plain", "children": [{"name": "A"}]}]})");
  EXPECT_EQ(game::dressLevelYard(bare.world(), {0, 0, 0}), "");
}

TEST(YardDressing, AThemeThatCannotBeReadIsAnErrorNamingItsFileAndTheLevelKeepsItsLook) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "scenes");
  std::filesystem::create_directories(dir.path() / "themes");
  // The ground is valid and the sky is not, so a theme applied field by field would already have
  // changed the asphalt. The temporary stream closes at the end of the statement, which puts the
  // text on disk before it is read.
  std::ofstream(dir.path() / "themes" / "dusk.json") << R"({"ground": "asphalt-worn", "sky": 3})";
  std::ofstream(dir.path() / "scenes" / "yard.json") << R"({"objects": [
    {"name": "Ground", "scale": [100, 1, 100], "components": [
      {"type": "MeshRenderer", "mesh": "plane", "material": "asphalt"}]},
    {"name": "Level", "theme": "dusk", "children": [{"name": "Bay", "position": [0, 0, 10]}]}]})";
  TestWorld t;
  // Scenes now come from the temporary folder, and the error checked below names the theme file in
  // that same folder.
  t.world().setSceneSource(std::make_unique<engine::SceneFiles>(dir.path()));
  t.world().buildSceneNow("yard");
  // Attached after the scene is built, so the single line expected below comes from the dressing.
  engine::CaptureSink log(t.log());
  // The same result as for a level without a theme; the logged error is what sets the two apart.
  EXPECT_EQ(game::dressLevelYard(t.world(), {0, 0, 0}), "");
  // Fatal on a mismatch, because the checks below index the first line.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
  EXPECT_THAT(log.lines()[0].text, HasSubstr((dir.path() / "themes" / "dusk.json").string() +
                                             ": 'sky': expected { \"horizon\": ..."));
  EXPECT_THAT(log.lines()[0].text, HasSubstr("object \"Level\" keeps the look of its scene"));
  EXPECT_EQ(materialOf(t, "Ground"), "asphalt") << "nothing of a refused theme is applied";
  EXPECT_TRUE(props(t).empty());
}

}  // namespace
