// The driving screen's side of a custom level (see custom_play.h).
//
// customLevelObjects turns a level into scene objects, added to the driving screen when it is
// built: a yard of the level's size with a ground and walls round it, far from the built-in
// levels, and each piece built from its prefab. CustomLevelStage, on the level controller's
// object, does nothing while no custom level is played; while one is, it puts the chosen car on
// the level's start and starts the countdown at start-up, and opens the gate the car stands at
// when the shared gate button is pressed.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "game/editor/custom_level.h"

namespace game {

// The root object's name and where the yard's centre is in the world (metres).
inline constexpr const char* kCustomLevelRoot = "CustomLevel";
inline constexpr double kCustomYardX = 0, kCustomYardZ = 1000;

// The scene objects of `level` (a list, as a scene file's "objects"). `gateButton` is the path
// of the HUD button a gate shows when the car drives up to it.
// `dataDir` holds prefabs/ (route and loop pieces are built from their prefab's data).
nlohmann::json customLevelObjects(const CustomLevel& level, const std::string& gateButton,
                                  const std::filesystem::path& dataDir);

class CustomLevelStage : public engine::Component {
 public:
  engine::Ref<engine::GameObject> gateButton;  // the shared OPEN GATE button, hidden

  static void reflect(engine::ClassBuilder<CustomLevelStage>& c);

  // The gate button: opens the custom level's gate nearest the car.
  void opengate();

 private:
  void start() override;
};

}  // namespace game
