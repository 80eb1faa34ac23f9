// Materials and the renderer component, headless-capable: the values live here and the
// OpenGL renderer (when there is a window) reads them each frame.
//
// A material is shared by every renderer that names it (MaterialLibrary); a renderer's own
// copy, made on the first call to MeshRenderer::material(), changes that renderer alone.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace engine {

struct Material {
  std::string name;
  Color baseColor{1, 1, 1, 1};
  // A procedural texture by name ("asphalt", "bay-lines", "grass", "kerb", ...); empty for
  // plain colour. Textures repeat, so any offset is valid.
  std::string texture;
  Vec2 mainTextureScale{1, 1};
  Vec2 mainTextureOffset{0, 0};
};

// The shared materials of one World, by name. An unknown name yields a plain white material
// under that name, so a scene can name materials the library does not define yet.
class MaterialLibrary : public WorldSystem {
 public:
  Material& get(const std::string& name);
  void define(Material m) { materials_[m.name] = std::make_shared<Material>(std::move(m)); }
  std::shared_ptr<Material> shared(const std::string& name);
  // The library of `world`, added on first use.
  static MaterialLibrary& of(World& world);

 private:
  std::map<std::string, std::shared_ptr<Material>> materials_;
};

class MeshRenderer : public Component {
 public:
  // A primitive ("box", "plane", "cylinder", "cone", "sphere", "wedge") or a model name.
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
