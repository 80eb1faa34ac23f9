// Materials and the renderer component, headless-capable: the values live here and the
// OpenGL renderer (when there is a window) reads them each frame.
//
// A material is shared by every renderer that names it (MaterialLibrary); a renderer's own
// copy, made on the first call to MeshRenderer::material(), changes that renderer alone.
// The shared definitions come from data/materials.json (material_file.h).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace engine {

struct Material {
  std::string name;
  // Multiplies the texture; an alpha below 1 draws the surface see-through (after the opaque
  // ones, without shadows of its own).
  Color baseColor{1, 1, 1, 1};
  // A procedural texture by name ("asphalt", "bay-lines", "grass", "kerb", ...; the list is in
  // texture_data.h); empty for plain colour. Textures repeat, so any offset is valid.
  std::string texture;
  // Texture coordinates are uv * mainTextureScale + mainTextureOffset, in tiles.
  Vec2 mainTextureScale{1, 1};
  Vec2 mainTextureOffset{0, 0};
  // false: uv runs 0..1 across each face of the mesh (a painted bay, a sign).
  // true: uv is the surface's position in metres along the object's own axes, projected along
  // the face's main axis, so ground, kerbs and walls keep one texture density whatever their
  // size and turn with the object (scale 0.25 = a tile per 4 m).
  bool worldSpaceUV = false;
  float specular = 0;  // 0..1, strength of the sun's highlight (car paint, glass)
  float emission = 0;  // 0..1, 1 shows the base colour unlit (lamps, lit signs)
};

// The shared materials of one World, by name. An unknown name yields a plain white material
// under that name, so a scene can name materials the library does not define yet.
class MaterialLibrary : public WorldSystem {
 public:
  Material& get(const std::string& name);
  // Defines (or replaces) the material m.name. Renderers that already took the old definition
  // keep it, so define materials before the scenes that use them are built.
  void define(Material m);
  // Whether `name` was defined (a name only looked up is plain white and not defined).
  bool defines(const std::string& name) const { return defined_.count(name) != 0; }
  std::shared_ptr<Material> shared(const std::string& name);
  // The library of `world`, added on first use.
  static MaterialLibrary& of(World& world);

 private:
  std::map<std::string, std::shared_ptr<Material>> materials_;
  std::set<std::string> defined_;
};

// The names MeshRenderer::mesh takes: the primitives (engine/render/mesh_data.h) and the
// models (engine/render/models.h).
std::vector<std::string> meshNames();

class MeshRenderer : public Component {
 public:
  // A primitive ("box", "plane", "cylinder", "cone", "sphere", "wedge"; mesh_data.h gives
  // their sizes) or a model name (models.h: "tree", "traffic-cone", ...).
  std::string mesh = "box";
  std::string materialName = "default";
  bool castShadows = true;
  bool visible = true;

  // The shared material (changing it changes every renderer that uses it).
  Material& sharedMaterial();
  // This renderer's own copy of its material, made on first use.
  Material& material();
  bool hasOwnMaterial() const { return own_ != nullptr; }
  // What gets drawn: the own copy if there is one, else the shared material.
  const Material& drawnMaterial();
  static void reflect(ClassBuilder<MeshRenderer>& c);

 private:
  std::shared_ptr<Material> shared_;
  std::unique_ptr<Material> own_;
};

}  // namespace engine
