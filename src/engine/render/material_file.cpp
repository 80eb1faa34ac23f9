/*
 * Turns a JSON object of named entries into library definitions, collecting problems as text
 * instead of stopping at the first bad entry. Each entry is parsed into a local Material by
 * helpers that throw BadEntry on a bad value; the loop in loadMaterialFile catches it, adds the
 * file and material name, and goes on. A file that cannot be read, or whose top level is not an
 * object, ends the load with one problem and nothing defined.
 */
#include "engine/render/material_file.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/json_file.h"
#include "engine/core/reflection.h"
#include "engine/render/material.h"
#include "engine/render/texture_data.h"

namespace engine {
namespace {

using nlohmann::json;

struct BadEntry {
  std::string message;
};

float number(const json& v, const char* key, float lo, float hi) {
  if (!v.is_number()) throw BadEntry{std::string("'") + key + "' must be a number"};
  float f = v.get<float>();
  // Negated so that a NaN, which fails both comparisons, is refused too. The bounds themselves
  // pass, so specular may be exactly 0 or 1.
  if (!(f >= lo && f <= hi))
    throw BadEntry{std::string("'") + key + "' must be within " + detail::formatNumber(lo) + ".." +
                   detail::formatNumber(hi)};
  return f;
}

Vec2 pair(const json& v, const char* key) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    throw BadEntry{std::string("'") + key + "' must be [x, y]"};
  return {v[0].get<float>(), v[1].get<float>()};
}

// The first bad setting ends the entry, so one with two mistakes reports the second only once the
// first is corrected.
Material parseMaterial(const std::string& name, const json& entry) {
  if (!entry.is_object()) throw BadEntry{"expected an object of material settings"};
  Material m;
  m.name = name;
  for (const auto& [key, v] : entry.items()) {
    if (key == "color") {
      if (!v.is_string() || !Color::parse(v.get<std::string>(), m.baseColor))
        throw BadEntry{"'color' must be \"#RRGGBB\" or \"#RRGGBBAA\""};
    } else if (key == "texture") {
      if (!v.is_string()) throw BadEntry{"'texture' must be a texture name"};
      m.texture = v.get<std::string>();
      // An empty name skips the lookup, as it means plain colour.
      if (!m.texture.empty() && proceduralTextureIndex(m.texture) < 0) {
        std::string names;
        for (const auto& n : proceduralTextureNames()) names += (names.empty() ? "" : ", ") + n;
        throw BadEntry{"no texture named '" + m.texture + "' (textures: " + names + ")"};
      }
    } else if (key == "textureScale") {
      m.mainTextureScale = pair(v, "textureScale");
    } else if (key == "textureOffset") {
      m.mainTextureOffset = pair(v, "textureOffset");
    } else if (key == "worldSpaceUV") {
      if (!v.is_boolean()) throw BadEntry{"'worldSpaceUV' must be true or false"};
      m.worldSpaceUV = v.get<bool>();
    } else if (key == "specular") {
      m.specular = number(v, "specular", 0, 1);
    } else if (key == "emission") {
      m.emission = number(v, "emission", 0, 1);
    } else {
      throw BadEntry{"unknown setting '" + key +
                     "' (settings: color, texture, textureScale, textureOffset, worldSpaceUV, "
                     "specular, emission)"};
    }
  }
  return m;
}

}  // namespace

std::vector<std::string> loadMaterialFile(MaterialLibrary& library,
                                          const std::filesystem::path& file) {
  std::vector<std::string> problems;
  json doc;
  try {
    doc = readJsonFile(file);
  } catch (const JsonFileError& e) {
    return {e.what()};
  }
  if (!doc.is_object())
    return {file.string() + ": expected an object of materials by name, got " + doc.type_name()};
  for (const auto& [name, entry] : doc.items()) {
    try {
      // parseMaterial throws before define runs, so a bad entry leaves any earlier definition of
      // that name in place.
      library.define(parseMaterial(name, entry));
    } catch (const BadEntry& e) {
      problems.push_back(file.string() + ": material '" + name + "': " + e.message);
    }
  }
  return problems;
}

}  // namespace engine
