// Playing a custom level on the driving screen.
//
// CustomPlay holds, for the whole run (it survives scene loads), the custom level the driving
// screen is to play. While it is active the driving screen's components take the level from
// here instead of the stored built-in level: the level controller (gamemanag) sets up no
// built-in group and reads no progress, CustomLevelStage (custom_level_stage.h) builds the
// pieces and puts the car on the start, the countdown runs the level's own time limit, a
// completion pays no cash and marks no level, the stars are rated and kept as the level's own
// best (LevelLibrary::offerResult), and no ghost is recorded under a built-in level's name.
//
// The level selection ends it when a built-in level is chosen; the restart button keeps it,
// so RESTART plays the same custom level again.
#pragma once

#include <optional>
#include <string>

#include "game/editor/custom_level.h"
#include "game/editor/level_library.h"

namespace engine {
class World;
}

namespace game {

class CustomPlay {
 public:
  static CustomPlay& of(engine::World& world);

  // Makes `level` the level of the next driving screen; `id` is its file (its best result is
  // kept there), "" for a test drive from the editor whose result is not kept. Does not load
  // the scene (see playCustomLevel).
  void begin(std::string id, CustomLevel level);
  void end();
  bool active() const { return level_.has_value(); }
  const CustomLevel* level() const { return level_ ? &*level_ : nullptr; }
  const std::string& id() const { return id_; }

  // Where the driving screen's NEXT leads while a custom level is played: the scene that
  // started it. begin() sets "levelselection"; the editor sets its own scene after begin()
  // for a test drive. HOME still leads to the main menu.
  const std::string& returnScene() const { return returnScene_; }
  void setReturnScene(std::string scene) { returnScene_ = std::move(scene); }

  // Set by the driving screen when the level ends: the result of the last completion (with
  // whether it was a new best), for the editor and the console to show.
  struct Result {
    CustomBest result;
    bool newBest = false;
  };
  const std::optional<Result>& lastResult() const { return lastResult_; }
  void setLastResult(Result r) { lastResult_ = r; }

 private:
  engine::World* world_ = nullptr;  // the world it rides on (of() sets it)
  std::optional<CustomLevel> level_;
  std::string id_;
  std::string returnScene_ = "levelselection";
  std::optional<Result> lastResult_;
};

// Called by the driving screen's rating when a custom level is completed: keeps the result as
// the level's best when it beats it (not for a test drive) and as lastResult(). A write error is
// logged as a warning; the game goes on.
void recordCustomResult(engine::World& world, const CustomBest& result);

// Checks `level` (checkLevel) and, when it passes, begins it and loads the driving screen at
// the end of the frame. Returns "" or the first problem (nothing starts then).
std::string playCustomLevel(engine::World& world, std::string id, CustomLevel level);

}  // namespace game
