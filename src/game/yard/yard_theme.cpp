/*
 * Turns a theme's JSON into a YardTheme, or throws a ThemeError at the first value that breaks a
 * rule. Loading checks the name, reads the file and hands the document to ThemeReader, whose
 * methods each take one value with the path of its field and either return it converted or fail.
 * Since the finished theme is returned only at the end, a caller never receives a partly filled
 * one. Checking a whole folder runs the same load on each file, but gathers the messages instead
 * of throwing.
 */
#include "game/yard/yard_theme.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/core/json_file.h"
#include "engine/core/reflection.h"
#include "engine/render/material.h"
#include "engine/render/mesh_data.h"
#include "engine/render/models.h"

namespace game {
namespace {

using nlohmann::json;

// Reads one theme document, keeping the path of the field being read for every message.
class ThemeReader {
 public:
  // The library is borrowed, not owned, so it must outlive the reader. It may be null, and then
  // material names are taken without being looked up.
  ThemeReader(std::string where, const engine::MaterialLibrary* materials)
      : where_(std::move(where)), materials_(materials) {}

  // The checks below rely on this never returning: the code after a failed test goes on as if the
  // test had passed, and side() ends in a call to it with no return of its own.
  [[noreturn]] void fail(const std::string& field, const std::string& expected) const {
    throw ThemeError(where_ + ": '" + field + "': " + expected);
  }

  // Refuses keys outside `known`, so a misspelt field is reported instead of ignored.
  void onlyKeys(const json& obj, const std::string& field,
                std::initializer_list<const char*> known) const {
    for (const auto& item : obj.items()) {
      const std::string& key = item.key();
      // A "comment" key is let through in every object checked here, because JSON has no comment
      // syntax of its own.
      if (key == "comment") continue;
      bool ok = std::any_of(known.begin(), known.end(), [&](const char* k) { return key == k; });
      if (!ok) {
        std::string list;
        for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        // At the top level `field` is empty and the key stands alone, as in 'grond'; deeper down
        // it is joined with a dot, as in 'sky.fogstart'.
        fail(field.empty() ? key : field + "." + key, "unknown field (fields: " + list + ")");
      }
    }
  }

  float number(const json& v, const std::string& field, float lo, float hi) const {
    // The offending value is cut to 40 bytes, so a large object or list in the wrong place does
    // not swamp the message.
    if (!v.is_number()) fail(field, "expected a number, got " + v.dump().substr(0, 40));
    double d = v.get<double>();
    // Written as "not within" so that a NaN, for which both comparisons are false, is refused too.
    // The test runs on the double, before narrowing. A bound of 0.01f widens to about
    // 0.0099999998, so a plain 0.01 in a theme passes.
    if (!(d >= lo && d <= hi))
      fail(field, "expected a number within " + engine::detail::formatNumber(lo) + ".." +
                      engine::detail::formatNumber(hi) + ", got " + v.dump().substr(0, 40));
    return static_cast<float>(d);
  }

  engine::Color color(const json& v, const std::string& field) const {
    engine::Color c;
    // The type is tested first because get<std::string>() on another type throws the JSON
    // library's own exception, which callers that catch ThemeError would not see.
    if (!v.is_string() || !engine::Color::parse(v.get<std::string>(), c))
      fail(field, "expected \"#RRGGBB\", got " + v.dump().substr(0, 40));
    return c;
  }

  engine::Vec3 vec3(const json& v, const std::string& field, float lo, float hi) const {
    // The components carry their index in the field name, so a bad second number of a size is
    // reported as, say, 'props[0].size[1]'.
    if (!v.is_array() || v.size() != 3) fail(field, "expected [x, y, z]");
    return {number(v[0], field + "[0]", lo, hi), number(v[1], field + "[1]", lo, hi),
            number(v[2], field + "[2]", lo, hi)};
  }

  bool boolean(const json& v, const std::string& field) const {
    if (!v.is_boolean()) fail(field, "expected true or false");
    return v.get<bool>();
  }

  std::string material(const json& v, const std::string& field) const {
    if (!v.is_string() || v.get<std::string>().empty())
      fail(field, "expected a material name of data/materials.json");
    std::string name = v.get<std::string>();
    if (materials_ && !materials_->defines(name))
      fail(field, "no material named '" + name + "' in data/materials.json");
    return name;
  }

  YardSky sky(const json& v) const {
    if (!v.is_object()) fail("sky", "expected { \"horizon\": ..., \"top\": ..., ... }");
    onlyKeys(v, "sky", {"horizon", "top", "fogStart", "fogEnd"});
    // All four are required once "sky" is given. This must come before the reads below, since
    // operator[] on a const json must not be given an absent key.
    for (const char* k : {"horizon", "top", "fogStart", "fogEnd"})
      if (!v.contains(k)) fail(std::string("sky.") + k, "missing");
    YardSky s;
    s.horizon = color(v["horizon"], "sky.horizon");
    s.top = color(v["top"], "sky.top");
    s.fogStart = number(v["fogStart"], "sky.fogStart", 0, 5000);
    s.fogEnd = number(v["fogEnd"], "sky.fogEnd", 0, 5000);
    // Equal distances are refused as well, so the fog has a depth above zero: 100 and 100 fails,
    // 100 and 101 passes.
    if (s.fogEnd <= s.fogStart) fail("sky.fogEnd", "expected more than sky.fogStart");
    return s;
  }

  YardSun sun(const json& v) const {
    if (!v.is_object()) fail("sun", "expected { \"rotation\": ..., \"color\": ..., ... }");
    // One list serves both the unknown-key test and the missing-key test, so a field added here
    // becomes known and required together.
    static const std::initializer_list<const char*> keys = {
        "rotation", "color", "intensity", "ambientSky", "ambientGround", "shadowStrength"};
    onlyKeys(v, "sun", keys);
    for (const char* k : keys)
      if (!v.contains(k)) fail(std::string("sun.") + k, "missing");
    YardSun s;
    // The wide range is for y and z, which may be any turn either way; x is narrowed further just
    // below.
    s.rotation = vec3(v["rotation"], "sun.rotation", -360, 360);
    // A sun at or below the horizon lights nothing from above and casts endless shadows.
    if (s.rotation.x < 5 || s.rotation.x > 90)
      fail("sun.rotation[0]", "expected the sun's height within 5..90 degrees");
    s.color = color(v["color"], "sun.color");
    s.intensity = number(v["intensity"], "sun.intensity", 0, 2);
    s.ambientSky = color(v["ambientSky"], "sun.ambientSky");
    s.ambientGround = color(v["ambientGround"], "sun.ambientGround");
    s.shadowStrength = number(v["shadowStrength"], "sun.shadowStrength", 0, 1);
    return s;
  }

  YardSide side(const json& v, const std::string& field) const {
    // Comparing a json value with a string is simply false for a number, list or null, so a value
    // of the wrong type reaches the same message as a misspelt side. The match is case-sensitive.
    if (v == "north") return YardSide::North;
    if (v == "south") return YardSide::South;
    if (v == "east") return YardSide::East;
    if (v == "west") return YardSide::West;
    fail(field,
         "expected \"north\", \"south\", \"east\" or \"west\", got " + v.dump().substr(0, 40));
  }

  YardProp prop(const json& v, const std::string& field) const {
    if (!v.is_object()) fail(field, "expected { \"mesh\": ..., \"spacing\": ..., ... }");
    onlyKeys(v, field,
             {"mesh", "material", "size", "spacing", "distance", "turn", "solid", "castShadows",
              "sides"});
    YardProp p;
    if (!v.contains("mesh") || !v["mesh"].is_string())
      fail(field + ".mesh", "expected a model or primitive name");
    p.mesh = v["mesh"].get<std::string>();
    // A name is accepted if either lookup knows it; a negative index means it is no primitive.
    if (!engine::findModel(p.mesh) && engine::primitiveIndex(p.mesh) < 0) {
      std::string names;
      for (const std::string& n : engine::meshNames()) names += (names.empty() ? "" : ", ") + n;
      fail(field + ".mesh", "no model or primitive named '" + p.mesh + "' (meshes: " + names + ")");
    }
    // Optional fields left out keep the defaults set in YardProp; only mesh, spacing and distance
    // must be given.
    if (v.contains("material")) p.material = material(v["material"], field + ".material");
    if (v.contains("size")) p.size = vec3(v["size"], field + ".size", 0.01f, 100);
    if (!v.contains("spacing")) fail(field + ".spacing", "missing");
    // Closer than a metre, a row of props would be a wall of draw calls.
    p.spacing = number(v["spacing"], field + ".spacing", 1, 500);
    if (!v.contains("distance")) fail(field + ".distance", "missing");
    // At least a metre of clear ground, so no prop ever stands where a car drives.
    p.distance = number(v["distance"], field + ".distance", 1, 200);
    if (v.contains("turn")) p.turn = number(v["turn"], field + ".turn", -360, 360);
    if (v.contains("solid")) p.solid = boolean(v["solid"], field + ".solid");
    if (v.contains("castShadows"))
      p.castShadows = boolean(v["castShadows"], field + ".castShadows");
    if (v.contains("sides")) {
      const json& s = v["sides"];
      if (!s.is_array() || s.empty() || s.size() > 4)
        fail(field + ".sides", "expected a list of one to four sides");
      // The default holds all four sides, so it has to be emptied first. Otherwise even a lone
      // "north" would be found below and refused as named twice.
      p.sides.clear();
      for (size_t i = 0; i < s.size(); ++i) {
        YardSide one = side(s[i], field + ".sides[" + std::to_string(i) + "]");
        if (std::find(p.sides.begin(), p.sides.end(), one) != p.sides.end())
          fail(field + ".sides[" + std::to_string(i) + "]", "a side named twice");
        p.sides.push_back(one);
      }
    }
    return p;
  }

  YardTheme theme(const json& doc, const std::string& name) const {
    if (!doc.is_object())
      fail("", "expected the theme to be one object, got " + std::string(doc.type_name()));
    onlyKeys(doc, "", {"ground", "walls", "kerbs", "verges", "sky", "sun", "props"});
    // The name comes from the caller, not the document, where a "name" key would be refused as
    // unknown.
    YardTheme t;
    t.name = name;
    if (doc.contains("ground")) t.ground = material(doc["ground"], "ground");
    if (doc.contains("walls")) t.walls = material(doc["walls"], "walls");
    if (doc.contains("kerbs")) t.kerbs = material(doc["kerbs"], "kerbs");
    if (doc.contains("verges")) t.verges = material(doc["verges"], "verges");
    // Without this key the optional stays empty, which tells "not given" apart from a sky whose
    // values are all zero.
    if (doc.contains("sky")) t.sky = sky(doc["sky"]);
    if (doc.contains("sun")) t.sun = sun(doc["sun"]);
    if (doc.contains("props")) {
      const json& list = doc["props"];
      if (!list.is_array()) fail("props", "expected a list of props");
      // Each kind makes a ring of objects around the level: a bound on kinds bounds the cost.
      if (list.size() > 16) fail("props", "expected at most 16 kinds of prop");
      for (size_t i = 0; i < list.size(); ++i)
        t.props.push_back(prop(list[i], "props[" + std::to_string(i) + "]"));
    }
    return t;
  }

 private:
  std::string where_;
  const engine::MaterialLibrary* materials_;
};

}  // namespace

// Spelled-out ASCII ranges keep the answer independent of the locale. Dots and slashes are outside
// them, so a name like "../x" cannot lead out of the themes folder.
bool isThemeName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

YardTheme parseYardTheme(const json& doc, const std::string& name, const std::string& where,
                         const engine::MaterialLibrary* materials) {
  return ThemeReader(where, materials).theme(doc, name);
}

YardTheme loadYardTheme(const std::filesystem::path& dataDir, const std::string& name,
                        const engine::MaterialLibrary* materials) {
  const std::filesystem::path file = dataDir / "themes" / (name + ".json");
  // The path above is only text so far; the name is tested before anything is opened. The message
  // repeats at most 80 bytes of a refused name.
  if (!isThemeName(name))
    throw ThemeError("theme '" + name.substr(0, 80) +
                     "': expected a name of letters, digits and '-' (a file of " +
                     (dataDir / "themes").string() + ")");
  json doc;
  try {
    doc = engine::readJsonFile(file, 1u << 20);
  } catch (const engine::JsonFileError& e) {
    // Rethrown as ThemeError so that callers have one type to catch for bad names, unreadable
    // files and bad fields.
    throw ThemeError(e.what());
  }
  return parseYardTheme(doc, name, file.string(), materials);
}

std::vector<std::string> checkYardThemes(const std::filesystem::path& dataDir,
                                         const engine::MaterialLibrary& materials) {
  std::vector<std::string> problems;
  const std::filesystem::path folder = dataDir / "themes";
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // With `ec` passed, a folder that cannot be opened gives an end iterator instead of an
  // exception: the loop runs no times and the test after it reports why.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) return {folder.string() + ": cannot be listed: " + ec.message()};
  // Directory order is unspecified; sorting keeps the problems in the same order from run to run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    try {
      // The theme itself is dropped, as only the exception matters. The stem goes through the name
      // rule too, so "my_yard.json" is reported for its underscore. Reading stops at a file's
      // first problem, so each file adds at most one message.
      loadYardTheme(dataDir, name, &materials);
    } catch (const ThemeError& e) {
      problems.push_back(e.what());
    }
  }
  return problems;
}

}  // namespace game
