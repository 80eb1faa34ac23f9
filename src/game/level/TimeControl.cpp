#include "game/level/TimeControl.h"

#include <cmath>

#include "engine/core/world.h"
#include "game/editor/custom_play.h"
#include "game/level/fail_reason.h"
#include "game/level/gamemanag.h"
#include "game/state/keys.h"

namespace game {

int32_t TimeControl::StopLevelTime = 0;

void TimeControl::reflect(engine::ClassBuilder<TimeControl>& c) {
  // Starts before the level controller, which raises StopLevelTime for levels 2 to 10; the
  // other way round the lowering here would stop those countdowns before they began.
  c.field("levelTime", &TimeControl::levelTime)
      .shared("StopLevelTime", &StopLevelTime)
      .executionOrder(-100);
}

CountdownShown countdownShown(float secondsLeft) {
  // lround rounds an exact half away from zero, which is up for the label's values.
  return {static_cast<int32_t>(secondsLeft) / 60, std::lround(std::fmod(secondsLeft, 60.0f))};
}

std::string countdownLabel(CountdownShown shown) {
  return std::to_string(shown.minutes) + ":" + std::to_string(shown.seconds);
}

std::string countdownLabel(float secondsLeft) {
  return countdownLabel(countdownShown(secondsLeft));
}

void TimeControl::start() {
  StopLevelTime = 0;
  if (const CustomLevel* custom = CustomPlay::of(world()).level()) {
    checkLevel = 0;
    timeOfEach = static_cast<float>(custom->timeLimit);
    return;
  }
  checkLevel = world().prefs().getInt(keys::kLevel);
  if (checkLevel >= 1 && checkLevel <= static_cast<int32_t>(kLevelSeconds.size()))
    timeOfEach = kLevelSeconds[static_cast<size_t>(checkLevel - 1)];
}

void TimeControl::update() {
  if (StopLevelTime == 1) {
    timeOfEach -= world().time().deltaTime();
    // The label changes about once a second; it is written out only then.
    const CountdownShown shown = countdownShown(timeOfEach);
    if (shown != labelShows_) {
      label_ = countdownLabel(shown);
      labelShows_ = shown;
    }
    if (levelTime->text != label_) levelTime->text = label_;
  }
  if (StopLevelTime == 0) levelTime->text.clear();
  if (timeOfEach < 0) {
    levelTime->text.clear();
    StopLevelTime = 0;
    gamemanag::levelfailed = 1;
    LevelFailure::note(FailReason::Time);
  }
}

}  // namespace game
