/*
 * Resolves material names to shared Material objects and lets a renderer split off a copy of its
 * own. A renderer looks its name up in the world's library when it first needs the shared material
 * and keeps the pointer. A lookup creates what it does not find, so it has no failing result.
 */
#include "engine/render/material.h"

#include "engine/render/mesh_data.h"
#include "engine/render/models.h"

namespace engine {

std::vector<std::string> meshNames() {
  std::vector<std::string> names = primitiveNames();
  for (const Model& m : models()) names.push_back(m.name);
  return names;
}

std::shared_ptr<Material> MaterialLibrary::shared(const std::string& name) {
  auto it = materials_.find(name);
  if (it != materials_.end()) return it->second;
  auto m = std::make_shared<Material>();
  m->name = name;
  materials_[name] = m;
  return m;
}

void MaterialLibrary::define(Material m) {
  // The key is taken first: the right side of an assignment is evaluated before the left, so
  // `materials_[m.name] = make_shared(std::move(m))` would file it under an empty name.
  std::string name = m.name;
  defined_.insert(name);
  materials_[name] = std::make_shared<Material>(std::move(m));
}

Material& MaterialLibrary::get(const std::string& name) {
  return *shared(name);
}

MaterialLibrary& MaterialLibrary::of(World& world) {
  if (auto* lib = world.findSystem<MaterialLibrary>()) return *lib;
  return world.addSystem(std::make_unique<MaterialLibrary>());
}

void MeshRenderer::reflect(ClassBuilder<MeshRenderer>& c) {
  c.choiceField("mesh", &MeshRenderer::mesh, meshNames)
      .field("material", &MeshRenderer::materialName)
      .field("castShadows", &MeshRenderer::castShadows)
      .field("visible", &MeshRenderer::visible);
}

Material& MeshRenderer::sharedMaterial() {
  // The kept pointer is checked by name, so a changed materialName is picked up at the next call,
  // while a redefinition under the same name is not.
  if (!shared_ || shared_->name != materialName)
    shared_ = MaterialLibrary::of(world()).shared(materialName);
  return *shared_;
}

Material& MeshRenderer::material() {
  // Copied once: later changes to materialName or to the shared material do not reach own_.
  if (!own_) own_ = std::make_unique<Material>(sharedMaterial());
  return *own_;
}

const Material& MeshRenderer::drawnMaterial() {
  return own_ ? *own_ : sharedMaterial();
}

}  // namespace engine
