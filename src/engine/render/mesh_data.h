// The primitive meshes, built on the CPU (no GL here, so tests and tools can inspect them).
//
// Every primitive fits the unit cube centred on the origin, so an object's scale is its size
// in metres (axes as in docs/conventions.md: +Y up, +Z forward):
//   "box"       1 m cube.
//   "plane"     1 m x 1 m square in XZ facing +Y (one-sided: seen from above only).
//   "cylinder"  1 m across, 1 m tall along Y, 16 flat sides.
//   "cone"      base 1 m across at y = -0.5, apex at y = +0.5, 16 flat sides.
//   "sphere"    1 m across, 12 x 8 flat facets.
//   "wedge"     the box cut on its diagonal: full bottom face and full back face (+Z), a slope
//               rising from the bottom front edge to the top back edge (a ramp climbing +Z).
//   "arrow"     a flat arrow pointing towards +Z, 1 m thick along Y: a shaft 0.4 m wide over
//               the back half (z -0.5..0), a head 1 m wide at its base narrowing to the tip at
//               z = +0.5.
// After them come the car bodies' meshes, "car-DESIGN-paint", "-glass" and "-trim" for each
// design of car_shapes.h: each in its car's box mapped to the unit cube, so the three of one
// car, scaled alike, fit together; and "car-rim", a wheel rim's two faces.
//
// Faces are flat-shaded (each face has its own vertices and normal), which gives the faceted
// low-poly look. Triangles wind so that the cross product (b - a) x (c - a) points along the
// outward normal. UVs run 0..1 across each face (a box face, a side quad of the cylinder gets
// its slice of 0..1 around the circumference).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // three per triangle
};

// Builds a flat-shaded mesh face by face, each face with its own vertices and normal.
class MeshBuilder {
 public:
  // A flat polygon (3 or more corners in order around it, convex) with its own vertices. The
  // corners may come in either order: they are turned so the face winds around `outward`.
  void face(std::vector<Vec3> corners, std::vector<Vec2> uvs, Vec3 outward);
  // For a shape that is convex around the origin: the outward side is away from the centre.
  void convexFace(std::vector<Vec3> corners, std::vector<Vec2> uvs);
  MeshData take() { return std::move(mesh_); }

 private:
  MeshData mesh_;
};

// The primitive names above, in a fixed order (the renderer's mesh ids follow it).
const std::vector<std::string>& primitiveNames();
// The index of `name` in primitiveNames(), or -1.
int primitiveIndex(std::string_view name);
// The mesh of primitive `index` (0 .. primitiveNames().size() - 1).
MeshData buildPrimitive(int index);

}  // namespace engine
