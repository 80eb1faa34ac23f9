#include "game/screens/levelslection.h"

#include "engine/core/world.h"
#include "game/editor/custom_play.h"
#include "game/screens/loading_sequence.h"
#include "game/state/keys.h"

namespace game {

int32_t levelslection::restart = 0;

void levelslection::reflect(engine::ClassBuilder<levelslection>& c) {
  c.field("levelselectionpanel", &levelslection::levelselectionpanel)
      .field("loadingpanel", &levelslection::loadingpanel)
      .field("Levellocks", &levelslection::Levellocks)
      .field("Levels", &levelslection::Levels)
      .shared("restart", &restart)
      .operation("level1", &levelslection::level1)
      .operation("level2", &levelslection::level2)
      .operation("level3", &levelslection::level3)
      .operation("level4", &levelslection::level4)
      .operation("level5", &levelslection::level5)
      .operation("level6", &levelslection::level6)
      .operation("level7", &levelslection::level7)
      .operation("level8", &levelslection::level8)
      .operation("level9", &levelslection::level9)
      .operation("level10", &levelslection::level10)
      .operation("back", &levelslection::back)
      .guarded();
}

void levelslection::start() {
  world().time().setTimeScale(1);
  levelselectionpanel->setActive(true);
  if (restart == 1) {
    startRoutine(loadingpanelOn());
    restart = 0;
  } else {
    levelselectionpanel->setActive(true);
    loadingpanel->setActive(false);
  }
  // Also on a replay, so the level panel behind the loading panel is up to date.
  applyLockStates();
}

void levelslection::applyLockStates() {
  for (int i = 0; i < kLockedLevels; ++i) {
    const auto entry = static_cast<size_t>(i);
    // Both parts of the entry must exist before either changes.
    engine::Button& button = *Levels.at(entry);
    engine::GameObject& lock = *Levellocks.at(entry);
    const bool unlocked = world().prefs().getInt(keys::levelKey(i + 1)) == 1;
    button.setUsable(unlocked);
    lock.setActive(!unlocked);
  }
}

std::shared_ptr<LoadingSequence> levelslection::loadingpanelOn() {
  return std::make_shared<LoadingSequence>(*this);
}

void levelslection::chooseLevel(int32_t level) {
  CustomPlay::of(world()).end();  // a built-in level from now on
  world().prefs().setInt(keys::kLevel, level);
  startRoutine(loadingpanelOn());
}

void levelslection::level1() {
  chooseLevel(1);
}
void levelslection::level2() {
  chooseLevel(2);
}
void levelslection::level3() {
  chooseLevel(3);
}
void levelslection::level4() {
  chooseLevel(4);
}
void levelslection::level5() {
  chooseLevel(5);
}
void levelslection::level6() {
  chooseLevel(6);
}
void levelslection::level7() {
  chooseLevel(7);
}
void levelslection::level8() {
  chooseLevel(8);
}
void levelslection::level9() {
  chooseLevel(9);
}
void levelslection::level10() {
  chooseLevel(10);
}

void levelslection::back() {
  world().loadScene(scenes::kGarage);
}

}  // namespace game
