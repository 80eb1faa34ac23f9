// Markings painted on the ground for one frame, such as a car's guide lines: flat coloured
// triangles, in world space or laid out in a frame on the ground, that gameplay code adds
// during the frame and the renderer draws over the ground (after the opaque scene,
// depth-tested, so a car or a wall in front hides them, and unlit, so they read the same in sun
// and shadow). Where something hides them they still show faintly, at `hiddenOpacity` of their
// alpha: the camera behind a car sees the lines ahead of it through its roof. The list is
// emptied when the next frame starts, unless the world is suspended: a redraw of a suspended
// world (under an ad, for a screenshot) shows the scene as it was, markings included. Unlike
// DebugLines, the player sees them.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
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

// A flat place on the ground to lay markings out in, such as the ground under a car: x to its
// right and y towards its front, metres from `origin`, on the ground at world height `height`
// plus `lift`.
struct MarkingFrame {
  Vec3 origin;         // world, metres
  Vec2 forward{0, 1};  // unit, the world's (x, z) of the frame's front
  float height = 0;    // world y of the ground, metres
  float lift = 0;      // metres above it
  Vec3 toWorld(Vec2 ground) const {
    return {origin.x + forward.y * ground.x + forward.x * ground.y, height + lift,
            origin.z - forward.x * ground.x + forward.y * ground.y};
  }
};

// A vertex of a marking laid out in a MarkingFrame.
struct FlatMarkingVertex {
  Vec2 ground;  // in the frame, metres
  Color color;
};

// A quad of one colour laid out in a MarkingFrame, its corners a-b-c-d in order round its edge;
// drawn as the triangles a-b-c and a-c-d.
struct FlatMarkingQuad {
  std::array<Vec2, 4> corners;  // in the frame, metres
  Color color;
};

class GroundMarkings : public WorldSystem {
 public:
  // One triangle; any winding (markings have no back face).
  void addTriangle(MarkingVertex a, MarkingVertex b, MarkingVertex c) {
    addTriangles(std::initializer_list<MarkingVertex>{a, b, c});
  }
  // A quad a-b-c-d, in order round its edge.
  void addQuad(MarkingVertex a, MarkingVertex b, MarkingVertex c, MarkingVertex d) {
    addTriangles(std::initializer_list<MarkingVertex>{a, b, c, a, c, d});
  }
  // Triangles already laid out, three vertices each (size a multiple of 3).
  void addTriangles(std::span<const MarkingVertex> vertices);
  // Triangles laid out in `frame`, three vertices each: taken as they are and placed in the
  // world only when the frame is drawn, so a marking that keeps its shape while its frame
  // moves (a car's guide lines) is laid out once.
  void addTriangles(const MarkingFrame& frame, std::span<const FlatMarkingVertex> vertices);
  // Quads laid out in `frame`, without a copy: the list is shared until the markings are
  // emptied, and must not change while shared (a caller that would change it while
  // `use_count() > 1` makes a new one).
  void addQuads(const MarkingFrame& frame,
                std::shared_ptr<const std::vector<FlatMarkingQuad>> quads);
  float hiddenOpacity = 0.3f;  // 0..1

  // Every vertex added this frame, in the world and in the order added, three per triangle.
  template <typename Fn>  // fn(Vec3 position, Color color)
  void forEachVertex(Fn fn) const {
    for (const Run& r : runs_) {
      if (r.quads) {
        for (const FlatMarkingQuad& q : *r.quads)
          for (size_t i : {0, 1, 2, 0, 2, 3}) fn(r.frame.toWorld(q.corners[i]), q.color);
      } else if (r.flat) {
        for (size_t i = r.first; i < r.first + r.count; ++i)
          fn(r.frame.toWorld(flat_[i].ground), flat_[i].color);
      } else {
        for (size_t i = r.first; i < r.first + r.count; ++i)
          fn(world_[i].position, world_[i].color);
      }
    }
  }
  size_t vertexCount() const { return count_; }
  // The same as a list (for checks; the renderer goes through forEachVertex).
  const std::vector<MarkingVertex>& vertices() const;

  void frameStarted(World& world) override {
    if (!world.suspended()) clear();
  }
  // The ground markings of `world`, added on first use.
  static GroundMarkings& of(World& world);

 private:
  void clear();
  // A stretch of the vertices in the order added: world ones, ones laid out in a frame, or a
  // shared list of quads laid out in a frame.
  struct Run {
    bool flat = false;
    MarkingFrame frame;
    size_t first = 0, count = 0;                                // in world_ or flat_
    std::shared_ptr<const std::vector<FlatMarkingQuad>> quads;  // instead of flat_
  };
  std::vector<Run> runs_;
  std::vector<MarkingVertex> world_;
  std::vector<FlatMarkingVertex> flat_;
  size_t count_ = 0;
  mutable std::vector<MarkingVertex> listed_;
  mutable bool listedKnown_ = true;
};

}  // namespace engine
