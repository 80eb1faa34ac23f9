// Showing the player the bay: how straight and centred a car stands, which bay is the target,
// the corner lamps and indicator, and the marker or edge arrow that leads to the bay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/ui/keep_clear.h"
#include "engine/ui/ui.h"
#include "game/hud/parking_hud.h"
#include "game/mechanics/corners.h"
#include "game/mechanics/parking_bay.h"
#include "support/test_world.h"

namespace {

// A camera at the origin looking along +Z at a car 8 m ahead; the level's bay 30 m ahead and a
// shared fallback bay far off to the side.
const char* kScene = R"({"objects": [
  {"name": "Cam", "components": [{"type": "Camera"}, {"type": "FollowCamera", "target": "Car", "smoothing": 0}]},
  {"name": "Car", "position": [0, 0, 8]},
  {"name": "Shared", "position": [200, 0, 0], "components": [{"type": "ParkingBay", "fallback": true,
     "cornerLamps": ["./L1", "./L2", "./L3", "./L4"]}],
   "children": [{"name": "L1", "components": [{"type": "MeshRenderer"}]}, {"name": "L2", "components": [{"type": "MeshRenderer"}]},
                {"name": "L3", "components": [{"type": "MeshRenderer"}]}, {"name": "L4", "components": [{"type": "MeshRenderer"}]}]},
  {"name": "Level", "children": [
    {"name": "Bay", "position": [0, 0, 30], "components": [{"type": "ParkingBay",
       "cornerLamps": ["./L1", "./L2", "./L3", "./L4"], "marker": "./Marker"}],
     "children": [{"name": "L1", "components": [{"type": "MeshRenderer"}]}, {"name": "L2", "components": [{"type": "MeshRenderer"}]},
                  {"name": "L3", "components": [{"type": "MeshRenderer"}]}, {"name": "L4", "components": [{"type": "MeshRenderer"}]},
                  {"name": "Marker"},
                  {"name": "P1", "components": [{"type": "P1"}]}, {"name": "P2", "components": [{"type": "P2"}]},
                  {"name": "P3", "components": [{"type": "P3"}]}, {"name": "P4", "components": [{"type": "P4"}]}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Guide", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
       {"type": "BayIndicator", "camera": "Cam", "marker": "./Marker", "edgeArrow": "./Arrow", "keepClearOf": ["Canvas/Bar"]}],
     "children": [{"name": "Marker", "active": false, "components": [{"type": "UiRect"}, {"type": "Image"}]},
                  {"name": "Arrow", "active": false, "components": [{"type": "UiRect"}, {"type": "Image"}]}]},
    {"name": "Bar", "active": false, "components": [{"type": "UiRect", "size": [300, 40]}, {"type": "Image"}]},
    {"name": "Corners", "components": [{"type": "CornerIndicator", "corners": ["./A", "./B", "./C", "./D"]}],
     "children": [{"name": "A", "components": [{"type": "Image"}]}, {"name": "B", "components": [{"type": "Image"}]},
                  {"name": "C", "components": [{"type": "Image"}]}, {"name": "D", "components": [{"type": "Image"}]}]},
    {"name": "Readout", "components": [{"type": "AlignmentReadout", "camera": "Cam", "label": "./Line"}],
     "children": [{"name": "Line", "components": [{"type": "Text"}]}]}]}]})";

// These tests pose the car and the bay in a small scene, run a frame, and read what the parking
// aids made of it: the bay's corner lamps and marker, the HUD's corner indicator, the on-screen
// marker or edge arrow, and the alignment line. The car starts 22 m short of the level's bay, so
// the guide has something to lead to. Changes to the scene or to the corner flags show up in the
// aids only after a frame has run, while alignmentOf() and ParkingBay::shown() are asked directly
// and answer at once.
struct BayHud : ::testing::Test {
  testing_support::TestWorld t;
  void SetUp() override {
    t.loadSceneText("hud", kScene);
    t.frames(1);
  }
  game::ParkingBay& bay() { return t.object("Level/Bay").component<game::ParkingBay>(); }
  engine::GameObject& car() { return t.object("Car"); }
  // Writes the four flags straight into the classes instead of driving the car over the corners.
  // They are static, so they belong to no one scene and stay set until something clears them; the
  // lamps follow on the next frame.
  void setCorners(bool a, bool b, bool c, bool d) {
    game::P1::parking1 = a;
    game::P2::parking2 = b;
    game::P3::parking3 = c;
    game::P4::parking4 = d;
  }
  engine::Color lamp(const std::string& path) {
    return t.object(path).component<engine::MeshRenderer>().drawnMaterial().baseColor;
  }
};

// The last three fields are the expected results. The angle is folded into 0 to 90, so nose in and
// tail in both give 0, and a yaw of 190 against a bay at 0 gives 10. Across is the distance from
// the bay's long centre line, positive to its right in these rows, and offset is the distance from
// its centre along the ground: 1.2 m deep on the line gives 0 across but 1.2 offset.
struct Pose {
  const char* why;
  float bayYaw;            // degrees
  engine::Vec3 carOffset;  // metres from the bay's centre, world axes
  float carYaw;            // degrees
  float angle, across, offset;
};

TEST_F(BayHud, AlignmentMeasuresTheAngleToTheBaysAxisAndTheDistanceFromItsCentre) {
  const Pose poses[] = {
      {"nose in, dead centre", 0, {0, 0, 0}, 0, 0, 0, 0},
      {"tail in counts as straight", 0, {0, 0, 0}, 180, 0, 0, 0},
      {"ten degrees off", 0, {0, 0, 0}, 10, 10, 0, 0},
      {"ten degrees off the other way, tail in", 0, {0, 0, 0}, 190, 10, 0, 0},
      {"crosswise is the worst", 0, {0, 0, 0}, 90, 90, 0, 0},
      {"half a metre to the right", 0, {0.5f, 0, 0}, 0, 0, 0.5f, 0.5f},
      {"deep in the bay is not off the centre line", 0, {0, 0, 1.2f}, 0, 0, 0, 1.2f},
      {"a turned bay: its right is world -Z", 90, {0, 0, -0.4f}, 90, 0, 0.4f, 0.4f},
  };
  for (const Pose& p : poses) {
    SCOPED_TRACE(p.why);
    bay().gameObject().setRotation(engine::Quat::euler({0, p.bayYaw, 0}));
    // The car is lifted 0.3 m in every pose, yet the dead-centre rows still expect an offset of 0,
    // so height must not enter the measurement.
    car().setPosition(bay().gameObject().position() + p.carOffset + engine::Vec3{0, 0.3f, 0});
    car().setRotation(engine::Quat::euler({0, p.carYaw, 0}));
    const game::BayAlignment a = bay().alignmentOf(car());
    EXPECT_NEAR(a.angle, p.angle, 0.01f);
    EXPECT_NEAR(a.across, p.across, 0.001f);
    EXPECT_NEAR(a.offset, p.offset, 0.001f);
  }
}

TEST_F(BayHud, TheLevelsOwnBayIsTheTargetAndTheSharedOneOnlyWhenNoOtherIsShown) {
  EXPECT_EQ(game::ParkingBay::shown(t.world()), &bay());
  // Switching off the parent is enough to take the bay out of the running. With the shared bay off
  // as well the answer is null, which callers have to expect.
  t.object("Level").setActive(false);
  EXPECT_EQ(game::ParkingBay::shown(t.world()), &t.object("Shared").component<game::ParkingBay>());
  t.object("Shared").setActive(false);
  EXPECT_EQ(game::ParkingBay::shown(t.world()), nullptr);
}

TEST_F(BayHud, EachReachedCornerLightsOnTheTargetBayAndInTheIndicator) {
  setCorners(true, false, true, false);
  t.frames(1);
  const game::ParkingBay& b = bay();
  EXPECT_EQ(lamp("Level/Bay/L1"), b.lampOn);
  EXPECT_EQ(lamp("Level/Bay/L2"), b.lampOff);
  EXPECT_EQ(lamp("Level/Bay/L3"), b.lampOn);
  EXPECT_EQ(lamp("Level/Bay/L4"), b.lampOff);
  EXPECT_EQ(lamp("Shared/L1"), b.lampOff) << "the flags are class-wide; only the target shows them";
  // The colours are compared with the component's own fields, so retuning them does not break the
  // test.
  const auto& ind = t.object("Canvas/Corners").component<game::CornerIndicator>();
  EXPECT_EQ(t.object("Canvas/Corners/A").component<engine::Image>().color, ind.onColor);
  EXPECT_EQ(t.object("Canvas/Corners/B").component<engine::Image>().color, ind.offColor);
  EXPECT_EQ(t.object("Canvas/Corners/C").component<engine::Image>().color, ind.onColor);
  EXPECT_FALSE(t.object("Level/Bay/Marker").activeSelf()) << "the bay has been found";

  setCorners(false, false, false, false);  // a completion clears the flags
  t.frames(1);
  EXPECT_EQ(lamp("Level/Bay/L1"), b.lampOff);
  EXPECT_EQ(t.object("Canvas/Corners/A").component<engine::Image>().color, ind.offColor);
  EXPECT_TRUE(t.object("Level/Bay/Marker").activeSelf());
}

TEST_F(BayHud, TheMarkerStandsOverABayInViewAndTheEdgeArrowPointsToOneOutOfView) {
  const auto& guide = t.object("Canvas/Guide").component<game::BayIndicator>();
  t.frames(1);
  ASSERT_EQ(guide.showing(), game::BayIndicator::Showing::Marker);
  EXPECT_TRUE(t.object("Canvas/Guide/Marker").activeSelf());
  EXPECT_FALSE(t.object("Canvas/Guide/Arrow").activeSelf());
  // The bay lies straight ahead of the camera at x = 0, so its marker belongs halfway across the
  // view.
  EXPECT_NEAR(t.object("Canvas/Guide/Marker").component<engine::UiRect>().anchorMin.x, 0.5f, 0.01f);

  struct Case {
    const char* why;
    engine::Vec3 bayAt;
    bool pointsRight;
  };
  // The two cases behind the camera matter most. A plain perspective divide by a negative depth
  // flips the sign of x, which would send the player right for a bay behind on the left.
  for (const Case& c :
       {Case{"off to the left", {-40, 0, 10}, false}, Case{"off to the right", {40, 0, 10}, true},
        Case{"behind, to the left", {-10, 0, -30}, false},
        Case{"behind, to the right", {10, 0, -30}, true}}) {
    SCOPED_TRACE(c.why);
    bay().gameObject().setPosition(c.bayAt);
    t.frames(1);
    ASSERT_EQ(guide.showing(), game::BayIndicator::Showing::EdgeArrow);
    EXPECT_FALSE(t.object("Canvas/Guide/Marker").activeSelf());
    const auto& rect = t.object("Canvas/Guide/Arrow").component<engine::UiRect>();
    const float turn = t.object("Canvas/Guide/Arrow").component<engine::Image>().rotation;
    EXPECT_EQ(rect.anchorMin.x > 0.5f, c.pointsRight);
    EXPECT_EQ(turn > 0, c.pointsRight) << "degrees clockwise from up";
    // Maps the anchor from 0..1 to -1..1, so the middle is 0 and either edge is 1 in size. The
    // larger of the two axes is taken because the arrow may sit on any side. A reach above 0.85
    // means an anchor beyond 0.925 or below 0.075 on at least one axis.
    const float reach =
        std::max(std::fabs(rect.anchorMin.x * 2 - 1), std::fabs(rect.anchorMin.y * 2 - 1));
    EXPECT_GT(reach, 0.85f) << "at an edge of the view";
  }

  bay().gameObject().setPosition({0, 0, 30});
  // One metre from the bay's centre, where neither marker nor arrow is wanted any more.
  car().setPosition({0, 0, 29});
  t.frames(1);
  EXPECT_EQ(guide.showing(), game::BayIndicator::Showing::Nothing) << "the car is at the bay";
}

TEST_F(BayHud, TheMarkerMovesOffAHudPieceItWouldCoverAndBackWhenThePieceGoes) {
  engine::GameObject& marker = t.object("Canvas/Guide/Marker");
  engine::GameObject& bar = t.object("Canvas/Bar");
  t.frames(1);
  ASSERT_TRUE(marker.activeSelf());
  const engine::Vec2 canvas = engine::canvasSizeOf(marker);
  // The marker's box with nothing in its way is the reference for both the sidestep and the
  // return.
  const engine::UiBox alone = engine::layoutBox(marker, canvas);
  // A bar laid right over where the marker stands.
  auto& barRect = bar.component<engine::UiRect>();
  // Both anchors are set to one point, so the bar keeps its own 300 by 40 size and is not
  // stretched. Getting clear sideways has to cover half of 300, but up or down only half of 40,
  // plus half the marker each time.
  barRect.anchorMin = barRect.anchorMax = marker.component<engine::UiRect>().anchorMin;
  bar.setActive(true);
  t.frames(1);
  const engine::UiBox moved = engine::layoutBox(marker, canvas);
  EXPECT_FALSE(engine::overlaps(moved, engine::layoutBox(bar, canvas)));
  EXPECT_NEAR(moved.x, alone.x, 0.01f) << "the bar is wide: the short way off it is up or down";
  EXPECT_LT(std::fabs(moved.y - alone.y), 100) << "no further than the bar and marker need";

  // A hidden piece must stop counting as an obstacle, and the marker must return to its own place
  // instead of keeping the shift.
  bar.setActive(false);
  t.frames(1);
  const engine::UiBox back = engine::layoutBox(marker, canvas);
  EXPECT_NEAR(back.x, alone.x, 0.01f);
  EXPECT_NEAR(back.y, alone.y, 0.01f);
}

// What the marker keeps clear of is looked up once and laid out again only when it changes; each
// change here would leave a stale marker over the piece.
TEST_F(BayHud, TheMarkerKeepsClearOfAHudPieceThatIsResizedMovedUnderAnotherOrSwapped) {
  engine::GameObject& marker = t.object("Canvas/Guide/Marker");
  engine::GameObject& bar = t.object("Canvas/Bar");
  // Made now, so that turning to it later changes nothing else in the scene.
  engine::GameObject& other = t.world().createObject("Other", &t.object("Canvas"));
  auto& otherRect = other.addComponent<engine::UiRect>();
  other.addComponent<engine::Image>();
  t.frames(1);
  ASSERT_TRUE(marker.activeSelf());
  const engine::Vec2 canvas = engine::canvasSizeOf(marker);
  const engine::UiBox alone = engine::layoutBox(marker, canvas);
  // Copied before anything is in the way, and used for both pieces, so each is laid over the spot
  // where the marker stands alone.
  const engine::Vec2 at = marker.component<engine::UiRect>().anchorMin;
  auto& barRect = bar.component<engine::UiRect>();
  barRect.anchorMin = barRect.anchorMax = at;
  bar.setActive(true);
  t.frames(1);
  // Where the marker should be with `piece` in the way: fitted afresh from where it stands alone.
  const auto expectClearOf = [&](engine::GameObject& piece, const char* after) {
    const engine::UiBox in = engine::layoutBox(piece, canvas);
    const engine::ClearFit fit = engine::fitClear(alone, {&in, 1}, {0, 0, canvas.x, canvas.y}, 6);
    const engine::UiBox now = engine::layoutBox(marker, canvas);
    EXPECT_FALSE(engine::overlaps(now, in)) << after;
    EXPECT_NEAR(now.x, alone.x + fit.shift.x, 0.01f) << after;
    EXPECT_NEAR(now.y, alone.y + fit.shift.y, 0.01f) << after;
  };
  expectClearOf(bar, "the bar laid over it");

  // Only the size changes, from 40 to 160 tall; the anchor, parent and active state are as before.
  // A layout remembered from the last frame would leave the marker under the bar.
  barRect.size = {300, 160};
  t.frames(1);
  expectClearOf(bar, "the bar grown taller");

  engine::GameObject& holder = t.world().createObject("Holder", &t.object("Canvas"));
  auto& holderRect = holder.addComponent<engine::UiRect>();
  // Anchors from corner to corner with zero extra size make the holder cover the canvas exactly.
  // Moving the bar under it would therefore change nothing by itself; it is the content shift that
  // moves the bar.
  holderRect.anchorMin = {0, 0};
  holderRect.anchorMax = {1, 1};
  holderRect.size = {0, 0};
  holderRect.contentShift = {40, -70};
  bar.setParent(&holder);
  t.frames(1);
  expectClearOf(bar, "the bar moved under a shifted parent");

  // The bar's own rect is untouched here, and its box still moves by (-70, 120). Watching the
  // piece alone is not enough; its parents count too.
  holderRect.contentShift = {-30, 50};
  t.frames(1);
  expectClearOf(bar, "the parent shifting it the other way");

  otherRect.anchorMin = otherRect.anchorMax = at;
  // Tall and narrow, the opposite of the bar, so the short way off is now sideways: half of 80
  // against half of 300.
  otherRect.size = {80, 300};
  bar.setActive(false);
  // The list itself is replaced while the scene runs, so pieces looked up from the old list must
  // not be used any longer.
  t.object("Canvas/Guide").component<game::BayIndicator>().keepClearOf = {&other};
  t.frames(1);
  expectClearOf(other, "another piece kept clear of instead");
}

TEST_F(BayHud, TheReadoutShowsNearTheBayAndStaysEmptyFarFromIt) {
  const auto& line = t.object("Canvas/Readout/Line").component<engine::Text>();
  t.frames(1);
  EXPECT_EQ(line.text, "") << "22 m away";
  // The car stands 0.3 m to the side and 1 m past the centre, turned 183 degrees, which is 3
  // degrees off tail in. The line gives the 0.30 m across and leaves out the 1 m of depth.
  car().setPosition({0.3f, 0, 31});
  car().setRotation(engine::Quat::euler({0, 183, 0}));
  t.frames(1);
  EXPECT_EQ(line.text, "ANGLE 3 deg   OFF CENTRE 0.30 m");
}

// The line is written without printf, and must read as printf would write it, rounding halves
// as it does ("%.0f" and "%.2f" of the magnitudes), for angles and offsets either way round.
TEST(AlignmentLine, ReadsAsPrintfWritesIt) {
  // Builds the expected line with printf itself. Taking the magnitude first also turns -0.0 into
  // 0, so no "-0" appears. The buffer has room for 1e30, which prints as 31 digits.
  const auto printed = [](float angle, float across) {
    char line[256];
    std::snprintf(line, sizeof line, "ANGLE %.0f deg   OFF CENTRE %.2f m", std::fabs(angle),
                  std::fabs(across));
    return std::string(line);
  };
  // Values at or beside a rounding edge. 0.5, 2.5 and 0.125 are exact halves in binary, and where
  // the C library rounds ties to even they print as 0, 2 and 0.12. 0.005f and 1.005f are stored
  // slightly below the half, so they round down to 0.00 and 1.00; multiplying by 100 in float
  // first could lose that difference. 1e30f is far too large for a 64-bit integer.
  const float ties[][2] = {{0.5f, 0.125f},  {1.5f, 0.375f}, {2.5f, 0.005f}, {-3.5f, -0.015f},
                           {179.5f, 1.005f}, {0, 0},        {-0.0f, -0.0f}, {1e30f, 12345.675f}};
  for (const auto& t : ties)
    EXPECT_EQ(game::AlignmentReadout::describe(t[0], t[1]), printed(t[0], t[1]));
  // The fixed seed brings the same pairs back on each run, so a failure can be repeated.
  std::mt19937 random(9);
  std::uniform_real_distribution<float> angle(-180, 180), across(-3, 3);
  for (int i = 0; i < 20000; ++i) {
    // Each pair is drawn into variables first because both sides of the comparison must see the
    // same numbers; drawing inside the call would also leave the order of the two draws open.
    const float a = angle(random), b = across(random);
    ASSERT_EQ(game::AlignmentReadout::describe(a, b), printed(a, b));
  }
}

TEST(CornersQuery, PrintsWhichCornersTheCarHasReached) {
  // The flags stay set from one script line to the next, so the last expectation still includes
  // corners 1 and 3. The script's error output is printed if the status is not 0.
  auto r = testing_support::runScript(
      "expect corners \"0 0 0 0\"\n"
      "set-flag P1.parking1 true\nset-flag P3.parking3 true\n"
      "expect corners \"1 0 1 0\"\n"
      "set-flag P4.parking4 true\nexpect corners \"1 0 1 1\"\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
