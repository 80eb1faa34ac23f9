// The primitive meshes: closed, wound outward, flat-shaded, and filling the unit cube.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <tuple>

#include "engine/render/car_shapes.h"
#include "engine/render/mesh_data.h"

namespace {

using engine::Vec3;

struct Primitive {
  // Besides looking up the mesh, the name picks out the plane's zero height in the size test and
  // becomes the suffix of the test's name.
  const char* name;
  bool closed;  // every edge shared by two faces (the plane is a single sheet)
};
void PrintTo(const Primitive& p, std::ostream* os) {
  *os << p.name;
}

class Primitives : public ::testing::TestWithParam<Primitive> {
 protected:
  // ASSERT_GE needs a void function, so the index is only EXPECTed here. An unknown name still
  // cannot slip through, since buildPrimitive throws for -1.
  engine::MeshData mesh() const {
    int index = engine::primitiveIndex(GetParam().name);
    EXPECT_GE(index, 0);
    return engine::buildPrimitive(index);
  }
};

// Positions rounded to a grid, so vertices that faces share (each face has its own copies)
// compare equal.
std::tuple<long, long, long> key(Vec3 p) {
  // The grid step is 0.0001: 0.49999 and 0.50001 both become 5000, so tiny rounding differences
  // between faces do not split a shared corner.
  return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

TEST_P(Primitives, TrianglesWindAroundTheirOutwardFlatNormal) {
  engine::MeshData m = mesh();
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const auto& a = m.vertices[m.indices[i]];
    const auto& b = m.vertices[m.indices[i + 1]];
    const auto& c = m.vertices[m.indices[i + 2]];
    // The cross product follows the order of the corners, so swapping b and c would flip n.
    // Comparing n with the stored normals therefore checks winding and shading together.
    Vec3 n = engine::normalized(engine::cross(b.position - a.position, c.position - a.position));
    ASSERT_NE(n, Vec3::zero()) << "a degenerate triangle at index " << i;
    for (const auto* v : {&a, &b, &c}) {
      EXPECT_NEAR(engine::length(v->normal), 1, 1e-4);
      // A dot product of 0.999 between unit vectors allows about 2.6 degrees between the stored
      // normal and the computed one.
      EXPECT_GT(engine::dot(v->normal, n), 0.999f) << "flat shading: corner normals are the face's";
    }
    // For these shapes, convex about the origin, outward faces look away from the centre.
    Vec3 centroid = (a.position + b.position + c.position) / 3;
    // A box side at x = 0.5 gives 0.5 here, and a face whose plane passes through the origin gives
    // 0, so the bound sits just below zero to leave room for rounding.
    EXPECT_GT(engine::dot(n, centroid), -1e-5f) << "triangle " << i / 3 << " faces inward";
  }
}

TEST_P(Primitives, AreClosedSoNoGapShowsTheSkyThrough) {
  if (!GetParam().closed) GTEST_SKIP() << "a single sheet";
  engine::MeshData m = mesh();
  // Each directed edge must be matched by the reverse edge of a neighbouring face.
  std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
  for (size_t i = 0; i < m.indices.size(); i += 3)
    for (int e = 0; e < 3; ++e) {
      Vec3 from = m.vertices[m.indices[i + static_cast<size_t>(e)]].position;
      Vec3 to = m.vertices[m.indices[i + static_cast<size_t>((e + 1) % 3)]].position;
      // A triangle a-b-c adds a-b, b-c and c-a. A neighbour wound the same way round adds b-a
      // across the shared edge; a flipped one would add a-b a second time and leave it without a
      // reverse.
      ++edges[{key(from), key(to)}];
    }
  for (const auto& [edge, count] : edges) {
    auto reverse = edges.find({edge.second, edge.first});
    ASSERT_NE(reverse, edges.end()) << "an open edge";
    // Counts are compared rather than fixed at one, so an edge where several faces meet passes as
    // long as it is walked equally often each way.
    EXPECT_EQ(count, reverse->second);
  }
}

TEST_P(Primitives, FillTheUnitCubeSoScaleIsSizeInMetres) {
  engine::MeshData m = mesh();
  // The bounds start inside out, beyond the unit cube on either side, so the first vertex within
  // the cube replaces both.
  Vec3 lo{1, 1, 1}, hi{-1, -1, -1};
  for (const auto& v : m.vertices) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
  }
  EXPECT_NEAR(hi.x - lo.x, 1, 1e-4);
  EXPECT_NEAR(hi.z - lo.z, 1, 1e-4);
  // The plane is a flat sheet and has no height. For x and z, a span of 1 together with a sum of 0
  // below pins the range to -0.5..0.5; for y only the span is checked.
  EXPECT_NEAR(hi.y - lo.y, std::string(GetParam().name) == "plane" ? 0 : 1, 1e-4);
  EXPECT_NEAR(hi.x + lo.x, 0, 1e-4) << "centred";
  EXPECT_NEAR(hi.z + lo.z, 0, 1e-4) << "centred";
  for (const auto& v : m.vertices) {
    EXPECT_GE(v.uv.x, -1e-5f);
    EXPECT_LE(v.uv.x, 1 + 1e-5f);
    EXPECT_GE(v.uv.y, -1e-5f);
    EXPECT_LE(v.uv.y, 1 + 1e-5f);
  }
}

INSTANTIATE_TEST_SUITE_P(All, Primitives,
                         ::testing::Values(Primitive{"box", true}, Primitive{"plane", false},
                                           Primitive{"cylinder", true}, Primitive{"cone", true},
                                           Primitive{"sphere", true}, Primitive{"wedge", true},
                                           Primitive{"arrow", true}, Primitive{"car-rim", false}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so car-rim becomes car_rim.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The car bodies' meshes: flat faces with no slivers, inside the car's box, and the trim
// (bumpers, grille, underbody: solids each) closed, so a face wound the wrong way shows.
TEST(CarMeshes, AreFlatFacesInsideTheCarsBoxAndTheTrimIsClosed) {
  for (const engine::CarDesign& d : engine::carDesigns())
    for (auto surface :
         {engine::CarSurface::Paint, engine::CarSurface::Glass, engine::CarSurface::Trim}) {
      const std::string name = engine::carMeshName(d, surface);
      SCOPED_TRACE(name);
      const int index = engine::primitiveIndex(name);
      ASSERT_GE(index, 0);
      const engine::MeshData m = engine::buildPrimitive(index);
      ASSERT_FALSE(m.indices.empty());
      // Flatness as drawn: at the car's size in metres, where the mesh's normals are meant.
      const Vec3 size{d.width, d.height, d.length};
      // Positions are multiplied by the car's size on each axis, as its scale does when drawn, so
      // angles and areas are measured on the stretched shape.
      auto metres = [&](Vec3 p) { return Vec3{p.x * size.x, p.y * size.y, p.z * size.z}; };
      for (size_t i = 0; i < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        const Vec3 n = engine::cross(metres(b.position) - metres(a.position),
                                     metres(c.position) - metres(a.position));
        // The unnormalized cross product is twice the triangle's area, so this limit rejects
        // anything under half a square millimetre.
        ASSERT_GT(engine::length(n), 1e-6f) << "a sliver at index " << i;
        for (const auto* v : {&a, &b, &c}) {
          // Under uneven scaling normals are divided by the size where positions are multiplied.
          // With a size of 2 in x and 4 in z, a face with normal (1, 0, 1) ends up facing along
          // (1/2, 0, 1/4); multiplying would tilt it the wrong way.
          const Vec3 drawn = engine::normalized(
              {v->normal.x / size.x, v->normal.y / size.y, v->normal.z / size.z});
          EXPECT_GT(engine::dot(drawn, engine::normalized(n)), 0.998f) << "index " << i;
          for (float coordinate : {v->position.x, v->position.y, v->position.z})
            EXPECT_LE(std::fabs(coordinate), 0.5f + 1e-4f);
        }
      }
      // Paint and glass are done after the triangle checks; only the trim goes on to have its
      // edges matched.
      if (surface != engine::CarSurface::Trim) continue;
      // Edges are keyed in the mesh's own units, not metres, which keeps the same rounding grid as
      // for the primitives.
      std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
      for (size_t i = 0; i < m.indices.size(); i += 3)
        for (int e = 0; e < 3; ++e)
          ++edges[{key(m.vertices[m.indices[i + static_cast<size_t>(e)]].position),
                   key(m.vertices[m.indices[i + static_cast<size_t>((e + 1) % 3)]].position)}];
      for (const auto& [edge, count] : edges) {
        auto reverse = edges.find({edge.second, edge.first});
        ASSERT_NE(reverse, edges.end()) << "an open or wrongly wound edge";
        EXPECT_EQ(count, reverse->second);
      }
    }
}

TEST(PrimitiveMeshes, TheListCoversEveryPrimitiveAndUnknownNamesAreNotPrimitives) {
  const auto& names = engine::primitiveNames();
  // The seven shapes, then three meshes for each car body and the wheels' rim.
  ASSERT_EQ(names.size(), 7u + 3 * engine::carDesigns().size() + 1);
  EXPECT_EQ(names.back(), engine::kWheelRimMesh);
  EXPECT_EQ(names[6], "arrow");
  EXPECT_EQ(names[7], engine::carMeshName(engine::carDesigns()[0], engine::CarSurface::Paint));
  EXPECT_EQ(engine::primitiveIndex("tree"), -1);
  EXPECT_EQ(engine::primitiveIndex(""), -1);
  // The size is the first index past the end. As -1 throws too, a failed name lookup passed
  // straight on cannot yield some other mesh.
  EXPECT_THROW(engine::buildPrimitive(static_cast<int>(names.size())), std::out_of_range);
  EXPECT_THROW(engine::buildPrimitive(-1), std::out_of_range);
}

TEST(PrimitiveMeshes, ThePlaneFacesUpAndTheWedgeRampClimbsTowardsForward) {
  engine::MeshData plane = engine::buildPrimitive(engine::primitiveIndex("plane"));
  for (const auto& v : plane.vertices) EXPECT_EQ(v.normal, Vec3::up());
  engine::MeshData wedge = engine::buildPrimitive(engine::primitiveIndex("wedge"));
  bool slope = false;
  for (const auto& v : wedge.vertices)
    if (v.normal.y > 0.1f) {
      slope = true;
      EXPECT_LT(v.normal.z, 0) << "the slope faces up and back towards -Z";
    }
  EXPECT_TRUE(slope);
}

}  // namespace
