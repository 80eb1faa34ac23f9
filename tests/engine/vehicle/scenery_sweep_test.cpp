// The scenery sweep must give PhysicsWorld::sphereCast's answer bit for bit: the same hit or
// none, at the same distance, point and normal, on the same collider, for every layer mask,
// in a scene whose fixed tree is many levels deep, with turned boxes, round shapes, faces in
// one plane (ties between pieces), triggers and bodies; and still so after pieces move, come
// and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "engine/physics/physics_world.h"
#include "engine/vehicle/scenery_sweep.h"
#include "support/test_world.h"

using engine::PhysicsWorld;
using engine::Vec3;

namespace {

bool sameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameBits(Vec3 a, Vec3 b) {
  return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

std::string object(const std::string& name, Vec3 at, float yaw, const std::string& components) {
  return R"(, {"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", " +
         std::to_string(at.y) + ", " + std::to_string(at.z) + R"(], "rotation": [0, )" +
         std::to_string(yaw) + R"(, 0], "components": [)" + components + "]}";
}

// A yard of 12 x 12 patches of ground, each with its own pieces (so the broadphase holds well
// over a hundred objects): a turned crate, a post, in every third patch a ball, and walls of
// two pieces whose faces stand in one plane, meeting at the edge of a patch; a few triggers, parked
// bodies and moving ones.
std::string yard() {
  std::string s = R"({"name": "Ground", "position": [0, -0.5, 0], "components": [
      {"type": "Collider", "size": [400, 1, 400]}]})";
  int n = 0;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j, ++n) {
      const float x = 32.0f * static_cast<float>(i - 6) + 10,
                  z = 32.0f * static_cast<float>(j - 6) + 10;
      const std::string id = std::to_string(n);
      s += object("Crate" + id, {x, 0.6f, z}, static_cast<float>(n * 17 % 90),
                  R"({"type": "Collider", "size": [1.2, 1.2, 1.2]})");
      s += object("Post" + id, {x + 3, 1, z + 1}, 0,
                  R"({"type": "Collider", "size": [0.3, 2, 0.3]})");
      if (n % 3 == 0)
        s += object("Ball" + id, {x - 3, 0.8f, z - 2}, 0,
                    R"({"type": "Collider", "shape": "sphere", "radius": 0.8})");
      if (n % 4 == 0) {
        // Either side of the edge between two patches, so each is a Bullet object of its own.
        s += object("WallA" + id, {x + 21, 1, z + 6}, 0,
                    R"({"type": "Collider", "size": [2, 2, 0.4]})");
        s += object("WallB" + id, {x + 23, 1, z + 6}, 0,
                    R"({"type": "Collider", "size": [2, 2, 0.4]})");
      }
      if (n % 7 == 0)
        s += object("Zone" + id, {x, 1, z - 5}, 0,
                    R"({"type": "Collider", "size": [3, 2, 3], "isTrigger": true})");
      if (n % 11 == 0)
        s += object(
            "Parked" + id, {x + 6, 0.75f, z}, 0,
            R"({"type": "Rigidbody", "mass": 900}, {"type": "Collider", "size": [1.8, 1.5, 4]})");
      if (n % 13 == 0)
        s += object(
            "Mover" + id, {x - 6, 1, z}, 0,
            R"({"type": "Rigidbody", "isKinematic": true},
                       {"type": "Collider", "size": [1.8, 2, 4]})");
    }
  return s;
}

struct SceneryCast : ::testing::Test {
  testing_support::TestWorld t;
  engine::ScenerySweep sweep;
  std::mt19937 random{7};

  PhysicsWorld& physics() { return PhysicsWorld::of(t.world()); }
  float uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  }

  // Sweeps across random places among a patch's pieces, as the camera sweeps from the car to
  // where it wants to be, each compared with the physics' own answer.
  void castsAgree(int casts) {
    const uint32_t masks[] = {PhysicsWorld::kStatic | PhysicsWorld::kKinematic,
                              PhysicsWorld::kAllSolid, PhysicsWorld::kStatic,
                              PhysicsWorld::kDynamic};
    for (int i = 0; i < casts; ++i) {
      // Somewhere among one patch's pieces.
      const float x = 32.0f * std::floor(uniform(-6, 6)) + 10,
                  z = 32.0f * std::floor(uniform(-6, 6)) + 10;
      const Vec3 from{x + uniform(-8, 8), uniform(0.2f, 3), z + uniform(-8, 8)};
      // Mostly towards its crate and post, sometimes past them or up over them.
      const Vec3 to{x + uniform(-4, 7), uniform(0, 6), z + uniform(-4, 5)};
      const float radius = i % 5 == 0 ? 0.05f : 0.3f;
      const uint32_t mask = masks[i % 4];
      const auto want = physics().sphereCast(from, to, radius, mask);
      const auto got = sweep.cast(physics(), from, to, radius, mask);
      ASSERT_EQ(got.has_value(), want.has_value()) << "cast " << i;
      if (!want) continue;
      ++hits;
      ASSERT_TRUE(sameBits(got->distance, want->distance)) << "cast " << i;
      ASSERT_TRUE(sameBits(got->point, want->point)) << "cast " << i;
      ASSERT_TRUE(sameBits(got->normal, want->normal)) << "cast " << i;
      ASSERT_EQ(got->collider, want->collider) << "cast " << i;
    }
    cast += casts;
  }
  // Sweeps from a point that wanders a little from one cast to the next about `centre`, as a
  // follow camera's do from frame to frame, so that what the sweep keeps of one serves the next.
  void wanderAgree(Vec3 centre, int casts) {
    for (int i = 0; i < casts; ++i) {
      wander =
          wander + Vec3{uniform(-0.15f, 0.15f), uniform(-0.05f, 0.05f), uniform(-0.15f, 0.15f)};
      wander = {std::clamp(wander.x, -4.0f, 4.0f), std::clamp(wander.y, 0.3f, 3.0f),
                std::clamp(wander.z, -4.0f, 4.0f)};
      // Across the patch's crate and post towards a place going slowly round them.
      heading += uniform(0, 0.05f);
      const Vec3 from = centre + wander;
      const Vec3 to = centre + Vec3{4 * std::sin(heading), uniform(0.3f, 1), 4 * std::cos(heading)};
      const auto want = physics().sphereCast(from, to, 0.3f);
      const auto got = sweep.cast(physics(), from, to, 0.3f);
      ASSERT_EQ(got.has_value(), want.has_value()) << "wandering cast " << i;
      ++cast;
      if (!want) continue;
      ++hits;
      ASSERT_TRUE(sameBits(got->distance, want->distance)) << "wandering cast " << i;
      ASSERT_TRUE(sameBits(got->point, want->point)) << "wandering cast " << i;
      ASSERT_EQ(got->collider, want->collider) << "wandering cast " << i;
    }
  }
  Vec3 wander{0, 1.5f, 0};
  float heading = 0;
  // The middle of the patch the n-th pieces stand in.
  static Vec3 patchOf(int n) {
    return {32.0f * static_cast<float>(n / 12 - 6) + 10, 0,
            32.0f * static_cast<float>(n % 12 - 6) + 10};
  }

  int cast = 0, hits = 0;  // over the test
  // Enough casts met something for the comparison to mean anything.
  void TearDown() override { EXPECT_GT(hits, cast / 20); }

  // Sweeps that run along a wall of two pieces whose faces stand in one plane, meeting both at
  // the same distance: the walk's order decides which one is named.
  void tiesAgree() {
    for (int n = 0; n < 144; n += 4) {
      const engine::GameObject* a = t.world().findPath("WallA" + std::to_string(n));
      ASSERT_NE(a, nullptr);
      const Vec3 seam = a->position() + Vec3{1, 0, -2};
      const auto want = physics().sphereCast(seam, seam + Vec3{0, 0, 4}, 0.3f);
      const auto got = sweep.cast(physics(), seam, seam + Vec3{0, 0, 4}, 0.3f);
      ASSERT_TRUE(want.has_value());
      ASSERT_TRUE(got.has_value());
      EXPECT_TRUE(sameBits(got->distance, want->distance));
      EXPECT_EQ(got->collider, want->collider) << "wall " << n;
    }
  }
};

TEST_F(SceneryCast, GivesThePhysicsAnswerBitForBit) {
  t.loadSceneText("yard", R"({"objects": [)" + yard() + "]}");
  // At once (the pieces still in Bullet's moving set) and once they have settled into its
  // fixed one.
  castsAgree(400);
  t.frames(20, 0.02f);
  castsAgree(3000);
  tiesAgree();
}

// Bullet reshapes its fixed tree for a while after pieces settle into it, and the sweep keeps
// nothing meanwhile; by this many steps a yard's tree stands still.
constexpr int kSettled = 300;

TEST_F(SceneryCast, FollowsPiecesThatMoveComeAndGo) {
  t.loadSceneText("yard", R"({"objects": [)" + yard() + "]}");
  t.frames(kSettled, 0.02f);
  castsAgree(300);
  // Movers driven along, a crate carried off, a post hidden and shown again, another hidden:
  // each changes which of Bullet's trees holds what.
  for (int frame = 0; frame < 30; ++frame) {
    for (int n = 0; n < 144; n += 13)
      if (engine::GameObject* m = t.world().findPath("Mover" + std::to_string(n)))
        m->setPosition(m->position() + Vec3{0.2f, 0, 0.1f});
    if (frame == 3) t.world().findPath("Crate5")->setPosition({-150, 0.6f, -150});
    if (frame == 6) t.world().findPath("Post8")->setActive(false);
    if (frame == 9) t.world().findPath("Post8")->setActive(true);
    if (frame == 12) t.world().findPath("Post9")->setActive(false);
    t.frames(1, 0.02f);
    castsAgree(60);
  }
  t.frames(20, 0.02f);
  castsAgree(1000);
}

// The sweep keeps what it found of the settled pieces for the sweeps that follow; a crate put
// down in its way, which settles among them a couple of steps later, must still be met, and
// so must the way once it is carried off again.
TEST_F(SceneryCast, SeesPiecesSettleAndLeaveWhereItKeepsLooking) {
  t.loadSceneText("yard", R"({"objects": [)" + yard() + "]}");
  t.frames(kSettled, 0.02f);
  const Vec3 from = patchOf(0) + Vec3{-6, 1, -9}, to = patchOf(0) + Vec3{-6, 1, -3};
  engine::GameObject* crate = t.world().findPath("Crate7");
  const Vec3 home = crate->position();
  for (int frame = 0; frame < 120; ++frame) {
    if (frame == 10) crate->setPosition(patchOf(0) + Vec3{-6, 0.6f, -6});
    if (frame == 70) crate->setPosition(home);
    t.frames(1, 0.02f);
    for (int i = 0; i < 3; ++i) {
      const Vec3 nudge{0.01f * static_cast<float>(i), 0, 0};
      const auto want = physics().sphereCast(from + nudge, to + nudge, 0.3f);
      const auto got = sweep.cast(physics(), from + nudge, to + nudge, 0.3f);
      ++cast;
      ASSERT_EQ(got.has_value(), want.has_value()) << "frame " << frame;
      if (!want) continue;
      ++hits;
      ASSERT_TRUE(sameBits(got->distance, want->distance)) << "frame " << frame;
      ASSERT_EQ(got->collider, want->collider) << "frame " << frame;
    }
  }
}

// A scene built again makes the physics afresh, maybe where the old one was and with as many
// settled pieces: nothing the sweep kept of the old one may be taken for the new one's.
TEST_F(SceneryCast, KeepsNothingOfAWorldBuiltAgain) {
  for (int build = 0; build < 3; ++build) {
    t.loadSceneText("yard", R"({"objects": [)" + yard() + "]}");
    t.frames(kSettled, 0.02f);
    wanderAgree(patchOf(40), 150);
  }
}

}  // namespace
