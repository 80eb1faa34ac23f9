// A yard's theme: the setting a level is dressed in, read from data/themes/NAME.json (the
// format is in docs/themes.md). It restyles the level's own surfaces by their base material
// (the ground's asphalt, the walls' concrete, the kerbs, the grass verges), sets the sky and
// the sun, and lists props that line the driving area from outside it.
//
// Reading a theme touches no world: a bad file is refused whole with a message naming the
// file and the field, so a level never shows half a theme.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace engine {
class MaterialLibrary;
}

namespace game {

// "FILE: 'FIELD': what was expected".
struct ThemeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A side of the driving area, in world axes: north is +Z, east is +X.
enum class YardSide { North, South, East, West };

// One kind of prop, repeated along the sides of the driving area.
struct YardProp {
  std::string mesh;            // a model or primitive name (engine/render/models.h, mesh_data.h)
  std::string material;        // for the parts without their own material; empty: "default"
  engine::Vec3 size{1, 1, 1};  // the renderer's scale
  float spacing = 10;          // metres between neighbours along a side
  float distance = 2;          // metres of clear ground between the driving area and the prop
  float turn = 0;              // degrees about up; at 0 the prop's +Z faces the driving area
  bool solid = false;          // a collider on the parts that reach the ground
  bool castShadows = true;
  std::vector<YardSide> sides{YardSide::North, YardSide::South, YardSide::East, YardSide::West};
};

struct YardSky {
  engine::Color horizon, top;
  float fogStart = 0, fogEnd = 0;  // metres from the camera
};

struct YardSun {
  engine::Vec3 rotation;  // Euler degrees; the light travels along the object's +Z
  engine::Color color, ambientSky, ambientGround;
  float intensity = 0;
  float shadowStrength = 0;
};

struct YardTheme {
  std::string name;
  // Materials that take the place of the level's own; empty leaves them as the scene has them.
  std::string ground;  // replaces "asphalt"
  std::string walls;   // replaces "concrete" on solid objects (walls, gate posts)
  std::string kerbs;   // replaces "kerb"
  std::string verges;  // replaces "grass"
  std::optional<YardSky> sky;
  std::optional<YardSun> sun;
  std::vector<YardProp> props;
};

// A theme name is a file stem under data/themes: letters, digits and '-', 1..64 long.
bool isThemeName(const std::string& name);

// Reads theme `doc`; `where` starts every message (the file's path). With `materials`, each
// material the theme names must be defined there. Throws ThemeError.
YardTheme parseYardTheme(const nlohmann::json& doc, const std::string& name,
                         const std::string& where, const engine::MaterialLibrary* materials);
// data/themes/NAME.json under `dataDir`. Throws ThemeError (an unreadable file included).
YardTheme loadYardTheme(const std::filesystem::path& dataDir, const std::string& name,
                        const engine::MaterialLibrary* materials);
// Reads every theme file under `dataDir`/themes and returns each problem found.
[[nodiscard]] std::vector<std::string> checkYardThemes(const std::filesystem::path& dataDir,
                                                       const engine::MaterialLibrary& materials);

}  // namespace game
