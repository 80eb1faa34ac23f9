// The waypoint path mover: a closed Bezier path through the waypoints, travelled at a steady
// speed, facing along it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/debug_lines.h"
#include "game/mechanics/waypoint_path.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;
using testing_support::TestWorld;

std::string vec(Vec3 v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// A path container "Path" with waypoints W0..Wn-1 and a mover "Car" placed at `carAt`.
struct PathWorld {
  TestWorld t;
  engine::CaptureSink log{t.log()};

  PathWorld(const std::vector<Vec3>& points, const std::string& moverFields,
            const std::string& pathFields = "", Vec3 carAt = {0, 0, -5}) {
    std::string list, children;
    for (size_t i = 0; i < points.size(); ++i) {
      std::string name = "W" + std::to_string(i);
      list += std::string(i ? ", " : "") + "\"./" + name + "\"";
      children += std::string(i ? ", " : "") + R"({"name": ")" + name + R"(", "position": )" +
                  vec(points[i]) + "}";
    }
    std::string scene = R"({"objects": [{"name": "Path", "components": [)";
    scene += R"({"type": "AIWayPoints", "waypoints": [)" + list + "]" + pathFields + "}],";
    scene += R"("children": [)" + children + "]},";
    scene += R"({"name": "Car", "position": )" + vec(carAt) + R"(, "components": [)";
    scene += R"({"type": "BezierMover", "waypointscontainer": "Path")" + moverFields + "}]}]}";
    t.loadSceneText("path", scene);
  }
  GameObject& car() { return t.object("Car"); }

  // Runs `n` frames and returns the car's position after each.
  std::vector<Vec3> run(int n, float dt = 1.0f / 60.0f) {
    std::vector<Vec3> out;
    for (int i = 0; i < n; ++i) {
      t.frames(1, dt);
      out.push_back(car().position());
    }
    return out;
  }
};

// The order in which a track comes within `near` metres of the given points (repeats of one
// visit collapsed).
std::vector<int> visits(const std::vector<Vec3>& track, const std::vector<Vec3>& points,
                        float near) {
  std::vector<int> order;
  for (Vec3 p : track)
    for (size_t i = 0; i < points.size(); ++i)
      if (engine::distance(p, points[i]) < near &&
          (order.empty() || order.back() != static_cast<int>(i)))
        order.push_back(static_cast<int>(i));
  return order;
}

const std::vector<Vec3> kTriangle = {{0, 0, 0}, {12, 0, 0}, {0, 0, 12}};

// The order of the first `count` visits must repeat 0, 1, ..., n-1.
void expectLapsInOrder(const std::vector<int>& order, const std::vector<int>& lap, size_t count) {
  ASSERT_GE(order.size(), count) << testing::PrintToString(order);
  for (size_t i = 0; i < count; ++i)
    EXPECT_EQ(order[i], lap[i % lap.size()])
        << "visit " << i << " of " << testing::PrintToString(order);
}

TEST(PathMover, CirclesATriangleInListOrderAndCarriesOnPastTheLastWithoutStopping) {
  PathWorld w(kTriangle, R"(, "speed": 10)");
  std::vector<Vec3> track = w.run(600);  // 60 m: over two laps
  expectLapsInOrder(visits(track, kTriangle, 0.2f), {0, 1, 2}, 7);
  for (size_t i = 1; i < track.size(); ++i)
    ASSERT_GT(engine::distance(track[i], track[i - 1]), 0.15f) << "stalled at frame " << i;
}

TEST(PathMover, CheckReversesTheTravelOrderOnce) {
  PathWorld w(kTriangle, R"(, "speed": 10)", R"(, "check": true)");
  std::vector<Vec3> track = w.run(600);
  expectLapsInOrder(visits(track, kTriangle, 0.2f), {2, 1, 0}, 7);
}

TEST(PathMover, FacesAlongTheTangentFromThePreviousWaypointTowardsTheNext) {
  // A square: at each corner the path runs diagonally, half way between the two sides.
  const std::vector<Vec3> square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  PathWorld w(square, R"(, "speed": 5, "tangentLengths": 2)");
  float nearest = 1e9f, lowest = 0;
  Vec3 facingAtCorner;
  for (int i = 0; i < 180; ++i) {  // 15 m: the first side and round the corner
    Vec3 p = w.run(1).back();
    if (engine::distance(p, square[1]) < nearest) {
      nearest = engine::distance(p, square[1]);
      facingAtCorner = w.car().forward();
    }
    if (p.x < 10) lowest = std::min(lowest, p.z);
  }
  ASSERT_LT(nearest, 0.05f);
  EXPECT_NEAR(engine::dot(facingAtCorner, engine::normalized(Vec3(1, 0, 1))), 1, 1e-3f);
  // Half way along the first side the handles (2 m along the corner tangents) bulge the path
  // outwards by 3/4 of their sideways reach: 0.75 x 2 / sqrt(2).
  EXPECT_NEAR(lowest, -0.75f * 2 / std::sqrt(2.0f), 0.005f);
}

struct Pace {
  float speed, dt;
  const char* why;
};
void PrintTo(const Pace& p, std::ostream* os) {
  *os << p.why;
}
class PathMoverPace : public testing::TestWithParam<Pace> {};

TEST_P(PathMoverPace, MovesAboutSpeedTimesFrameTimeEachFrame) {
  PathWorld w(kTriangle, ", \"speed\": " + std::to_string(GetParam().speed));
  std::vector<Vec3> track = w.run(400, GetParam().dt);
  const float step = GetParam().speed * GetParam().dt;
  for (size_t i = 1; i < track.size(); ++i)  // the first frame jumps onto the path
    ASSERT_NEAR(engine::distance(track[i], track[i - 1]), step, 0.002f + step * 0.01f)
        << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathMoverPace,
    testing::Values(Pace{1, 1.0f / 60, "one metre a second moves a sixtieth per frame"},
                    Pace{8, 1.0f / 60, "a faster mover"},
                    Pace{4, 1.0f / 20, "longer frames take longer steps"}),
    [](const testing::TestParamInfo<Pace>& i) { return "case" + std::to_string(i.index); });

TEST(PathMover, FrozenTimeKeepsPlaceAndFacing) {
  PathWorld w(kTriangle, R"(, "speed": 10)");
  w.run(50);
  Vec3 at = w.car().position();
  Quat facing = w.car().rotation();
  float parameter = w.car().component<game::BezierMover>().pathParameter();
  w.t.world().time().setTimeScale(0);
  w.run(120);
  EXPECT_NEAR(engine::distance(w.car().position(), at), 0, 1e-5f);
  EXPECT_NEAR(engine::angleBetween(w.car().rotation(), facing), 0, 0.01f);
  EXPECT_EQ(w.car().component<game::BezierMover>().pathParameter(), parameter);
  w.t.world().time().setTimeScale(1);
  w.run(1);
  EXPECT_NEAR(engine::distance(w.car().position(), at), 10.0f / 60, 0.003f) << "and goes on";
}

TEST(PathMover, TheFirstFrameMovesTheObjectOntoThePathNearItsStart) {
  PathWorld w(kTriangle, "", "", Vec3{30, 0, 30});
  w.run(1);
  EXPECT_LT(engine::distance(w.car().position(), kTriangle[0]), 0.01f);
}

TEST(PathMover, ASingleWaypointHoldsTheObjectOnIt) {
  PathWorld w({{3, 0, 4}}, R"(, "speed": 5)");
  w.car().setRotation(Quat::euler(0, 45, 0));
  for (Vec3 p : w.run(90)) ASSERT_NEAR(engine::distance(p, Vec3(3, 0, 4)), 0, 1e-5f);
  EXPECT_NEAR(engine::angleBetween(w.car().rotation(), Quat::euler(0, 45, 0)), 0, 0.01f)
      << "no direction to face: the facing is kept";
}

TEST(PathMover, CoincidentNeighboursGiveAZeroTangentAndAStraightRunIntoTheWaypoint) {
  // With two waypoints each one's neighbours coincide, so both tangents are zero and the path
  // is the straight line between them, there and back. The search turns the object round as
  // soon as the way back comes within one step half a segment ahead.
  const std::vector<Vec3> pair = {{0, 0, 0}, {0, 0, 8}};
  PathWorld w(pair, R"(, "speed": 4, "tangentLengths": 3)");
  std::vector<int> turns;  // +1 heading for W1, -1 heading back
  for (int i = 0; i < 400; ++i) {
    Vec3 p = w.run(1).back();
    ASSERT_NEAR(p.x, 0, 1e-5f) << "off the straight line at frame " << i;
    ASSERT_NEAR(p.y, 0, 1e-5f);
    ASSERT_GE(p.z, -1e-4f);
    ASSERT_LE(p.z, 8 + 1e-4f);
    float heading = w.car().forward().z;
    ASSERT_NEAR(std::fabs(heading), 1, 1e-4f) << "faces along the line";
    int dir = heading > 0 ? 1 : -1;
    if (turns.empty() || turns.back() != dir) turns.push_back(dir);
  }
  ASSERT_FALSE(turns.empty());
  EXPECT_EQ(turns.front(), 1) << "it sets off towards W1";
  EXPECT_GE(turns.size(), 4u) << "and shuttles back and forth";
}

TEST(PathMover, MovingAWaypointReshapesThePathAtOnce) {
  PathWorld w(kTriangle, R"(, "speed": 10)");
  w.run(10);
  w.t.object("Path/W1").setPosition({20, 0, -6});
  std::vector<Vec3> track = w.run(200);
  EXPECT_THAT(visits(track, {{20, 0, -6}}, 0.2f), testing::ElementsAre(0));
}

TEST(PathMover, EachFrameEvaluatesThePathSixteenTimesAndDrawsTheHandles) {
  // Fourteen halvings of the search, then the placement and the facing: two handle lines each.
  PathWorld w(kTriangle, "");
  w.run(3);
  const auto& lines = engine::DebugLines::of(w.t.world()).lines();
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[0].color, (engine::Color{1, 0, 0, 1})) << "red from the segment's start";
  EXPECT_EQ(lines[1].color, (engine::Color{0, 1, 0, 1})) << "green into its end";
  EXPECT_EQ(lines[30].from, kTriangle[0]);
  EXPECT_EQ(lines[31].to, kTriangle[1]);
}

TEST(PathMover, AnEmptyListLeavesTheObjectAloneWithoutAnyFailure) {
  PathWorld w({}, "");
  w.car().setRotation(Quat::euler(0, 10, 0));
  w.run(60);
  EXPECT_EQ(w.car().position(), Vec3(0, 0, -5));
  EXPECT_EQ(w.car().rotation(), Quat::euler(0, 10, 0));
  EXPECT_TRUE(w.log.lines().empty());
}

TEST(PathMover, AMiswiredContainerIsReportedOnceAndTheObjectLeftAlone) {
  TestWorld t;
  engine::CaptureSink log(t.log());
  t.loadSceneText("nopath", R"({"objects": [{"name": "Empty"},
    {"name": "Car", "position": [1, 2, 3],
     "components": [{"type": "BezierMover", "waypointscontainer": "Empty"}]}]})");
  t.frames(30);
  EXPECT_EQ(t.object("Car").position(), Vec3(1, 2, 3));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text,
            "BezierMover on 'Car': waypointscontainer 'Empty' has no AIWayPoints");
}

TEST(PathMover, KeepsGoingFarAlongAnEndlessLoop) {
  // A tight loop of short segments run for many laps: the parameter must neither lose the
  // precision to move smoothly nor hang the search.
  PathWorld w({{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0.5f}}, R"(, "speed": 6)");
  w.run(60 * 60 * 10, 1.0f / 60);  // ten minutes
  std::vector<Vec3> track = w.run(60);
  for (size_t i = 1; i < track.size(); ++i)
    ASSERT_NEAR(engine::distance(track[i], track[i - 1]), 0.1f, 0.01f) << "frame " << i;
}

}  // namespace
