// The frame's draw list, built without a GL context: what the camera and the shadow map get,
// in which batches and in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/render/draw_list.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/ground_markings.h"
#include "engine/render/material.h"
#include "engine/render/mesh_data.h"
#include "engine/render/sun.h"
#include "support/test_world.h"

namespace {

using engine::DrawBatch;
using engine::DrawList;
using engine::Vec3;

// A camera at the origin looking along +Z under a sun; each object is a renderer named by
// what it tests.
constexpr const char* kScene = R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera", "fogStart": 10, "fogEnd": 30}]},
  {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Sun"}]},
  {"name": "NearBox", "position": [0, 0, 5],
   "components": [{"type": "MeshRenderer", "mesh": "box"}]},
  {"name": "FarBox", "position": [0, 0, 40],
   "components": [{"type": "MeshRenderer", "mesh": "box"}]},
  {"name": "MirroredBox", "position": [2, 0, 8], "scale": [-1, 1, 1],
   "components": [{"type": "MeshRenderer", "mesh": "box"}]},
  {"name": "BehindBox", "position": [0, 0, -6],
   "components": [{"type": "MeshRenderer", "mesh": "box"}]},
  {"name": "Ground", "scale": [20, 1, 20],
   "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "asphalt"}]},
  {"name": "NearGlass", "position": [0, 0, 3],
   "components": [{"type": "MeshRenderer", "mesh": "box", "material": "see-through"}]},
  {"name": "FarGlass", "position": [1, 0, 12],
   "components": [{"type": "MeshRenderer", "mesh": "box", "material": "see-through"}]},
  {"name": "Hidden", "active": false, "position": [0, 0, 6],
   "components": [{"type": "MeshRenderer", "mesh": "sphere"}]},
  {"name": "Invisible", "position": [0, 0, 6],
   "components": [{"type": "MeshRenderer", "mesh": "sphere", "visible": false}]},
  {"name": "Far", "position": [0, 0, 5000],
   "components": [{"type": "MeshRenderer", "mesh": "cone"}]}
]})";

float zOf(const engine::DrawInstance& i) {
  return i.model[14];
}

class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Material glass;
    glass.name = "see-through";
    glass.baseColor = {0.5f, 0.8f, 0.6f, 0.4f};
    engine::MaterialLibrary::of(t.world()).define(glass);
    t.loadSceneText("frame", kScene);
  }
  const DrawList& build(engine::DrawTarget target = {1280, 720, 1024, true}) {
    builder.build(t.world(), target, list);
    return list;
  }
  // The batch of `pass` for primitive `name`, mirrored or not; nullptr when there is none.
  static const DrawBatch* batchOf(const std::vector<DrawBatch>& pass, const char* name,
                                  bool mirrored = false) {
    for (const DrawBatch& b : pass)
      if (b.primitive == engine::primitiveIndex(name) && b.mirrored == mirrored) return &b;
    return nullptr;
  }
  size_t drawn(const std::vector<DrawBatch>& pass) const {
    size_t n = 0;
    for (const DrawBatch& b : pass) n += b.count;
    return n;
  }

  testing_support::TestWorld t;
  engine::DrawListBuilder builder{t.log()};
  DrawList list;
};

TEST_F(Frame, TheCameraPassKeepsWhatItsFrustumSeesNearestFirstAndBatchedByMesh) {
  const DrawList& l = build();
  ASSERT_TRUE(l.hasCamera);
  // Near, far; the mirrored box in its own batch; the ground; nothing behind, hidden, invisible
  // or beyond the far clip.
  const DrawBatch* boxes = batchOf(l.opaquePass, "box");
  ASSERT_NE(boxes, nullptr);
  ASSERT_EQ(boxes->count, 2u);
  EXPECT_FLOAT_EQ(zOf(l.instances[boxes->first]), 5);
  EXPECT_FLOAT_EQ(zOf(l.instances[boxes->first + 1]), 40);
  const DrawBatch* mirrored = batchOf(l.opaquePass, "box", true);
  ASSERT_NE(mirrored, nullptr);
  EXPECT_EQ(mirrored->count, 1u);
  EXPECT_EQ(batchOf(l.opaquePass, "sphere"), nullptr);
  EXPECT_EQ(batchOf(l.opaquePass, "cone"), nullptr);
  ASSERT_NE(batchOf(l.opaquePass, "plane"), nullptr);
  EXPECT_EQ(drawn(l.opaquePass), 4u);
  EXPECT_EQ(l.opaquePass.size(), 3u) << "one call per mesh and winding";
}

TEST_F(Frame, SeeThroughSurfacesComeLastOneAtATimeFarthestFirst) {
  const DrawList& l = build();
  ASSERT_EQ(l.transparentPass.size(), 2u);
  EXPECT_FLOAT_EQ(zOf(l.instances[l.transparentPass[0].first]), 12);
  EXPECT_FLOAT_EQ(zOf(l.instances[l.transparentPass[1].first]), 3);
  for (const DrawBatch& b : l.transparentPass) EXPECT_EQ(b.count, 1u);
}

TEST_F(Frame, TheShadowPassTakesSolidCastersNearTheViewEvenOutOfSight) {
  const DrawList& l = build();
  ASSERT_TRUE(l.shadows());
  EXPECT_GT(l.shadowStrength, 0);
  // The box behind the camera casts a shadow into view; the ground and the glass cast none.
  const DrawBatch* boxes = batchOf(l.shadowPass, "box");
  ASSERT_NE(boxes, nullptr);
  std::vector<float> z;
  for (size_t i = 0; i < boxes->count; ++i) z.push_back(zOf(l.instances[boxes->first + i]));
  std::sort(z.begin(), z.end());
  EXPECT_EQ(z, (std::vector<float>{-6, 5, 40}));
  EXPECT_NE(batchOf(l.shadowPass, "box", true), nullptr);
  EXPECT_EQ(batchOf(l.shadowPass, "plane"), nullptr);
  EXPECT_EQ(drawn(l.shadowPass), 4u);
}

TEST_F(Frame, EveryBatchPointsInsideTheOneInstanceArray) {
  const DrawList& l = build();
  size_t total = 0;
  for (const auto* pass : {&l.shadowPass, &l.opaquePass, &l.transparentPass})
    for (const DrawBatch& b : *pass) {
      EXPECT_LE(b.first + b.count, l.instances.size());
      total += b.count;
    }
  EXPECT_EQ(total, l.instances.size());
}

TEST_F(Frame, NoShadowPassWithoutAShadowMapOrWithTheSunsShadowsOff) {
  EXPECT_FALSE(build({1280, 720, 1024, false}).shadows());
  EXPECT_EQ(list.shadowStrength, 0);
  t.object("Sun").component<engine::Sun>().shadows = false;
  EXPECT_FALSE(build().shadows());
}

TEST_F(Frame, TheLensFollowsTheTargetsAspectAndTheCamerasFog) {
  const DrawList& wide = build({1280, 720, 1024, true});
  const float wideX = wide.viewProj.at(0, 0);
  const DrawList& square = build({720, 720, 1024, true});
  EXPECT_NEAR(square.viewProj.at(0, 0) / wideX, 1280.0f / 720.0f, 1e-4f);
  EXPECT_FLOAT_EQ(list.fogStart, 10);
  EXPECT_FLOAT_EQ(list.fogScale, 1.0f / 20);
}

TEST_F(Frame, WithoutACameraOnlyTheSkyIsShownAndEarlierFramesLeaveNothingBehind) {
  build();
  t.object("Camera").setActive(false);
  const DrawList& l = build();
  EXPECT_FALSE(l.hasCamera);
  EXPECT_TRUE(l.instances.empty());
  EXPECT_TRUE(l.opaquePass.empty() && l.shadowPass.empty() && l.transparentPass.empty());
}

TEST_F(Frame, AnUnknownMeshIsWarnedAboutOnceAndLeftOut) {
  auto& r = t.object("NearBox").component<engine::MeshRenderer>();
  r.mesh = "teapot";
  engine::CaptureSink seen(t.log());
  build();
  build();
  EXPECT_EQ(seen.count("MeshRenderer on 'NearBox': no mesh or model named 'teapot'"), 1);
  EXPECT_EQ(batchOf(list.opaquePass, "box")->count, 1u);
}

TEST_F(Frame, GroundMarkingsComeAsTheyAreThenAgainAtTheirHiddenOpacity) {
  auto& markings = engine::GroundMarkings::of(t.world());
  markings.hiddenOpacity = 0.25f;
  const engine::Color green{0.1f, 0.9f, 0.2f, 0.8f};
  // Two triangles ahead of the camera and one behind it: markings are not culled.
  markings.addQuad({{-1, 0, 4}, green}, {{1, 0, 4}, green}, {{1, 0, 6}, green},
                   {{-1, 0, 6}, green});
  markings.addTriangle({{0, 0, -3}, green}, {{1, 0, -3}, green}, {{0, 0, -4}, green});
  const DrawList& l = build();
  ASSERT_EQ(l.groundMarkingVertices, 9u);
  ASSERT_EQ(l.groundMarkings.size(), 2u * 9 * 7) << "x y z r g b a, shown and hidden copies";
  for (size_t v = 0; v < 9; ++v) {
    const float* shown = &l.groundMarkings[v * 7];
    const float* hidden = &l.groundMarkings[(9 + v) * 7];
    const engine::MarkingVertex& m = markings.vertices()[v];
    EXPECT_FLOAT_EQ(shown[0], m.position.x);
    EXPECT_FLOAT_EQ(shown[1], m.position.y);
    EXPECT_FLOAT_EQ(shown[2], m.position.z);
    EXPECT_FLOAT_EQ(shown[4], green.g);
    EXPECT_FLOAT_EQ(shown[6], green.a);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(hidden[i], shown[i]);
    EXPECT_FLOAT_EQ(hidden[6], green.a * 0.25f);
  }
  // They take no part in the mesh passes.
  EXPECT_EQ(drawn(l.opaquePass), 4u);
  EXPECT_EQ(l.transparentPass.size(), 2u);
}

// Markings laid out in a frame on the ground are placed in the world where they are listed and
// copied for drawing, in the order added among world ones, even after the list was read.
TEST_F(Frame, GroundMarkingsLaidOutInAFrameArePlacedByItInTheOrderAdded) {
  auto& markings = engine::GroundMarkings::of(t.world());
  markings.hiddenOpacity = 0.5f;
  const engine::Color red{1, 0, 0, 1}, blue{0, 0, 1, 0.5f};
  markings.addTriangle({{0, 0, 4}, red}, {{1, 0, 4}, red}, {{0, 0, 5}, red});
  ASSERT_EQ(markings.vertices().size(), 3u);
  // A frame 10 m along +X, 2 m up, facing +X: its right is the world's -Z.
  const engine::MarkingFrame frame{{10, 5, 0}, {1, 0}, 2, 0.25f};
  const engine::FlatMarkingVertex flat[3] = {{{0, 0}, blue}, {{1, 0}, blue}, {{0, 3}, blue}};
  markings.addTriangles(frame, flat);
  markings.addTriangle({{0, 0, 6}, red}, {{1, 0, 6}, red}, {{0, 0, 7}, red});
  // A list of quads shared rather than copied, in the same frame turned to face -Z, so its
  // right is -X: each quad a-b-c-d is drawn as a-b-c and a-c-d.
  auto shared = std::make_shared<std::vector<engine::FlatMarkingQuad>>(
      1, engine::FlatMarkingQuad{{{{0, 0}, {1, 0}, {1, 3}, {0, 3}}}, blue});
  markings.addQuads(engine::MarkingFrame{{10, 5, 0}, {0, -1}, 2, 0.25f}, shared);
  const std::vector<engine::MarkingVertex>& v = markings.vertices();
  ASSERT_EQ(v.size(), 15u);
  EXPECT_EQ(v[3].position, (Vec3{10, 2.25f, 0}));
  EXPECT_EQ(v[4].position, (Vec3{10, 2.25f, -1})) << "1 m to the frame's right";
  EXPECT_EQ(v[5].position, (Vec3{13, 2.25f, 0})) << "3 m ahead of it";
  EXPECT_EQ(v[4].color, blue);
  EXPECT_EQ(v[6].position, (Vec3{0, 0, 6}));
  const Vec3 quad[6] = {{10, 2.25f, 0}, {9, 2.25f, 0},  {9, 2.25f, -3},
                        {10, 2.25f, 0}, {9, 2.25f, -3}, {10, 2.25f, -3}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(v[9 + i].position, quad[i]) << "quad vertex " << i;
    EXPECT_EQ(v[9 + i].color, blue) << "quad vertex " << i;
  }
  const DrawList& l = build();
  ASSERT_EQ(l.groundMarkingVertices, 15u);
  ASSERT_EQ(l.groundMarkings.size(), 2u * 15 * 7);
  for (size_t i = 0; i < 15; ++i) {
    const float* shown = &l.groundMarkings[i * 7];
    EXPECT_EQ(Vec3(shown[0], shown[1], shown[2]), v[i].position) << "vertex " << i;
    EXPECT_EQ(shown[6], v[i].color.a) << "vertex " << i;
    EXPECT_EQ(l.groundMarkings[(15 + i) * 7 + 6], v[i].color.a * 0.5f) << "vertex " << i;
  }
  t.frames(1);
  EXPECT_TRUE(markings.vertices().empty());
  EXPECT_EQ(markings.vertexCount(), 0u);
  // Emptied, the markings hold the shared list no longer: its owner may lay it out again in place.
  EXPECT_EQ(shared.use_count(), 1);
}

TEST_F(Frame, GroundMarkingsWithoutAHiddenOpacityComeOnceAndLastFramesAreGone) {
  auto& markings = engine::GroundMarkings::of(t.world());
  markings.hiddenOpacity = 0;
  const engine::Color red{1, 0, 0, 1};
  markings.addTriangle({{0, 0, 4}, red}, {{1, 0, 4}, red}, {{0, 0, 5}, red});
  build();
  EXPECT_EQ(list.groundMarkingVertices, 3u);
  EXPECT_EQ(list.groundMarkings.size(), 3u * 7);
  // A new frame empties the markings; the list built after it has none.
  t.frames(1);
  EXPECT_TRUE(markings.vertices().empty());
  build();
  EXPECT_EQ(list.groundMarkingVertices, 0u);
  EXPECT_TRUE(list.groundMarkings.empty());
  // Nor without a camera.
  markings.addTriangle({{0, 0, 4}, red}, {{1, 0, 4}, red}, {{0, 0, 5}, red});
  t.object("Camera").setActive(false);
  build();
  EXPECT_EQ(list.groundMarkingVertices, 0u);
  EXPECT_TRUE(list.groundMarkings.empty());
}

}  // namespace
