// Opening a built-in level as a custom level to start from.
//
// The layout is read from the driving screen's scene file (data/scenes/levlscene.json), never
// from code, so it follows the level designers' changes: the level controller's fields name
// each level's group of objects and start marker. Every object built from a level prefab
// becomes a piece (its scale gives a sizable piece's size, its Y rotation the angle), the
// start marker becomes the start, the countdown becomes the time limit. Objects that are only
// decoration (grass, pavements) are left out. The yard is centred on the level's pieces and
// sized to hold them with a margin.
#pragma once

#include <filesystem>
#include <string>

#include "game/editor/custom_level.h"

namespace game {

// Level `level` (1..10) of the scene file under `dataDir` (the folder holding scenes/ and
// prefabs/) as a custom level named "Level N copy". An error names the file and what is wrong.
LevelRead builtInLevelAsCustom(const std::filesystem::path& dataDir, int level);

}  // namespace game
