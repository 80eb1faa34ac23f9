/*
 * Keeps the custom level being played in a service of the world and hands its objects to the scene
 * source. playCustomLevel checks the level, begins it and loads the driving screen;
 * recordCustomResult stores the outcome. end() takes the objects out again.
 */
#include "game/editor/custom_play.h"

#include "engine/core/world.h"
#include "engine/scene/scene_files.h"
#include "game/editor/custom_level_stage.h"
#include "game/state/keys.h"

namespace game {

namespace {

struct CustomPlayService : engine::WorldService {
  CustomPlay play;
};

// The driving screen's shared OPEN GATE button for custom levels.
constexpr const char* kGateButton = "Canvas/Hud/GateButtonCustom";

}  // namespace

CustomPlay& CustomPlay::of(engine::World& world) {
  CustomPlay& p = world.service<CustomPlayService>().play;
  // Refreshed on each access, because begin() and end() reach the scene source through it.
  p.world_ = &world;
  return p;
}

void CustomPlay::begin(std::string id, CustomLevel level) {
  // The objects and their label are made before id and level are moved into the members below.
  if (world_)
    if (auto* files = dynamic_cast<engine::SceneFiles*>(world_->sceneSource()))
      files->setAddedObjects(scenes::kDriving, customLevelObjects(level, kGateButton, files->dataDir()),
                             "custom level '" + (id.empty() ? level.name : id) + "'");
  id_ = std::move(id);
  level_ = std::move(level);
  returnScene_ = scenes::kLevelSelection;
  lastResult_.reset();
}

void CustomPlay::end() {
  if (!level_) return;
  if (world_)
    if (auto* files = dynamic_cast<engine::SceneFiles*>(world_->sceneSource()))
      files->setAddedObjects(scenes::kDriving, nlohmann::json::array(), {});
  level_.reset();
  id_.clear();
}

void recordCustomResult(engine::World& world, const CustomBest& result) {
  CustomPlay& play = CustomPlay::of(world);
  if (!play.active()) return;
  bool newBest = false;
  // An empty id means a test drive: nothing is offered to the library, but lastResult() is still
  // set.
  if (!play.id().empty()) {
    std::string problem;
    newBest = LevelLibrary::of(world).offerResult(play.id(), result, &problem);
    if (!problem.empty()) world.log().warning("Custom level best result not kept: " + problem);
  }
  play.setLastResult({result, newBest});
}

std::string playCustomLevel(engine::World& world, std::string id, CustomLevel level) {
  if (std::string limit = limitProblem(level); !limit.empty()) return limit;
  std::vector<LevelProblem> problems = checkLevel(level);
  if (!problems.empty()) return problems.front().message;
  // begin() comes before loadScene so that the added objects are registered when the scene is
  // built.
  CustomPlay::of(world).begin(std::move(id), std::move(level));
  world.loadScene(scenes::kDriving);
  return {};
}

}  // namespace game
