#include "game/editor/builtin_copy.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/json_file.h"
#include "game/level/TimeControl.h"

namespace game {

namespace {

constexpr const char* kDrivingScene = "levlscene";
constexpr int32_t kMargin = 500;  // cm of yard kept round the level's pieces
constexpr int32_t kYardStep = 100;

struct Place {
  double x = 0, z = 0;  // metres, world
};

std::optional<std::array<double, 3>> vec3(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_array() || it->size() != 3) return std::nullopt;
  std::array<double, 3> v{};
  for (size_t i = 0; i < 3; ++i) {
    if (!(*it)[i].is_number()) return std::nullopt;
    v[i] = (*it)[i].get<double>();
  }
  return v;
}

// A text field, or "" when absent or not a text (a reference may be null).
std::string textOf(const nlohmann::json& o, const std::string& key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const nlohmann::json* child(const nlohmann::json& list, const std::string& name) {
  if (!list.is_array()) return nullptr;
  for (const nlohmann::json& o : list)
    if (o.is_object() && textOf(o, "name") == name) return &o;
  return nullptr;
}

// The object at a scene path ("Levels/Level1") and its world position (the scene's groups are
// only moved, never turned: a turned group is refused by the caller's result).
const nlohmann::json* objectAt(const nlohmann::json& scene, const std::string& path, Place& at,
                               double& turned) {
  const nlohmann::json* list = &scene["objects"];
  const nlohmann::json* found = nullptr;
  at = {};
  turned = 0;
  size_t from = 0;
  while (from <= path.size()) {
    const size_t slash = path.find('/', from);
    const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    found = child(*list, name);
    if (!found) return nullptr;
    if (auto p = vec3(*found, "position")) {
      at.x += (*p)[0];
      at.z += (*p)[2];
    }
    if (auto r = vec3(*found, "rotation")) turned += (*r)[1];
    if (slash == std::string::npos) break;
    auto kids = found->find("children");
    if (kids == found->end()) return nullptr;
    list = &*kids;
    from = slash + 1;
  }
  return found;
}

std::optional<PieceKind> kindOfPrefab(const std::string& prefab) {
  for (PieceKind k : kAllPieceKinds)
    if (!traitsOf(k).prefab.empty() && traitsOf(k).prefab == prefab) return k;
  return std::nullopt;
}

struct Collected {
  Piece piece;
  double x, z;  // world metres
};

// The points of a route or loop prefab, relative to its origin: the positions of its
// checkpoints, or of its waypoints.
std::vector<PiecePoint> prefabPoints(const std::filesystem::path& dataDir, const std::string& prefab,
                                     std::string& error) {
  std::vector<PiecePoint> out;
  nlohmann::json j;
  try {
    j = engine::readJsonFile(dataDir / "prefabs" / (prefab + ".json"));
  } catch (const std::exception& e) {
    error = e.what();
    return out;
  }
  auto visit = [&](const nlohmann::json& list, auto& self) -> void {
    if (!list.is_array()) return;
    for (const nlohmann::json& o : list) {
      if (!o.is_object()) continue;
      bool point = false;
      if (auto comps = o.find("components"); comps != o.end() && comps->is_array())
        for (const nlohmann::json& c : *comps)
          if (c.is_object() && textOf(c, "type") == "Checkpoint11") point = true;
      const std::string name = textOf(o, "name");
      if (name.size() > 2 && name.rfind("WP", 0) == 0) point = true;
      if (point)
        if (auto p = vec3(o, "position")) out.push_back({centimetres((*p)[0]), centimetres((*p)[2])});
      if (auto kids = o.find("children"); kids != o.end()) self(*kids, self);
    }
  };
  if (auto kids = j.find("children"); kids != j.end()) visit(*kids, visit);
  return out;
}

void collect(const std::filesystem::path& dataDir, const nlohmann::json& list, Place origin,
             std::vector<Collected>& out, std::map<std::string, std::vector<PiecePoint>>& points,
             std::string& error) {
  if (!list.is_array()) return;
  for (const nlohmann::json& o : list) {
    if (!o.is_object() || !error.empty()) continue;
    Place at = origin;
    if (auto p = vec3(o, "position")) {
      at.x += (*p)[0];
      at.z += (*p)[2];
    }
    const std::string prefab = textOf(o, "prefab");
    if (std::optional<PieceKind> kind = kindOfPrefab(prefab)) {
      const PieceTraits& t = traitsOf(*kind);
      Piece p = makePiece(*kind, 0, 0, 0);
      if (auto r = vec3(o, "rotation")) p.angle = wrapDegrees((*r)[1]);
      if (t.sizable) {
        if (auto s = vec3(o, "scale")) {
          p.width = std::clamp(centimetres((*s)[0]), t.minSize, t.maxSize);
          p.depth = std::clamp(centimetres((*s)[2]), t.minSize, t.maxSize);
        }
      }
      if (t.maxPoints > 0) {
        auto cached = points.find(prefab);
        if (cached == points.end())
          cached = points.emplace(prefab, prefabPoints(dataDir, prefab, error)).first;
        p.points = cached->second;
        if (p.points.size() > static_cast<size_t>(t.maxPoints)) p.points.resize(t.maxPoints);
      }
      out.push_back({std::move(p), at.x, at.z});
      continue;  // a prefab's own children are part of the piece
    }
    // Decoration (no prefab of a piece): its children may still hold pieces.
    if (auto kids = o.find("children"); kids != o.end()) collect(dataDir, *kids, at, out, points, error);
  }
}

}  // namespace

LevelRead builtInLevelAsCustom(const std::filesystem::path& dataDir, int level) {
  const std::filesystem::path file = dataDir / "scenes" / (std::string(kDrivingScene) + ".json");
  if (level < 1 || level > 10) return {std::nullopt, "there is no level " + std::to_string(level) + " (1 to 10)"};
  nlohmann::json scene;
  try {
    scene = engine::readJsonFile(file);
  } catch (const std::exception& e) {
    return {std::nullopt, e.what()};
  }
  const std::string where = file.string();
  // The level controller's fields name each level's group and start marker.
  const nlohmann::json* controller = nullptr;
  if (scene.is_object() && scene.contains("objects") && scene["objects"].is_array())
    for (const nlohmann::json& o : scene["objects"])
      if (o.is_object() && o.contains("components") && o["components"].is_array())
        for (const nlohmann::json& c : o["components"])
          if (c.is_object() && textOf(c, "type") == "gamemanag") controller = &c;
  if (!controller) return {std::nullopt, where + ": no object carries the level controller (gamemanag)"};
  const std::string n = std::to_string(level);
  std::string startPath = textOf(*controller, "level" + n + "position");
  if (startPath.empty()) startPath = textOf(*controller, "level" + n + "startingpoints");
  if (startPath.empty())
    return {std::nullopt, where + ": the level controller names no start marker for level " + n};
  std::string groupPath = textOf(*controller, "level" + n + "objects");
  const std::string markerName = startPath.substr(startPath.rfind('/') + 1);
  // A level without a group of its own keeps its pieces in the shared scenery, in an object
  // named as its start marker.
  if (groupPath.empty()) groupPath = "Scenery/" + markerName;

  Place startAt, groupAt;
  double startTurn = 0, groupTurn = 0;
  if (!objectAt(scene, startPath, startAt, startTurn))
    return {std::nullopt, where + ": no start marker '" + startPath + "' for level " + n};
  const nlohmann::json* group = objectAt(scene, groupPath, groupAt, groupTurn);
  if (!group) return {std::nullopt, where + ": no object '" + groupPath + "' for level " + n};
  if (std::fmod(std::fabs(groupTurn), 360.0) > 1e-9)
    return {std::nullopt, where + ": '" + groupPath + "' is turned; only moved groups can be copied"};

  std::vector<Collected> found;
  std::map<std::string, std::vector<PiecePoint>> points;
  std::string error;
  if (auto kids = group->find("children"); kids != group->end())
    collect(dataDir, *kids, groupAt, found, points, error);
  if (!error.empty()) return {std::nullopt, error};
  Piece start = makePiece(PieceKind::Start, 0, 0, wrapDegrees(startTurn));
  found.insert(found.begin(), {start, startAt.x, startAt.z});

  // The yard: round the pieces' footprints, with a margin, centred on them.
  double lx = 1e18, hx = -1e18, lz = 1e18, hz = -1e18;
  for (const Collected& c : found) {
    Piece p = c.piece;
    p.x = centimetres(c.x);
    p.z = centimetres(c.z);
    for (const auto& rect : pieceFootprint(p))
      for (const YardPoint& q : rect) {
        lx = std::min(lx, q.x);
        hx = std::max(hx, q.x);
        lz = std::min(lz, q.z);
        hz = std::max(hz, q.z);
      }
  }
  // On the 50 cm grid, so the copy's pieces stay where the designers' grid put them.
  const int32_t cx = static_cast<int32_t>(std::lround((lx + hx) / 2 / 50)) * 50;
  const int32_t cz = static_cast<int32_t>(std::lround((lz + hz) / 2 / 50)) * 50;
  auto yardSize = [](double low, double high, int32_t centre) {
    const double half = std::max(high - centre, centre - low) + kMargin;
    const int32_t size = static_cast<int32_t>(std::ceil(2 * half / kYardStep)) * kYardStep;
    return std::clamp(size, kMinYardSize, kMaxYardSize);
  };
  CustomLevel out;
  out.name = "Level " + n + " copy";
  out.theme.clear();
  // A level's theme is named on its group, when the level designers gave it one.
  out.theme = textOf(*group, "theme");
  out.yardWidth = yardSize(lx, hx, cx);
  out.yardDepth = yardSize(lz, hz, cz);
  out.timeLimit = static_cast<int32_t>(TimeControl::kLevelSeconds[static_cast<size_t>(level - 1)]);
  out.pieces.clear();
  for (Collected& c : found) {
    c.piece.x = centimetres(c.x) - cx;
    c.piece.z = centimetres(c.z) - cz;
    out.pieces.push_back(std::move(c.piece));
  }
  if (out.pieces.size() > kMaxPieces) out.pieces.resize(kMaxPieces);
  if (std::string limit = limitProblem(out); !limit.empty()) {
    // A theme name the model does not take is dropped rather than refusing the copy.
    out.theme.clear();
    if (limit = limitProblem(out); !limit.empty()) return {std::nullopt, where + ": level " + n + ": " + limit};
  }
  return {std::move(out), {}};
}

}  // namespace game
