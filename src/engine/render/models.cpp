#include "engine/render/models.h"

#include "engine/render/mesh_data.h"

namespace engine {
namespace {

ModelPart part(const char* primitive, const char* material, Vec3 position, Vec3 scale,
               Quat rotation = Quat::identity()) {
  return {primitiveIndex(primitive), material, position, rotation, scale};
}

std::vector<Model> buildModels() {
  std::vector<Model> m;
  m.push_back(
      {"tree",
       {part("cylinder", "tree-bark", {0, 0.9f, 0}, {0.35f, 1.8f, 0.35f}),
        part("cone", "tree-leaves", {0, 2.6f, 0}, {3.0f, 2.2f, 3.0f}),
        part("cone", "tree-leaves", {0, 3.9f, 0}, {2.2f, 2.0f, 2.2f}, Quat::euler(0, 11, 0))}});
  m.push_back(
      {"pine",
       {part("cylinder", "tree-bark", {0, 0.75f, 0}, {0.3f, 1.5f, 0.3f}),
        part("cone", "pine-needles", {0, 2.4f, 0}, {2.6f, 2.4f, 2.6f}),
        part("cone", "pine-needles", {0, 3.9f, 0}, {2.0f, 2.2f, 2.0f}, Quat::euler(0, 11, 0)),
        part("cone", "pine-needles", {0, 5.6f, 0}, {1.3f, 2.0f, 1.3f})}});
  m.push_back({"bush", {part("sphere", "tree-leaves", {0, 0.5f, 0}, {1.6f, 1.0f, 1.5f})}});
  m.push_back({"traffic-cone",
               {part("box", "rubber", {0, 0.025f, 0}, {0.42f, 0.05f, 0.42f}),
                part("cone", "cone-orange", {0, 0.375f, 0}, {0.34f, 0.65f, 0.34f}),
                part("cylinder", "cone-white", {0, 0.36f, 0}, {0.215f, 0.1f, 0.215f})}});
  m.push_back({"lamp-post",
               {part("cylinder", "metal", {0, 2.5f, 0}, {0.14f, 5.0f, 0.14f}),
                part("box", "metal", {0, 4.95f, 0.45f}, {0.12f, 0.1f, 0.9f}),
                part("box", "lamp", {0, 4.87f, 0.8f}, {0.3f, 0.08f, 0.5f})}});
  m.push_back({"bollard",
               {part("cylinder", "metal", {0, 0.45f, 0}, {0.2f, 0.9f, 0.2f}),
                part("cylinder", "cone-white", {0, 0.72f, 0}, {0.21f, 0.1f, 0.21f})}});
  m.push_back({"barrier",
               {part("box", "metal", {-0.85f, 0.5f, 0}, {0.08f, 1.0f, 0.08f}),
                part("box", "metal", {0.85f, 0.5f, 0}, {0.08f, 1.0f, 0.08f}),
                part("box", "barrier-board", {0, 0.85f, 0}, {2.0f, 0.4f, 0.06f})}});
  // Yard props: what a theme lines the yard's edges with.
  // Each part is a draw (and a shadow draw), and a theme lines a yard with dozens of these: a
  // prop is kept to two or three parts.
  m.push_back({"planter",
               {part("box", "planter-concrete", {0, 0.3f, 0}, {1.6f, 0.6f, 0.8f}),
                part("sphere", "tree-leaves", {0, 0.72f, 0}, {1.4f, 0.6f, 0.62f})}});
  m.push_back({"container",
               {part("box", "", {0, 1.3f, 0}, {6.06f, 2.6f, 2.44f}),
                part("box", "container-frame", {0, 2.62f, 0}, {6.1f, 0.08f, 2.48f})}});
  m.push_back({"bench",
               {part("box", "timber", {0, 0.45f, 0}, {1.8f, 0.06f, 0.45f}),
                part("box", "timber", {0, 0.75f, -0.2f}, {1.8f, 0.3f, 0.05f}),
                part("box", "metal", {0, 0.21f, 0}, {1.5f, 0.42f, 0.3f})}});
  m.push_back({"pallets",
               {part("box", "timber", {0, 0.12f, 0}, {1.2f, 0.24f, 1.0f}),
                part("box", "wrapped-load", {0, 0.66f, 0}, {1.1f, 0.84f, 0.9f})}});
  // The checkpoint route's guide arrow, pointing along +Z: a flat arrow seen from above and a
  // fin standing up through it seen from the sides, so it reads as an arrow from anywhere (a
  // lone cone seen from behind is a disc). Its nose rises 40 degrees, so a camera behind it at
  // its height looks onto its top and sees an arrow pointing up the screen: straight on. 2 m
  // long, 1.2 m wide; its centre is 0.9747 m up.
  m.push_back({"guide-arrow",
               {part("arrow", "guide-arrow", {0, 0.9747f, 0}, {1.2f, 0.18f, 2.0f},
                     Quat::euler(-40, 0, 0)),
                part("arrow", "guide-arrow-fin", {0, 0.9747f, 0}, {0.9f, 0.12f, 1.96f},
                     Quat::euler(-40, 0, 0) * Quat::euler(0, 0, 90))}});
  return m;
}

}  // namespace

const std::vector<Model>& models() {
  static const std::vector<Model> all = buildModels();
  return all;
}

const Model* findModel(std::string_view name) {
  for (const Model& m : models())
    if (m.name == name) return &m;
  return nullptr;
}

}  // namespace engine
