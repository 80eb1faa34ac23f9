// Scene and prefab files: JSON under a data folder, loaded by scene name.
//
//   data/scenes/NAME.json   { "objects": [ OBJECT, ... ] }
//   data/prefabs/NAME.json  OBJECT
//
// OBJECT:
//   "name"        text, required
//   "tag"         text, "Untagged" when absent
//   "active"      true/false, true when absent
//   "position"    [x, y, z] local, metres;  "rotation" [x, y, z] local Euler degrees;
//   "scale"       [x, y, z] local
//   "components"  [ { "type": CLASS, "enabled": true/false, FIELD: VALUE, ... }, ... ]
//   "children"    [ OBJECT, ... ]
//   "theme"       NAME: the setting this part of the scene is dressed in, a file
//                 data/themes/NAME.json that must exist (the game reads it; docs/themes.md)
//   "prefab"      NAME: start from data/prefabs/NAME.json; this object's name, tag, active and
//                 transform replace the prefab's, its components and children are added, and
//                 "with": { "[CHILD/PATH:]CLASS.FIELD": VALUE } sets fields of the prefab's
//                 components.
//
// Field values by type: numbers, true/false, "text", [x, y(, z)], "#RRGGBB(AA)" colours, and
// references. A reference is an object path: "A/B/C" (names from a root object of this scene,
// then of objects kept from earlier scenes), "./B/C" (from the object carrying the component),
// "../B" (from its parent), or null. A reference to a component is the path of the object
// carrying it. A press entry is { "target": PATH, "component": CLASS, "operation": NAME } and
// must name a public operation of a class present on the target.
//
// Every problem is reported with the file, the object path and what was expected.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine {

class SceneFiles : public SceneSource {
 public:
  // Scenes are data/scenes/*.json under `dataDir`, prefabs data/prefabs/*.json.
  explicit SceneFiles(std::filesystem::path dataDir);
  // Adds (or replaces) a scene read from `file`, named after the file's stem.
  std::string addSceneFile(const std::filesystem::path& file);

  bool hasScene(const std::string& name) const override;
  void build(World& world, const std::string& name) override;
  std::vector<std::string> sceneNames() const;
  // Objects added to scene `name` each time it is built, after its file's own, as if listed at
  // the end of its "objects": content the game makes at run time (a player's own level).
  // References in them and to them resolve as in the file; `where` stands for the file in
  // messages. An empty list (or a non-list) removes them.
  void setAddedObjects(const std::string& name, nlohmann::json objects, std::string where);
  const std::filesystem::path& dataDir() const { return dataDir_; }
  std::filesystem::path sceneFile(const std::string& name) const;

  // Builds the scene into a scratch world of `classes` without running any component code,
  // and returns every problem found (empty when the scene is sound).
  [[nodiscard]] std::vector<std::string> check(const ClassRegistry& classes,
                                               const std::string& name) const;

 private:
  std::filesystem::path dataDir_;
  std::map<std::string, std::filesystem::path> extraScenes_;
  struct AddedObjects {
    nlohmann::json objects;
    std::string where;
  };
  std::map<std::string, AddedObjects> addedObjects_;
};

// Where the game's data folder (scenes, prefabs, materials) is. In order:
//  1. $FOURCORNERS_ASSETS, when set (and then only there);
//  2. beside the executable: the installed layout (bin/../share/fourcorners, as installed by
//     CMake's install rules and the package), then data/ (a portable copy);
//  3. the source tree's data/ the build was configured from, but only for a binary inside the
//     build tree it was built in (or one that cannot tell where it is).
struct DataDirSearch {
  std::optional<std::filesystem::path> found;
  std::vector<std::filesystem::path> tried;  // every folder looked at, in order
};
// The search for an executable at `executable` (a path to the binary; empty when unknown)
// with `assets` as $FOURCORNERS_ASSETS (null when unset). Touches nothing but the file system.
DataDirSearch searchDataDir(const std::filesystem::path& executable, const char* assets);
// The search for this process (/proc/self/exe). Throws std::runtime_error naming every folder
// it looked at when none holds the data.
std::filesystem::path findDataDir();

}  // namespace engine
