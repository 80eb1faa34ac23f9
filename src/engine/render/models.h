// Models: small fixed compositions of primitives that a MeshRenderer can name as its mesh, for
// scenery a level places many times (trees, traffic cones, lamp posts). No GL here.
//
// A model stands on its origin (y = 0 is its foot) and has its real size in metres at scale 1:
//   "tree"          5 m: a trunk and two tiers of leaves
//   "pine"          7 m: a trunk and three narrowing cones
//   "bush"          1 m tall, 1.6 m across
//   "traffic-cone"  0.7 m, orange with a white band, on a square foot
//   "lamp-post"     5 m pole with a lit head reaching towards +Z
//   "bollard"       0.9 m post with a reflective band
//   "barrier"       2 m wide striped board on two posts, 1.1 m tall, facing +Z
//   "planter"       1.6 x 0.8 m concrete trough, 0.6 m tall, with shrubs in it
//   "container"     a shipping container, 6.1 m along X, 2.4 m across, 2.6 m tall, doors at +X
//   "bench"         1.8 m wooden bench along X, its back at -Z
//   "pallets"       a pallet with a wrapped load, 1.2 x 1 m, 1.1 m tall
//   "guide-arrow"   2 m arrow pointing along +Z, its nose rising 40 degrees: flat, with an
//                   upright fin through it, so it reads as an arrow from above, behind and
//                   the sides; its centre is 0.9747 m above its foot
// A part names its own material ("tree-leaves", ...; data/materials.json defines them) or none,
// in which case it takes the renderer's material.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct ModelPart {
  int primitive;         // index into primitiveNames()
  std::string material;  // empty: the renderer's own material
  Vec3 position;         // metres, from the model's origin
  Quat rotation;
  Vec3 scale{1, 1, 1};
};

struct Model {
  std::string name;
  std::vector<ModelPart> parts;
};

const std::vector<Model>& models();
// The model named `name`, or nullptr.
const Model* findModel(std::string_view name);

}  // namespace engine
