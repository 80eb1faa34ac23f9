// The frame's draw list: what the renderer draws this frame, worked out from a World without a
// GL call, so it can be built and checked without a context. Renderer::render builds it and
// then submits it; the shadow, opaque and transparent passes are each a list of batches over
// one array of instances, uploaded once.
//
// What goes in: every shown MeshRenderer under shown objects (a model adds one item per part),
// each at the pose it is drawn at (World::motion(): what physics moves, between its last steps),
// the shown Camera of highest depth (ties: the first in scene order) and the first shown Sun.
// The camera pass keeps what its frustum may see; the shadow pass what casts a shadow (not
// planes, not see-through materials) inside the square the shadow map covers. The world's
// GroundMarkings go in as they are (they are few, and drawn whether or not the frustum sees
// them).
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace engine {

class Camera;
class GameObject;
class Log;
struct Material;
class MeshRenderer;
class Sun;
class World;

// One drawn copy of a mesh, as the surface and shadow shaders read it per instance.
struct DrawInstance {
  float model[16];
  float color[4];
  float uv[4];      // scale xy, offset zw
  float params[4];  // specular, emission, world-space uv, texture layer (-1: none)
};
static_assert(sizeof(DrawInstance) == 28 * sizeof(float));

// A run of instances of one mesh drawn with one call.
struct DrawBatch {
  int primitive = 0;      // primitiveIndex() of the mesh
  bool mirrored = false;  // the model matrices flip handedness, so front faces wind the other way
  size_t first = 0;       // into DrawList::instances
  size_t count = 0;
};

// What the draw list is built for.
struct DrawTarget {
  int width = 1, height = 1;  // the window's drawable, pixels (its aspect is the lens's)
  int shadowMapSize = 2048;   // texels on a side
  bool shadowMap = true;      // false when the shadow map cannot be made: no shadow pass
};

struct DrawList {
  bool hasCamera = false;  // without one only `skyColor` is shown
  Color skyColor;          // the horizon: clear colour and fog colour
  Color skyTopColor;
  Mat4 viewProj = Mat4::identity();
  Vec3 eye;
  // Light: the sun's colour times its intensity, travelling along `sunDirection`.
  Vec3 sunDirection;
  Color sunColor, ambientSky, ambientGround;
  float shadowStrength = 0;  // 0 when nothing is drawn into the shadow map
  Mat4 lightViewProj = Mat4::identity();
  Mat4 shadowMatrix = Mat4::identity();  // world to shadow-map texture coordinates and depth
  float shadowTexelMetres = 0;           // one shadow-map texel, metres in the sun's frame
  float fogStart = 0, fogScale = 0;      // fog = (distance - start) * scale; scale 0: no fog

  std::vector<DrawInstance> instances;
  // By mesh, near ones first within a batch; shadow casters by mesh; see-through surfaces one
  // at a time, far to near.
  std::vector<DrawBatch> shadowPass, opaquePass, transparentPass;
  // The ground markings, x y z r g b a per vertex and three vertices a triangle, drawn unlit
  // after the opaque pass and the sky: the first `groundMarkingVertices` as they are where
  // nothing stands in front of them, then (unless their hidden opacity is 0) the same ones
  // again at that opacity, for where something does.
  std::vector<float> groundMarkings;
  size_t groundMarkingVertices = 0;

  bool shadows() const { return !shadowPass.empty(); }
};

// Builds draw lists, keeping its scratch between frames. It warns once (through `log`) about
// each mesh or texture name it does not know.
class DrawListBuilder {
 public:
  explicit DrawListBuilder(Log& log) : log_(log) {}
  void build(World& world, const DrawTarget& target, DrawList& out);

 private:
  struct Item {
    Mat4 model;
    const Material* material;
    int primitive;
    bool castsShadow;
  };
  void collect(World& world, GameObject& o, const Mat4& parent, Camera*& camera, Sun*& sun);
  void addRenderer(World& world, MeshRenderer& r, const Mat4& model);
  void addGroundMarkings(World& world, DrawList& out);
  void warnOnce(const std::string& text);

  Log& log_;
  std::set<std::string> warned_;
  std::vector<Item> items_;
  std::vector<std::vector<DrawInstance>> opaqueGroups_, shadowGroups_;  // by primitive*2+mirrored
  struct Transparent {
    float distance;
    int group;
    DrawInstance instance;
  };
  std::vector<Transparent> transparent_;
};

}  // namespace engine
