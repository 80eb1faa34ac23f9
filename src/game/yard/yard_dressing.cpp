#include "game/yard/yard_dressing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_query.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_data.h"
#include "engine/render/models.h"
#include "engine/render/sun.h"
#include "engine/scene/scene_files.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

constexpr const char* kPropsRoot = "YardProps";
// Parts whose foot is this close to the ground are what a car would run into (a tree's trunk,
// a lamp's pole); the leaves and heads above stay out of the collider.
constexpr float kGroundPartHeight = 0.3f;
// Room kept between a prop and anything solid already standing, and between two props.
constexpr float kPropClearance = 0.3f;
// Lower than this, a prop is paint or paving: it lies under the others.
constexpr float kFlatHeight = 0.2f;
// A theme with a short spacing round a big level must not fill the frame with draw calls.
constexpr size_t kMaxPropsPerKind = 24;

struct Box3 {
  Vec3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
          std::numeric_limits<float>::max()};
  Vec3 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
          -std::numeric_limits<float>::max()};
  bool empty() const { return lo.x > hi.x; }
  void add(Vec3 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
};

// The corners of the box `centre` +- `size` / 2 turned by `rotation`, added to `box`.
void addTurnedBox(Box3& box, Vec3 centre, Vec3 size, Quat rotation) {
  for (int i = 0; i < 8; ++i) {
    Vec3 corner{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                (i & 4 ? 0.5f : -0.5f) * size.z};
    box.add(centre + rotation * corner);
  }
}

// The bounds of a prop's mesh in its own axes at its size; `groundOnly` keeps the parts that
// reach the ground.
Box3 meshBounds(const YardProp& prop, bool groundOnly) {
  Box3 box;
  auto scaled = [&](Vec3 v) {
    return Vec3{v.x * prop.size.x, v.y * prop.size.y, v.z * prop.size.z};
  };
  if (const engine::Model* model = engine::findModel(prop.mesh)) {
    for (const engine::ModelPart& part : model->parts) {
      Box3 one;
      addTurnedBox(one, part.position, part.scale, part.rotation);
      if (groundOnly && one.lo.y > kGroundPartHeight) continue;
      box.add(scaled(one.lo));
      box.add(scaled(one.hi));
    }
  } else {
    // A primitive fills the unit cube about its centre; it is lifted to stand on the ground.
    box.add({-0.5f * prop.size.x, 0, -0.5f * prop.size.z});
    box.add({0.5f * prop.size.x, prop.size.y, 0.5f * prop.size.z});
  }
  return box;
}

// Unit vector of a side's outward direction, the side's middle and its length.
struct SideLine {
  Vec3 outward;
  Vec3 middle;
  Vec3 along;
  float length;
};
SideLine sideLine(YardSide side, const AreaXZ& a) {
  const float cx = (a.minX + a.maxX) / 2, cz = (a.minZ + a.maxZ) / 2;
  const float w = a.maxX - a.minX, d = a.maxZ - a.minZ;
  switch (side) {
    case YardSide::North:
      return {{0, 0, 1}, {cx, 0, a.maxZ}, {1, 0, 0}, w};
    case YardSide::South:
      return {{0, 0, -1}, {cx, 0, a.minZ}, {1, 0, 0}, w};
    case YardSide::East:
      return {{1, 0, 0}, {a.maxX, 0, cz}, {0, 0, 1}, d};
    case YardSide::West:
      break;
  }
  return {{-1, 0, 0}, {a.minX, 0, cz}, {0, 0, 1}, d};
}

bool standsClear(engine::PhysicsWorld& physics, const AreaXZ& footprint, float height,
                 std::vector<engine::SolidShape>& scratch) {
  // Anything solid standing in the footprint (the ground's top is at 0, below the query).
  AreaXZ room = footprint.grown(kPropClearance);
  engine::solidShapesIn(physics, {room.minX, 0.02f, room.minZ},
                        {room.maxX, std::max(height, 0.5f), room.maxZ}, nullptr, scratch);
  if (!scratch.empty()) return false;
  // And ground under it: not past the edge of the yard.
  const float cx = (footprint.minX + footprint.maxX) / 2,
              cz = (footprint.minZ + footprint.maxZ) / 2;
  auto hit = physics.raycast({cx, 30, cz}, {cx, -1, cz});
  return hit && hit->point.y < 0.05f;
}

void restyle(engine::World& world, const YardTheme& theme) {
  world.forEachObject([&](GameObject& o) {
    auto* r = o.findComponent<engine::MeshRenderer>();
    if (!r || r->hasOwnMaterial()) return;
    const std::string& m = r->materialName;
    if (m == "asphalt" && !theme.ground.empty())
      r->materialName = theme.ground;
    else if (m == "kerb" && !theme.kerbs.empty())
      r->materialName = theme.kerbs;
    else if (m == "grass" && !theme.verges.empty())
      r->materialName = theme.verges;
    else if (m == "concrete" && !theme.walls.empty() && o.findComponent<engine::Collider>())
      r->materialName = theme.walls;
  });
}

void light(engine::World& world, const YardTheme& theme) {
  world.forEachObject([&](GameObject& o) {
    if (theme.sky)
      if (auto* camera = o.findComponent<engine::Camera>()) {
        camera->skyColor = theme.sky->horizon;
        camera->skyTopColor = theme.sky->top;
        camera->fogStart = theme.sky->fogStart;
        camera->fogEnd = theme.sky->fogEnd;
      }
    if (theme.sun)
      if (auto* sun = o.findComponent<engine::Sun>()) {
        o.setRotation(Quat::euler(theme.sun->rotation));
        sun->color = theme.sun->color;
        sun->intensity = theme.sun->intensity;
        sun->ambientSky = theme.sun->ambientSky;
        sun->ambientGround = theme.sun->ambientGround;
        sun->shadowStrength = theme.sun->shadowStrength;
      }
  });
}

// What `level` holds, hidden parts too (a route's later checkpoints): the extents of its boxes and
// box colliders and the places of its empty leaves (waypoints). A group's own place is not content:
// a group may sit at the origin with its pieces far from it.
Box3 contentOf(const GameObject& level) {
  Box3 box;
  std::vector<const GameObject*> stack{&level};
  while (!stack.empty()) {
    const GameObject* o = stack.back();
    stack.pop_back();
    const Vec3 scale = o->lossyScale();
    auto* r = o->findComponent<engine::MeshRenderer>();
    auto* c = o->findComponent<engine::Collider>();
    if (r && engine::primitiveIndex(r->mesh) >= 0)
      addTurnedBox(box, o->position(), scale, o->rotation());
    else if (r || (o->children().empty() && o != &level))
      box.add(o->position());
    if (c && c->shape == engine::Collider::Shape::Box) {
      Vec3 centre{c->center.x * scale.x, c->center.y * scale.y, c->center.z * scale.z};
      addTurnedBox(box, o->position() + o->rotation() * centre,
                   {c->size.x * scale.x, c->size.y * scale.y, c->size.z * scale.z}, o->rotation());
    }
    for (const GameObject* child : o->children()) stack.push_back(child);
  }
  return box;
}

std::filesystem::path dataDirOf(engine::World& world) {
  if (auto* files = dynamic_cast<engine::SceneFiles*>(world.sceneSource())) return files->dataDir();
  return {};
}

}  // namespace

float AreaXZ::distanceTo(Vec3 p) const {
  float dx = std::max({minX - p.x, 0.0f, p.x - maxX});
  float dz = std::max({minZ - p.z, 0.0f, p.z - maxZ});
  return std::sqrt(dx * dx + dz * dz);
}

AreaXZ drivingAreaOf(const GameObject& level, Vec3 start) {
  Box3 box = contentOf(level);
  box.add(start);
  return AreaXZ{box.lo.x, box.lo.z, box.hi.x, box.hi.z}.grown(kDrivingMargin);
}

std::vector<PropPlacement> placementsAround(const YardProp& prop, const AreaXZ& area) {
  std::vector<PropPlacement> out;
  const Box3 own = meshBounds(prop, false);
  const bool primitive = engine::findModel(prop.mesh) == nullptr;
  for (YardSide side : prop.sides) {
    const SideLine line = sideLine(side, area);
    // Facing the area, then the theme's own turn.
    const Quat rotation = Quat::lookRotation(-line.outward) * Quat::euler(0, prop.turn, 0);
    Box3 turned;
    addTurnedBox(turned, rotation * ((own.lo + own.hi) * 0.5f), own.hi - own.lo, rotation);
    // How far the footprint reaches from the prop's origin towards the area.
    const float towards = -std::min(turned.lo.x * line.outward.x + turned.lo.z * line.outward.z,
                                    turned.hi.x * line.outward.x + turned.hi.z * line.outward.z);
    const int count = static_cast<int>(std::floor(line.length / prop.spacing)) + 1;
    for (int i = 0; i < count; ++i) {
      const float offset =
          (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * prop.spacing;
      Vec3 at = line.middle + line.outward * (prop.distance + towards) + line.along * offset;
      PropPlacement p;
      p.position = at;
      if (primitive) p.position.y = prop.size.y / 2;
      p.rotation = rotation;
      p.footprint = {at.x + turned.lo.x, at.z + turned.lo.z, at.x + turned.hi.x,
                     at.z + turned.hi.z};
      out.push_back(p);
    }
  }
  return out;
}

int dressYard(engine::World& world, const YardTheme& theme, const AreaXZ& area) {
  restyle(world, theme);
  light(world, theme);
  for (GameObject* root : world.roots())
    if (root->name() == kPropsRoot && !root->destroying()) {
      root->setActive(false);  // its colliders leave the physics world now
      world.destroy(*root);
    }
  GameObject& props = world.createObject(kPropsRoot);
  engine::PhysicsWorld& physics = engine::PhysicsWorld::of(world);
  // The level was shown this frame: its colliders join the physics world before the queries.
  physics.flushPending();
  std::vector<engine::SolidShape> scratch;
  std::vector<AreaXZ> taken;
  int placed = 0;
  for (size_t kind = 0; kind < theme.props.size(); ++kind) {
    const YardProp& prop = theme.props[kind];
    const Box3 bounds = meshBounds(prop, false);
    const Box3 foot = meshBounds(prop, true);
    const bool primitive = engine::findModel(prop.mesh) == nullptr;
    size_t ofKind = 0;
    for (const PropPlacement& p : placementsAround(prop, area)) {
      if (ofKind == kMaxPropsPerKind) break;
      if (!standsClear(physics, p.footprint, bounds.hi.y, scratch)) continue;
      // Paint and paving lie edge to edge under the rest; what stands keeps apart.
      const bool flat = bounds.hi.y - bounds.lo.y < kFlatHeight;
      if (!flat) {
        bool clash = std::any_of(taken.begin(), taken.end(), [&](const AreaXZ& t) {
          return t.overlaps(p.footprint.grown(kPropClearance));
        });
        if (clash) continue;
        taken.push_back(p.footprint);
      }
      GameObject& o = world.createObject(
          prop.mesh + "-" + std::to_string(kind) + "-" + std::to_string(ofKind), &props);
      o.setPosition(p.position);
      o.setRotation(p.rotation);
      o.setLocalScale(prop.size);
      auto& r = o.addComponent<engine::MeshRenderer>();
      r.mesh = prop.mesh;
      if (!prop.material.empty()) r.materialName = prop.material;
      r.castShadows = prop.castShadows;
      if (prop.solid && !foot.empty()) {
        auto& c = o.addComponent<engine::Collider>();
        // In the object's own axes, which its scale (the prop's size) stretches.
        Vec3 lo = foot.lo, hi = foot.hi;
        Vec3 unscaledLo{lo.x / prop.size.x, lo.y / prop.size.y, lo.z / prop.size.z};
        Vec3 unscaledHi{hi.x / prop.size.x, hi.y / prop.size.y, hi.z / prop.size.z};
        if (primitive) {
          unscaledLo.y -= 0.5f;
          unscaledHi.y -= 0.5f;
        }
        c.center = (unscaledLo + unscaledHi) * 0.5f;
        c.size = unscaledHi - unscaledLo;
      }
      ++ofKind;
      ++placed;
    }
  }
  return placed;
}

std::string dressLevelYard(engine::World& world, Vec3 start) {
  const GameObject* chosen = nullptr;
  AreaXZ area;
  float best = std::numeric_limits<float>::max();
  world.forEachObject([&](GameObject& o) {
    if (o.theme().empty() || !o.activeInHierarchy()) return;
    Box3 content = contentOf(o);
    if (content.empty()) return;
    AreaXZ a = drivingAreaOf(o, start);
    // Judged by what each holds, without the start that every candidate's area would take in.
    float d = AreaXZ{content.lo.x, content.lo.z, content.hi.x, content.hi.z}.distanceTo(start);
    if (d < best || (d == best && chosen && a.size() < area.size())) {
      best = d;
      chosen = &o;
      area = a;
    }
  });
  if (!chosen) return "";
  const std::filesystem::path dataDir = dataDirOf(world);
  if (dataDir.empty()) return "";
  try {
    // Materials are not looked up here: as in a scene, a name the library lacks draws plain
    // white, and --check-data is where a theme's materials are checked.
    YardTheme theme = loadYardTheme(dataDir, chosen->theme(), nullptr);
    int placed = dressYard(world, theme, area);
    world.log().info("Yard: " + theme.name + " round " + chosen->path() + ", " +
                     std::to_string(placed) + " props");
    return theme.name;
  } catch (const ThemeError& e) {
    world.log().error(std::string(e.what()) + " (object \"" + chosen->path() +
                      "\" keeps the look of its scene)");
    return "";
  }
}

}  // namespace game
