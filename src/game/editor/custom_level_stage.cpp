/*
 * Builds the scene data of a custom level's yard and, once the driving screen runs, places the car
 * in it and opens its gates. customLevelObjects makes one root object holding the ground, four
 * walls and the pieces; checkpoint and traffic pieces pass through routeObject, which rewrites
 * their prefab's data. CustomLevelStage later finds this tree by the root's name, the start by the
 * child name "Start" and a gate by its "Door" child. Those names join the two halves, so a change
 * on one side needs the same change on the other.
 */
#include "game/editor/custom_level_stage.h"

#include <cmath>
#include <limits>

#include "engine/core/json_file.h"

#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "game/editor/custom_play.h"
#include "game/level/TimeControl.h"
#include "game/level/gamemanag.h"

namespace game {

namespace {

nlohmann::json vec(double x, double y, double z) {
  return nlohmann::json::array({x, y, z});
}

// A box piece stands on the ground: its prefab's box is centred, so it is lifted by half its
// height; the others have their origin on the ground.
bool standsOnItsCentre(PieceKind k) {
  // A kind not listed counts as having its origin on the ground. A new piece whose box is centred
  // has to be added here, or it sinks into the ground by half its height.
  switch (k) {
    case PieceKind::Kerb:
    case PieceKind::Wall:
    case PieceKind::Barrier:
    case PieceKind::SoftBarrier:
    case PieceKind::Cone:
    case PieceKind::Hurdle:
      return true;
    default:
      return false;
  }
}

// The route or loop prefab (data/prefabs/NAME.json) with its checkpoints (CP1..) or waypoints
// (WP1..) replaced by the piece's points: the first one is the pattern for all.
nlohmann::json routeObject(const std::filesystem::path& dataDir, const Piece& piece) {
  const PieceTraits& t = traitsOf(piece.kind);
  nlohmann::json prefab;
  try {
    prefab = engine::readJsonFile(dataDir / "prefabs" / (std::string(t.prefab) + ".json"));
  } catch (const std::exception&) {
    // Null is the failure value of this function; customLevelObjects then leaves the piece out and
    // goes on with the rest of the level.
    return nullptr;
  }
  const bool route = piece.kind == PieceKind::Checkpoints;
  const std::string stem = route ? "CP" : "WP";
  // The list the points are in: the prefab's children (route) or its Waypoints' children.
  nlohmann::json* holder = &prefab;
  // When no child is called Waypoints, holder stays on the prefab itself and the points are looked
  // for among its direct children.
  if (!route && prefab.contains("children"))
    for (nlohmann::json& c : prefab["children"])
      if (c.is_object() && c.value("name", "") == "Waypoints") holder = &c;
  if (!holder->contains("children") || !(*holder)["children"].is_array()) return nullptr;
  nlohmann::json& kids = (*holder)["children"];
  nlohmann::json pattern;
  nlohmann::json kept = nlohmann::json::array();
  for (nlohmann::json& c : kids) {
    const std::string name = c.is_object() ? c.value("name", "") : "";
    // The bare stem is no point: "CP" is kept, while "CP1" is taken out and, if it is the first,
    // becomes the pattern.
    if (name.rfind(stem, 0) == 0 && name.size() > stem.size()) {
      if (pattern.is_null()) pattern = c;
    } else {
      kept.push_back(c);
    }
  }
  if (pattern.is_null()) return nullptr;
  nlohmann::json list = nlohmann::json::array();
  nlohmann::json points = nlohmann::json::array();
  for (size_t i = 0; i < piece.points.size(); ++i) {
    nlohmann::json c = pattern;
    // Names run from 1 without gaps, however many points the prefab had: three points give CP1,
    // CP2 and CP3.
    const std::string name = stem + std::to_string(i + 1);
    c["name"] = name;
    c["position"] = vec(metres(piece.points[i].x), 0, metres(piece.points[i].z));
    points.push_back(c);
    list.push_back("./" + name);
  }
  for (nlohmann::json& c : kept) points.push_back(std::move(c));
  kids = std::move(points);
  // The components that list the points.
  if (holder->contains("components"))
    for (nlohmann::json& comp : (*holder)["components"]) {
      // The entries are relative paths such as "./CP1" and must match the names given above, since
      // the prefab's own points are gone by now.
      if (comp.contains("CheckpointsList")) comp["CheckpointsList"] = list;
      if (comp.contains("waypoints")) comp["waypoints"] = list;
    }
  if (!route && prefab.contains("children"))
    for (nlohmann::json& c : prefab["children"])
      if (c.is_object() && c.value("name", "") == "TrafficCar" && !piece.points.empty())
        c["position"] = vec(metres(piece.points[0].x), 0, metres(piece.points[0].z));
  return prefab;
}

}  // namespace

nlohmann::json customLevelObjects(const CustomLevel& level, const std::string& gateButton,
                                  const std::filesystem::path& dataDir) {
  nlohmann::json children = nlohmann::json::array();
  const double w = metres(level.yardWidth), d = metres(level.yardDepth);
  // The ground reaches 1 m past the yard on each side, so it also lies under the 0.4 m walls. The
  // collider's unit box is centred half a unit down, which puts its top face at height 0.
  children.push_back({{"name", "Ground"},
                      {"position", vec(0, 0, 0)},
                      {"scale", vec(w + 2, 1, d + 2)},
                      {"components",
                       {{{"type", "MeshRenderer"}, {"mesh", "plane"}, {"material", "asphalt"},
                         {"castShadows", false}},
                        {{"type", "Collider"}, {"size", vec(1, 1, 1)}, {"center", vec(0, -0.5, 0)},
                         {"friction", 0.9}}}}});
  // The yard's own walls keep the car in.
  const double t = 0.4, h = 1.5;
  // Each row is x, z, size along x, size along z. The walls stand just outside the yard: with a
  // depth of 20 m the north wall's centre is at 10 + 0.2 = 10.2, so its inner face is at 10. The
  // north and south walls are longer by two thicknesses to close the corners.
  const std::array<std::array<double, 4>, 4> walls = {{{0, d / 2 + t / 2, w + 2 * t, t},
                                                       {0, -d / 2 - t / 2, w + 2 * t, t},
                                                       {w / 2 + t / 2, 0, t, d},
                                                       {-w / 2 - t / 2, 0, t, d}}};
  const char* wallNames[] = {"YardNorth", "YardSouth", "YardEast", "YardWest"};
  for (size_t i = 0; i < walls.size(); ++i)
    children.push_back({{"name", wallNames[i]},
                        {"prefab", "lvl_wall"},
                        {"position", vec(walls[i][0], h / 2, walls[i][1])},
                        {"scale", vec(walls[i][2], h, walls[i][3])}});
  for (size_t i = 0; i < level.pieces.size(); ++i) {
    const Piece& p = level.pieces[i];
    const PieceTraits& tr = traitsOf(p.kind);
    nlohmann::json o;
    // CustomLevelStage::start looks for exactly "Start". Other pieces are numbered by their place
    // in the list, from 1, so a piece that is left out leaves a gap in the numbers.
    o["name"] = p.kind == PieceKind::Start ? std::string("Start")
                                           : "Piece" + std::to_string(i + 1);
    const double y = standsOnItsCentre(p.kind) ? metres(tr.height) / 2 : 0;
    o["position"] = vec(metres(p.x), y, metres(p.z));
    o["rotation"] = vec(0, p.angle, 0);
    if (!tr.prefab.empty()) o["prefab"] = std::string(tr.prefab);
    if (tr.sizable) o["scale"] = vec(metres(p.width), metres(tr.height), metres(p.depth));
    // A hay bale clears the parking warning it touches, as on the built-in levels.
    if (p.kind == PieceKind::SoftBarrier)
      o["with"] = {{"levelfaoled.hittex", "Canvas/Hud/ParkingWarning"}};
    if (p.kind == PieceKind::Gate) {
      // The trigger is centred 4 m from the gate's origin along its own negative z, so it turns
      // with the gate. "../Door" leads from the trigger to its sibling, which this code does not
      // create.
      o["children"] = nlohmann::json::array(
          {{{"name", "Trigger"},
            {"position", vec(0, 1, -4)},
            {"scale", vec(6, 2, 3)},
            {"components",
             {{{"type", "Collider"}, {"isTrigger", true}},
              {{"type", "hits"}, {"gerrage", "../Door"}, {"button", gateButton}}}}}});
    }
    if (p.kind == PieceKind::Checkpoints || p.kind == PieceKind::Traffic) {
      // Built from the prefab's own data, with its points replaced by the piece's.
      nlohmann::json built = routeObject(dataDir, p);
      if (built.is_null()) continue;  // reported at build time as a missing object
      // The built data replaces o as a whole, so the name and placement are carried over. The
      // "prefab" key is dropped with the old o, as the object already contains the prefab's data.
      built["name"] = o["name"];
      built["position"] = o["position"];
      built["rotation"] = o["rotation"];
      o = std::move(built);
    }
    children.push_back(std::move(o));
  }
  nlohmann::json root = {{"name", kCustomLevelRoot},
                         {"position", vec(kCustomYardX, 0, kCustomYardZ)},
                         {"children", children}};
  return nlohmann::json::array({root});
}

void CustomLevelStage::reflect(engine::ClassBuilder<CustomLevelStage>& c) {
  // After the level controller, which chooses the car, and after the timer, which lowers the
  // countdown flag at its start.
  c.field("gateButton", &CustomLevelStage::gateButton)
      .operation("opengate", &CustomLevelStage::opengate)
      .executionOrder(100);
}

void CustomLevelStage::start() {
  if (!CustomPlay::of(world()).active()) return;
  engine::GameObject* root = world().findPath(kCustomLevelRoot);
  engine::GameObject* startMarker = root ? root->findChild("Start") : nullptr;
  auto* gm = gameObject().findComponent<gamemanag>();
  if (!startMarker || !gm || !gm->Car) {
    world().log().error("Custom level: the driving screen has no start or no car to place");
    return;
  }
  gm->Car->setPosition(startMarker->position());
  gm->Car->setRotation(startMarker->rotation());
  // Set last, so when there is no start or car the early return leaves the countdown flag as it
  // was.
  TimeControl::StopLevelTime = 1;
}

void CustomLevelStage::opengate() {
  engine::GameObject* root = world().findPath(kCustomLevelRoot);
  auto* gm = gameObject().findComponent<gamemanag>();
  if (!root || !gm || !gm->Car) return;
  const engine::Vec3 car = gm->Car->position();
  engine::GameObject* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (engine::GameObject* piece : root->children()) {
    // Looks at the root's direct children; a gate is known by a Door child with an Animator, not
    // by its own name.
    engine::GameObject* door = piece->findChild("Door");
    if (!door || !door->findComponent<engine::Animator>()) continue;
    const engine::Vec3 at = piece->position();
    const float dx = at.x - car.x, dz = at.z - car.z;
    // Squared distances are enough to compare, and height is ignored. A gate 3 m and 4 m away
    // along the axes scores 25; on a tie the earlier child stays.
    if (dx * dx + dz * dz < best) {
      best = dx * dx + dz * dz;
      nearest = door;
    }
  }
  if (nearest) nearest->component<engine::Animator>().setEnabled(true);
}

}  // namespace game
