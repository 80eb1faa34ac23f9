// Markings painted on the ground for one frame, such as a car's guide lines: flat coloured
// triangles in world space that gameplay code adds during the frame and the renderer draws over
// the ground (after the opaque scene, depth-tested, so a car or a wall in front hides them, and
// unlit, so they read the same in sun and shadow). Where something hides them they still show
// faintly, at `hiddenOpacity` of their alpha: the camera behind a car sees the lines ahead of it
// through its roof. The list is emptied when the next frame
// starts, unless the world is suspended: a redraw of a suspended world (under an ad, for a
// screenshot) shows the scene as it was, markings included. Unlike DebugLines, the player
// sees them.
#pragma once

#include <span>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

struct MarkingVertex {
  Vec3 position;  // world, metres
  Color color;    // alpha below 1 blends with the ground
};

class GroundMarkings : public WorldSystem {
 public:
  // One triangle; any winding (markings have no back face).
  void addTriangle(MarkingVertex a, MarkingVertex b, MarkingVertex c) {
    vertices_.insert(vertices_.end(), {a, b, c});
  }
  // A quad a-b-c-d, in order round its edge.
  void addQuad(MarkingVertex a, MarkingVertex b, MarkingVertex c, MarkingVertex d) {
    addTriangle(a, b, c);
    addTriangle(a, c, d);
  }
  // Room for `count` more vertices (three a triangle) at the end of the list, for the caller
  // to fill in at once; valid until the next vertex is added.
  std::span<MarkingVertex> addVertices(size_t count) {
    const size_t old = vertices_.size();
    vertices_.resize(old + count);
    return {vertices_.data() + old, count};
  }
  // Triangles already laid out, three vertices each (size a multiple of 3).
  void addTriangles(std::span<const MarkingVertex> vertices) {
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  }
  float hiddenOpacity = 0.3f;  // 0..1

  // Three vertices per triangle.
  const std::vector<MarkingVertex>& vertices() const { return vertices_; }
  void frameStarted(World& world) override {
    if (!world.suspended()) vertices_.clear();
  }
  // The ground markings of `world`, added on first use.
  static GroundMarkings& of(World& world);

 private:
  std::vector<MarkingVertex> vertices_;
};

}  // namespace engine
