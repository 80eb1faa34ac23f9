// The shared material definitions of data/materials.json:
//
//   { "asphalt": { "color": "#FFFFFF", "texture": "asphalt", "textureScale": [0.25, 0.25],
//                  "worldSpaceUV": true },
//     "car-glass": { "color": "#1E2A3A", "specular": 0.8 }, ... }
//
// Each entry is one Material (material.h) under its key: "color" (baseColor), "texture",
// "textureScale" (mainTextureScale), "textureOffset" (mainTextureOffset), "worldSpaceUV",
// "specular", "emission"; absent keys keep Material's defaults.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class MaterialLibrary;

// Defines every well-formed entry of `file` in `library` and returns the problems found, each
// naming the file, the material and what was expected. An entry with a problem is left out whole
// (its renderers then draw plain white); the others still load. An unreadable file is one problem.
[[nodiscard]] std::vector<std::string> loadMaterialFile(MaterialLibrary& library,
                                          const std::filesystem::path& file);

}  // namespace engine
